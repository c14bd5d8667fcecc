// A drag on a fake window list for the round kinds' tests: the press that
// builds the edit list, pointer moves whose bands must erase themselves,
// and the confirmation that builds the replacements.
#ifndef VELM_TESTS_SHAPES_DRAG_SUPPORT_H
#define VELM_TESTS_SHAPES_DRAG_SUPPORT_H

#include <vector>

#include "shape_support.h"

// A test adds its objects, then calls press, move_to as often as it likes, and confirm. Objects
// given to add belong to win, whose destructor deletes them.
class KindDrags : public ShapeTest {
  protected:
    void SetUp() override {
        // The base must run first: it saves shape_hooks before they are changed here, and TearDown
        // puts them back.
        ShapeTest::SetUp();
        win.install();
        d.scale = 1;
        d.x_origin = 10;  // window positions are pixels less (10, 20)
        d.y_origin = 20;
        shape_hooks.show_invalid_connections = &flag_j;
    }
    template <class T> T *add(T *o) {
        // The id is the object's index in the window list, so it is set before the push: the first
        // object gets 0.
        o->set_id((int)win.objects.size());
        win.objects.push_back(o);
        return o;
    }
    LINE_OBJECT *line(int x1, int y1, int x2, int y2) {
        LINE_PROPERTY p;
        style(p, 5, 1);
        LINE_OBJECT *l = new LINE_OBJECT(LINE_OBJECT::LINE_OBJECT_GUARD, &d, x1, y1, x2, y2, -1, &p, 1, 0);
        l->reregister_object();
        return add(l);
    }
    POLYGON_OBJECT *polygon(int n, int cx, int cy, int vx, int vy) {
        POLYGON_PROPERTY p;
        style(p, 7, 1);
        POLYGON_OBJECT *o =
            new POLYGON_OBJECT(POLYGON_OBJECT::POLYGON_OBJECT_GUARD, &d, n, cx, cy, vx, vy, 0, -1, &p, 1, 0);
        o->reregister_object();
        return add(o);
    }
    void press(GRAPHIC_OBJECT_CORE *o, int x, int y) {
        // Clearing the marks and the edit list lets one test press several times without leftovers
        // from the drag before.
        win.not_used();
        list.reset_len();
        EDIT_OBJECT_CONTEXT ctx(win.as_gph(), &list);
        o->build_object_list(&ctx, x, y);
    }
    std::vector<int> types() {
        std::vector<int> t;
        for (int i = 0; i < list.get_len(); i++) t.push_back(list.get(i)->get_edit_object_type());
        return t;
    }
    void move_to(int x, int y) {
        // Taken anew on each call, so every move must leave the screen exactly as it found it. A
        // move whose bands change no pixel fails as well.
        std::vector<unsigned char> before = snapshot();
        list.adjust_all_objects(x, y);
        list.draw_alpha_all_objects(x, y);
        EXPECT_NE(snapshot(), before) << "a band shows";
        list.erase_alpha_all_objects(x, y);
        EXPECT_EQ(snapshot(), before) << "the rubber bands erase themselves";
    }
    std::vector<GRAPHIC_OBJECT_CORE *> confirm(int x, int y) {
        std::vector<GRAPHIC_OBJECT_CORE *> made;
        // One call gives one replacement, and null ends the loop. The results are not added to
        // win, so its destructor does not delete them.
        while (GRAPHIC_OBJECT_CORE *o = list.fix_object(x, y, &d)) {
            o->reregister_object();
            made.push_back(o);
        }
        return made;
    }
    FakeWindow win;
    EDIT_OBJECT_LIST list{nullptr};
    DDEV d;
    // shape_hooks points here during a test, so a test can change the setting by assigning to it.
    int flag_j = 0;
};

#endif
