// The main status line: a frame of fields that any code may report values
// into; changed fields are redrawn from the main loop at most once every
// ten clock ticks.
#ifndef VELM_EDITOR_STATUS_DISPLAY_H
#define VELM_EDITOR_STATUS_DISPLAY_H

#include "settings/err_log.h"
#include "toolkit/control_frame.h"

class PICTURE_FIELD;
class STATUS_DISPLAY_FRAME;

enum STATUS_TYPE { ST_INT_PAIR = 1, ST_TEXT = 2, ST_FLOAT = 3, ST_INT = 4, ST_FORMATTED = 5 };

class STATUS_DISPLAY {
  public:
    STATUS_DISPLAY(STATUS_DISPLAY_FRAME *frame, STATUS_TYPE type, int x, int y, const char *format, int enabled);
    STATUS_DISPLAY(STATUS_DISPLAY_FRAME *frame, int x, int y);

    void report(int a, int b);
    void report(const char *text);
    void report(float f);
    void report(int i);
    void vreport(const char *format, ...) VELM_PRINTF(2, 3);

    STATUS_DISPLAY *get_lnk() const { return link; }
    // Marks the field alone; unlike mark_changed it does not wake the frame, so the caller has to
    // see to the drawing.
    void set_changed() { changed = 1; }
    int get_changed() const { return changed; }
    int is_enabled() const { return enabled; }
    STATUS_TYPE get_type() const { return type; }
    // Meaningful for ST_TEXT and ST_FORMATTED only, as the other types keep numbers in the same
    // bytes.
    const char *get_text() const { return value.text; }
    void refresh(int x, int y);

  private:
    void mark_changed();
    void store_text(const char *text);

    STATUS_TYPE type;
    int x, y;
    // The pointer is kept, not a copy, so the format must outlive the field; its conversions must
    // also match what refresh passes for the type.
    const char *format;
    STATUS_DISPLAY *link;
    int changed;
    int enabled;
    // The type, fixed at construction, tells which member is in use; the report functions check it
    // before they touch the value.
    union {
        int pair[2];
        float f;
        int i;
        char text[128];
    } value;
    STATUS_DISPLAY_FRAME *frame;
};

class STATUS_DISPLAY_FRAME : public CONTROL_FRAME {
  public:
    STATUS_DISPLAY_FRAME(const char *name, int x, int y, int xlen, int ylen);
    ~STATUS_DISPLAY_FRAME() override;

    void init_control_frame() override {}
    void link(STATUS_DISPLAY *field);
    STATUS_DISPLAY *get_root() const { return root; }
    void set_changed() { changed = 1; }
    int get_changed() const { return changed; }

    void refresh();
    // Accepts null, so it can be called with main_status_display whether or not the frame exists.
    static void refresh(STATUS_DISPLAY_FRAME *frame) {
        if (frame)
            frame->refresh();
    }
    void do_refresh_now();
    void force_refresh();

  private:
    // Set when an enabled field gets a new value; without it refresh draws nothing.
    int changed;
    STATUS_DISPLAY *root;
    PICTURE_FIELD *picture_field;
    // Ticks still to pass before the next drawing; refresh acts once it falls below zero.
    int countdown;
    long tick_ref;
};

extern STATUS_DISPLAY_FRAME *main_status_display;
extern STATUS_DISPLAY *dwin_coord_status, *dwin_mode_status, *arc_angle_status, *arc_t0_status, *arc_t1_status,
    *arc_t2_status, *v_xy_status, *font_id_status, *ndc_xy_status, *world_xyrange_status, *val_status,
    *ddev_size_status, *ddev_xyoffset_status, *hlog1_status, *hlog2_status, *vlog1_status, *new_xyoffset_status;

void init_main_status_display();

#endif
