// GROUP_CONTROL: an empty frame that only groups other controls.
#ifndef VELM_TOOLKIT_GROUP_CONTROL_H
#define VELM_TOOLKIT_GROUP_CONTROL_H

#include "toolkit/control_frame.h"

// Adds to the frame a check word that the get_group_control() functions use to recognise the type.
class GROUP_CONTROL : public CONTROL_FRAME {
  public:
    static const uint32_t GROUP_CONTROL_VALID_WORD = 0x332631CA;

    explicit GROUP_CONTROL(const char *name);
    ~GROUP_CONTROL() override;

    void *get_derived_object() override { return this; }
    // Does nothing, so a group sets up no controls or handlers of its own at this step.
    void init_control_frame() override {}

    uint32_t get_group_control_valid_word() const { return group_valid_word; }

  private:
    uint32_t group_valid_word;
};

GROUP_CONTROL *get_group_control(CONTROL *c);
GROUP_CONTROL *get_group_control(void *p);

#endif
