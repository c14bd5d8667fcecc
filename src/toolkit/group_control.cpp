// GROUP_CONTROL.
#include "toolkit/group_control.h"

#include "settings/err_log.h"
#include "toolkit/button.h"

// Sets a check word at construction and changes it in the destructor; both cast functions hand it
// to WIDGET_CHECKED_CAST along with the value expected.
GROUP_CONTROL::GROUP_CONTROL(const char *name)
    : CONTROL_FRAME(name, CT_GROUP_CONTROL), group_valid_word(GROUP_CONTROL_VALID_WORD) {}

GROUP_CONTROL::~GROUP_CONTROL() { group_valid_word = GROUP_CONTROL_VALID_WORD + 1; }

GROUP_CONTROL *get_group_control(CONTROL *c) {
    WIDGET_CHECKED_CAST(GROUP_CONTROL, c, get_group_control_valid_word, GROUP_CONTROL::GROUP_CONTROL_VALID_WORD,
                        "invalid GROUP_CONTROL\n");
}

// p must have been made from a CONTROL pointer, as the cast from void cannot adjust it.
GROUP_CONTROL *get_group_control(void *p) {
    WIDGET_CHECKED_CAST(GROUP_CONTROL, static_cast<CONTROL *>(p), get_group_control_valid_word,
                        GROUP_CONTROL::GROUP_CONTROL_VALID_WORD, "invalid GROUP_CONTROL\n");
}
