// A small concrete object kind for the tests of the object core, the
// object lists and the document format.  It is saved as a "line" record:
//     [line x1 y1 x2 y2 'label' [!3 note]]
// (the note is optional).
#ifndef VELM_TESTS_OBJECTS_TEST_KINDS_H
#define VELM_TESTS_OBJECTS_TEST_KINDS_H

#include <cstring>
#include <string>

#include "objects/object_core.h"
#include "objects/read_object_list.h"
#include "objects/write_object_list.h"

// Gives the object core a concrete kind whose drawing is counted instead of shown, so a test can
// tell which drawing method the core picked and with what colour. The drawing overrides go through
// count(), which works on a TestCounters that the test owns and hangs on the object; without one
// they do nothing. load_object() and save_object() are two halves of one record, and install() has
// to run before such a record can be read. The touching and connecting overrides for the other
// kinds have no effect and answer 0.
struct TestCounters {
    int draw = 0, fill = 0, erase = 0, dither = 0, erase_dither = 0, xlat = 0, set_ddev = 0;
    // Stays -1 until a drawing or erasing method runs, so colour 0 can be told from no drawing at
    // all.
    int last_colour = -1;
};

class TEST_OBJECT : public GRAPHIC_OBJECT_CORE {
  public:
    // The four floats land in x1, y1, x2, y2 in that order. The id passed to the core is -1, which
    // means no id yet.
    TEST_OBJECT(DDEV *d, PROPERTY *p = nullptr, float a = 0, float b = 0, float c = 0, float e = 0,
                std::string l = "")
        : GRAPHIC_OBJECT_CORE(graphic_object_core_guard, d, GRAPHIC_OBJECT_LINE, -1, p, 1, 0, nullptr), x1(a), y1(b),
          x2(c), y2(e), label(std::move(l)) {}
    // A kind handing the glue points of a list to the core.
    TEST_OBJECT(DDEV *d, GLUE_POINT_LIST *glue_points)
        : GRAPHIC_OBJECT_CORE(graphic_object_core_guard, d, GRAPHIC_OBJECT_LINE, -1, nullptr, 1, 0, glue_points),
          x1(0), y1(0), x2(0), y2(0) {}
    // Takes the guard from the caller so that a test can hand the core a wrong one.
    TEST_OBJECT(const char *guard, DDEV *d)
        : GRAPHIC_OBJECT_CORE(guard, d, GRAPHIC_OBJECT_LINE, -1, nullptr, 1, 0, nullptr), x1(0), y1(0), x2(0), y2(0) {}
    TEST_OBJECT(const char *guard, TEST_OBJECT *src)
        : GRAPHIC_OBJECT_CORE(guard, src), x1(src->x1), y1(src->y1), x2(src->x2), y2(src->y2) {}
    // The clone gets the counters pointer, not a copy of the counts, so source and clone add to
    // the same TestCounters.
    TEST_OBJECT(TEST_OBJECT *src)
        : GRAPHIC_OBJECT_CORE(graphic_object_core_guard, src), x1(src->x1), y1(src->y1), x2(src->x2), y2(src->y2),
          label(src->label), note(src->note), counters(src->counters) {}

    float x1, y1, x2, y2;
    std::string label, note;
    bool has_note = false;
    // Not owned: null turns counting off, and a set one must live as long as the object draws.
    TestCounters *counters = nullptr;
    DDEV *moved_to = nullptr;

    // Parameters come off the end of the record, so they are popped in the reverse of the order
    // save_object() writes them.
    static void *load_object(READ_OBJECT_LIST *r) {
        std::string note;
        bool has_note = false;
        // Six parameters are four coordinates, the label and the note; the note is last and so
        // must be popped first.
        if (r->get_param_cnt() == 6) {
            char *t = static_cast<char *>(r->pop_param("!3"));
            // Checked before t is copied, since a std::string cannot be built from a null pointer.
            if (r->param_error()) return nullptr;
            note = t;
            // The popped text belongs to this function; once copied it is freed, so the later
            // error return has nothing to release.
            delete[] t;
            has_note = true;
        }
        char *l = r->pop_param_str();
        std::string label = l ? l : "";
        // Declarators in one declaration run left to right, which fixes the pop order: for 1 2 3
        // 4, e gets 4, c 3, b 2 and a 1. As arguments of one call their order would be
        // unspecified.
        double e = r->pop_param_float(), c = r->pop_param_float(), b = r->pop_param_float(),
               a = r->pop_param_float();
        // One check covers the label and all four numbers, and comes before the object is made, so
        // a bad record leaves nothing to delete.
        if (r->param_error()) return nullptr;
        TEST_OBJECT *o = new TEST_OBJECT(r->get_ddev(), nullptr, (float)a, (float)b, (float)c, (float)e, label);
        o->note = note;
        o->has_note = has_note;
        return o;
    }
    static void install() { install_record_loader("line", nullptr, load_object); }

