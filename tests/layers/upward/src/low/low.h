// A lower layer's header that reaches the upper layer.
#include "high/high.h"
#include "low/other.h"
