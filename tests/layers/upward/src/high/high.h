// The upper layer may include the lower one.
#include "low/low.h"