    void save_object(WRITE_OBJECT_LIST *w) override {
        w->write_func_start("line");
        w->write(x1);
        w->write(y1);
        w->write(x2);
        w->write(y2);
        w->write(label.c_str());
        // The flag decides, not the text, so an empty note is still written and the record keeps
        // six parameters.
        if (has_note) w->write_vtext(note.c_str());
        w->write_func_end(!has_note);
    }
    // The caller owns the clone.
    GRAPHIC_OBJECT_CORE *clone_object() override { return new TEST_OBJECT(this); }
    void xlat_cloned_glue_point() override {
        if (counters) counters->xlat++;
    }
    // Only notes the device; the core's own set_ddev() is not called from here.
    void set_ddev(DDEV *d) override {
        moved_to = d;
        if (counters) counters->set_ddev++;
    }
    void draw_object(int c) override { count(&TestCounters::draw, c); }
    void draw_fill_object(int c) override { count(&TestCounters::fill, c); }
    void erase_object(int m) override { count(&TestCounters::erase, m); }
    void draw_dither_object(int c) override { count(&TestCounters::dither, c); }
    void erase_dither_object(int m) override { count(&TestCounters::erase_dither, m); }

    void *get_derived_object() override { return this; }
    void not_used() override {}
    void scale_object() override {}
    void transform_object(DDEV *) override {}
    void transform_object_back(DDEV *) override {}
    void transform_object(T_MATRIX *) override {}
    void fix_object_from(GLUE_OBJECT *) override {}
    void reregister_object() override {}
    void reregister_object_view() override {}
    int distance_to_object(int, int, int) override { return 0; }
    void pdraw_object(PRT_PARAM *) override {}
    void pdraw_group_relative_object(PRT_PARAM *, float, float, float) override {}
    // Toggles, so two signals in a row bring a connected flag of 0 to 1 and back to 0.
    void send_connect_signal() override { make_connected(!is_connected()); }
    void build_object_list(EDIT_OBJECT_CONTEXT *, int, int) override {}
    int has_point(int, int) override { return 0; }
    void connect_from(CIRCLE_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) override {}
    void connect_from(LINE_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) override {}
    void connect_from(CURVE_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) override {}
    void connect_from(ELIPSE_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) override {}
    void connect_from(RECTANGLE_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) override {}
    void connect_from(GROUP_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) override {}
    void connect_from(TEXTBOX_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) override {}
    void connect_from(POLYGON_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) override {}
    void connect_from(ARC_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) override {}
    void connect_from(IMAGE_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) override {}
    void connect_from(GLUE_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) override {}
    void connect_from(GLUEPOINT_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) override {}
    void connect_from(CODE_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) override {}
    int is_touched_by(GRAPHIC_OBJECT_CORE *) override { return 0; }
    int is_touched_by(CIRCLE_OBJECT *) override { return 0; }
    int is_touched_by(LINE_OBJECT *) override { return 0; }
    int is_touched_by(CURVE_OBJECT *) override { return 0; }
    int is_touched_by(ELIPSE_OBJECT *) override { return 0; }
    int is_touched_by(RECTANGLE_OBJECT *) override { return 0; }
    int is_touched_by(GROUP_OBJECT *) override { return 0; }
    int is_touched_by(TEXTBOX_OBJECT *) override { return 0; }
    int is_touched_by(POLYGON_OBJECT *) override { return 0; }
    int is_touched_by(ARC_OBJECT *) override { return 0; }
    int is_touched_by(IMAGE_OBJECT *) override { return 0; }
    int is_touched_by(GLUE_OBJECT *) override { return 0; }
    int is_touched_by(GLUEPOINT_OBJECT *) override { return 0; }
    int is_touched_by(CODE_OBJECT *) override { return 0; }
    void attach_glue_point(GLUE_OBJECT *) override {}

  private:
    // The pointer to member lets one body serve all five drawing methods. For the erasing ones the
    // stored "colour" is the mode they were given.
    void count(int TestCounters::*field, int colour) {
        if (!counters) return;
        counters->*field += 1;
        counters->last_colour = colour;
    }
};

#endif
