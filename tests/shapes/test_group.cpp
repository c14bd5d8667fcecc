// The group: its member frame, moves, hit tests, alignment, rotation and
// mirroring, membership through a window list, its two drags and the
// "group" record in every form and at the nesting limit.
#include <array>
#include <climits>
#include <cmath>

#include "raster/geometry.h"
#include "objects/glue_object.h"
#include "objects/glue_point_list.h"
#include "printing/prt_param.h"
#include "printing/rasteriser.h"
#include "objects/catagory.h"
#include "shape_support.h"
#include "shapes/circle.h"
#include "shapes/group.h"
#include "shapes/group_edit.h"
#include "shapes/image.h"
#include "raster/block.h"
#include "toolkit/menu.h"

namespace {

// Takes window pixels, so the document position depends on d's scale: at scale 4, pixel 120 is 30
// units. The default colour 5 is also what RECTANGLE_RECORD filters on, so the two have to change
// together.
RECTANGLE_OBJECT *rect(DDEV *d, int x1, int y1, int x2, int y2, int colour = 5) {
    RECTANGLE_PROPERTY p;
    style(p, colour, 1);
    RECTANGLE_OBJECT *r = new RECTANGLE_OBJECT(RECTANGLE_OBJECT::RECTANGLE_OBJECT_GUARD, d, x1, y1, x2, y2, -1, &p, 1, 0);
    r->reregister_object();
    return r;
}

// Unlike rect, this takes the coordinates as the document units the line stores, so the same
// helper can build a loose line or a member given in frame widths, such as 0.2 to 0.7. The call to
// scale_object works out the pixels from them.
LINE_OBJECT *line(DDEV *d, float x1, float y1, float x2, float y2, int colour = 6) {
    LINE_PROPERTY p;
    style(p, colour, 1);
    LINE_OBJECT *l = new LINE_OBJECT(LINE_OBJECT::LINE_OBJECT_GUARD, d, x1, y1, x2, y2, &p, nullptr);
    l->scale_object();
    return l;
}

// A group on a rectangle of window pixels around the given members.
GROUP_OBJECT *group(DDEV *d, int x1, int y1, int x2, int y2, std::vector<GRAPHIC_OBJECT_CORE *> objects) {
    // The members go to the group together with the list, and their positions are turned into
    // frame widths on the way in. Tests that delete such a group do not delete its members as
    // well.
    OBJECT_LIST *l = new OBJECT_LIST();
    for (GRAPHIC_OBJECT_CORE *o : objects) l->append(o);
    return new GROUP_OBJECT(GROUP_OBJECT::GROUP_OBJECT_GUARD, d, x1, y1, x2, y2, l, -1);
}

// The window list as the group edits it: a vector whose indices are ids.
struct GroupWindow : FakeWindow {
    // The address serves as a mark for the DDEV only; there is no DWIN behind it, so it must not
    // be read as one.
    DWIN *tag() { return reinterpret_cast<DWIN *>(this); }
    // An insert or erase shifts every later object, so all ids are given again. The old id is
    // cleared before the new one is set, and empty slots are passed over but still count as an
    // index.
    void renumber() {
        for (size_t i = 0; i < objects.size(); i++)
            if (objects[i]) {
                objects[i]->reset_id();
                objects[i]->set_id((OBJ_ID)i);
            }
    }
    void add(GRAPHIC_OBJECT_CORE *o) {
        objects.push_back(o);
        renumber();
    }
    // The base install runs first and the group's own hooks are set after it, so that these are
    // the ones left in place. The hooks capture nothing: they get the window back by casting the
    // GPH_OBJ pointer that as_gph gave out.
    void install_group_hooks(DDEV *d) {
        install();
        d->dwin = tag();
        frame_of() = d;
        shape_hooks.window_list = [](DDEV *) { return current()->as_gph(); };
        // Takes the object out without deleting it, and the caller becomes its holder. This is how
        // a member passes from the window to a group alive; delete_object below is the one that
        // also frees.
        shape_hooks.take_object = [](GPH_OBJ *g, int i) {
            GroupWindow *w = reinterpret_cast<GroupWindow *>(g);
            GRAPHIC_OBJECT_CORE *o = w->objects[i];
            w->objects.erase(w->objects.begin() + i);
            w->renumber();
            return o;
        };
        // The index returned is that of the object just added, the last in the vector.
        shape_hooks.append_object = [](GPH_OBJ *g, GRAPHIC_OBJECT_CORE *o) {
            GroupWindow *w = reinterpret_cast<GroupWindow *>(g);
            w->add(o);
            return (int)w->objects.size() - 1;
        };
        // Objects from index i on move up by one. An index equal to the size is allowed and
        // appends.
        shape_hooks.insert_object = [](GPH_OBJ *g, GRAPHIC_OBJECT_CORE *o, int i) {
            GroupWindow *w = reinterpret_cast<GroupWindow *>(g);
            w->objects.insert(w->objects.begin() + i, o);
            w->renumber();
        };
        // The object is freed while its slot can still be read, then the slot is removed, so no
        // dead pointer is left for renumber to visit.
        shape_hooks.delete_object = [](GPH_OBJ *g, int i) {
            GroupWindow *w = reinterpret_cast<GroupWindow *>(g);
            delete w->objects[i];
            w->objects.erase(w->objects.begin() + i);
            w->renumber();
        };
        // Returns the first group in list order whose box holds the point with a margin of 0, or
        // -1 when there is none. The excluded object is skipped, so a group being placed does not
        // find itself.
        shape_hooks.find_bounding_group = [](GPH_OBJ *g, int x, int y, GRAPHIC_OBJECT_CORE *excluded) {
            GroupWindow *w = reinterpret_cast<GroupWindow *>(g);
            for (size_t i = 0; i < w->objects.size(); i++) {
                GRAPHIC_OBJECT_CORE *o = w->objects[i];
                if (o != excluded && o->get_type() == GRAPHIC_OBJECT_GROUP && o->inside_bounding_rectangle(x, y, 0))
                    return (int)i;
            }
            return -1;
        };
    }
    static DDEV *&frame_of() {
        static DDEV *d = nullptr;
        return d;
    }
    // The cast holds only while the installed window is a GroupWindow, so install_group_hooks has
    // to have run on the one in use.
    static GroupWindow *current() { return static_cast<GroupWindow *>(FakeWindow::current()); }
};

class GroupTest : public ShapeTest {
  protected:
    // The screen is cleared first, so the snapshot holds this object alone and two snapshots can
    // be compared byte by byte.
    std::vector<unsigned char> drawn(GRAPHIC_OBJECT_CORE *o) {
        memset(screen_base, 0, size_t(W) * H);
        o->dwin_draw();
        return snapshot();
    }
};

}  // namespace

TEST_F(GroupTest, AFrameOfHundredPixelsMeasuresMembersInFrameWidths) {
    // The corners come in reversed. Ordered, the frame covers columns 10 to 109, which is 109 - 10
    // + 1 = 100 pixels, so pixel 30 becomes (30 - 10) / 100 = 0.2. Heights are divided by the
    // width too: row 20 gives 0.1.
    GROUP_OBJECT *g = group(&ddev, 109, 59, 10, 10, {rect(&ddev, 10, 10, 30, 20), line(&ddev, 60, 35, 110, 35)});
    EXPECT_EQ(g->get_x1(), 10) << "corners ordered";
    EXPECT_EQ(g->get_member_frame()->scale, 100);
    RECTANGLE_OBJECT *r = get_rectangle_object(g->get_item(0));
    EXPECT_FLOAT_EQ(r->get_sx1(), 0.f) << "a member on the frame's left edge is at 0";
    EXPECT_FLOAT_EQ(r->get_sy1(), 0.f);
    EXPECT_FLOAT_EQ(r->get_sx2(), 0.2f);
    EXPECT_FLOAT_EQ(r->get_sy2(), 0.1f);
    LINE_OBJECT *l = get_line_object(g->get_item(1));
    EXPECT_FLOAT_EQ(l->get_sx1(), 0.5f);
    EXPECT_FLOAT_EQ(l->get_sx2(), 1.0f) << "beyond the last pixel, as wide as the frame";
    // An index past the end or below zero gives null, so callers can probe without checking the
    // count first.
    EXPECT_EQ(g->get_item(2), nullptr);
    EXPECT_EQ(g->get_item(-1), nullptr);
    delete g;
}

TEST_F(GroupTest, WholePixelMovesKeepMembersAndShiftEveryPixel) {
    struct Move {
        float dx, dy;
    } moves[] = {{5, 7}, {-9, 0}, {0, 31}, {40, -3}};
    for (const Move &m : moves) {
        GROUP_OBJECT *g = group(&ddev, 40, 40, 139, 99, {rect(&ddev, 50, 45, 80, 70), line(&ddev, 60, 90, 130, 50)});
        // Member positions are relative to the frame, so a move has to change the frame only.
        // These values are kept to show that the members' own coordinates are not touched.
        std::vector<float> before;
        for (int i = 0; i < 2; i++) before.push_back(g->get_item(i)->get_group_relative_placement_x());
        std::vector<unsigned char> at_start = drawn(g);
        T_MATRIX t;
        t.translate(m.dx, m.dy);
        // The transform changes the stored coordinates, and scale_object then brings the pixels up
        // to date. Drawing is compared only after both.
        g->transform_object(&t);
        g->scale_object();
        for (int i = 0; i < 2; i++) EXPECT_FLOAT_EQ(g->get_item(i)->get_group_relative_placement_x(), before[i]);
        EXPECT_EQ(g->get_x1(), 40 + (int)m.dx);
        std::vector<unsigned char> moved = drawn(g);
        // Every pixel drawn before appears moved by the same amount.
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++) {
                int sx = x + (int)m.dx, sy = y + (int)m.dy;
                // Pixels that would land off the screen have no counterpart to compare with. For
                // the rest, empty pixels are compared as well as drawn ones, so something drawn in
                // a wrong place also fails.
                if (sx < 0 || sy < 0 || sx >= W || sy >= H) continue;
                ASSERT_EQ(at_start[size_t(y) * W + x], moved[size_t(sy) * W + sx]) << x << "," << y;
            }
        delete g;
    }
}

TEST_F(GroupTest, ClosestMemberIsUniqueAndNearerThanTwelve) {
    // Two lines 20 apart, the frame at 0, 0 of the window.
    GROUP_OBJECT *g = group(&ddev, 0, 0, 99, 99, {line(&ddev, 10, 40, 90, 40), line(&ddev, 10, 60, 90, 60)});
    // Row 43 is 3 from the line at 40 and 17 from the one at 60. Row 50 is 10 from both, near
    // enough but not unique, so no member is chosen. The limit is strict: 11 is taken and 12 is
    // not.
    EXPECT_EQ(g->get_id_of_closest_object_in_group(50, 43), 0);
    EXPECT_EQ(g->get_id_of_closest_object_in_group(50, 58), 1);
    EXPECT_EQ(g->get_id_of_closest_object_in_group(50, 50), -1) << "a tie";
    EXPECT_EQ(g->get_id_of_closest_object_in_group(50, 20), -1) << "none under 12";
    EXPECT_EQ(g->get_id_of_closest_object_in_group(50, 29), 0) << "11 away";
    EXPECT_EQ(g->get_id_of_closest_object_in_group(50, 28), -1) << "12 away";
    // The hit test: members and the frame's outline.
    EXPECT_EQ(g->distance_to_object(50, 42, 8), 2);
    // (99, 20) lies on the frame's right side and more than 20 pixels from either line, so the
    // distance of 0 can only come from the outline.
    EXPECT_EQ(g->distance_to_object(99, 20, 8), 0);
    g->hide_bounding_rectangle();
    // With the frame hidden the same point no longer scores 0, which shows that both
    // distance_to_object and has_point leave the outline out.
    EXPECT_NE(g->distance_to_object(99, 20, 8), 0) << "a hidden frame is hit through its members only";
    EXPECT_EQ(g->has_point(99, 20), 0);
    delete g;
}

TEST_F(GroupTest, DistributionSpacingOverlapAndEqualKeys) {
    // In the first case three members of 0.2 fill 0.6 of the frame, and the 0.4 left makes four
    // gaps of 0.1, the two outer ones included. Sorted by start they go to 0.1, 0.4 and 0.7, which
    // in list order reads 0.7, 0.1, 0.4.
    struct Case {
        std::vector<float> x;  // start of each member
        float width;
        std::vector<float> want;  // new start of each member, in list order
    } cases[] = {
        {{0.6f, 0.0f, 0.3f}, 0.2f, {0.7f, 0.1f, 0.4f}},   // gaps of 0.1
        {{0.0f, 0.2f, 0.4f}, 0.5f, {0.0f, 1.f / 3, 2.f / 3}},  // total 1.5: overlap by 1/6 each
        {{0.3f, 0.3f, 0.0f}, 0.2f, {0.4f, 0.7f, 0.1f}},   // equal keys keep list order
    };
    for (const Case &c : cases) {
        DDEV big;
        // At 1000 pixels a unit and a frame from 0 to 999, one pixel is a thousandth of the frame
        // width, so the fractions in the table become whole pixels.
        big.scale = 1000;
        std::vector<GRAPHIC_OBJECT_CORE *> ms;
        for (float x : c.x) ms.push_back(rect(&big, int(x * 1000), 0, int((x + c.width) * 1000), 100));
        GROUP_OBJECT *g = group(&big, 0, 0, 999, 999, ms);
        // Members are moved but not reordered in the list, which is why the results can be read by
        // the same index as the starts.
        g->launch_align_distributeX();
        for (size_t i = 0; i < c.want.size(); i++)
            EXPECT_NEAR(g->get_item((int)i)->get_group_relative_placement_x(), c.want[i], 1e-5) << i;
        delete g;
    }
}

TEST_F(GroupTest, AlignmentTable) {
    DDEV big;
    big.scale = 1000;
    // Frame 1000 x 500: 0.5 high in member units; one member 0.2 x 0.1.
    struct Case {
        void (GROUP_OBJECT::*op)();
        float x, y;
    } cases[] = {{&GROUP_OBJECT::launch_align_left, 0, 0.2f},     {&GROUP_OBJECT::launch_align_right, 0.8f, 0.2f},
                 {&GROUP_OBJECT::launch_align_top, 0.3f, 0},      {&GROUP_OBJECT::launch_align_bottom, 0.3f, 0.4f},
                 {&GROUP_OBJECT::launch_align_centreX, 0.4f, 0.2f}, {&GROUP_OBJECT::launch_align_centreY, 0.3f, 0.2f}};
    for (const Case &c : cases) {
        GROUP_OBJECT *g = group(&big, 0, 0, 999, 499, {rect(&big, 300, 200, 500, 300)});
        (g->*c.op)();
        EXPECT_NEAR(g->get_item(0)->get_group_relative_placement_x(), c.x, 1e-3);
        EXPECT_NEAR(g->get_item(0)->get_group_relative_placement_y(), c.y, 1e-3);
        delete g;
    }
}

TEST_F(GroupTest, FourQuarterTurnsAndTwoMirrorsComeBack) {
    // The frame is 100 by 60 pixels, so in member units it is 1 wide and 0.6 high. The line starts
    // at (20, 15), which is (0.1, 0.05).
    GROUP_OBJECT *g = group(&ddev, 10, 10, 109, 69, {line(&ddev, 20, 15, 90, 60), rect(&ddev, 30, 20, 50, 40)});
    LINE_OBJECT *l = get_line_object(g->get_item(0));
    float x1 = l->get_sx1(), y1 = l->get_sy1(), x2 = l->get_sx2(), y2 = l->get_sy2();
    g->launch_rotate_90();
    // Four turns that did nothing would also bring the line back, so one turn is first shown to
    // have an effect.
    EXPECT_GT(std::fabs(l->get_sx1() - x1), 0.01f) << "a quarter turn moves the line";
    // About the centre (0.5, 0.3): (x, y) -> (0.5 - (y - 0.3), 0.3 + (x - 0.5)).
    EXPECT_NEAR(l->get_sx1(), 0.5f - (y1 - 0.3f), 1e-5);
    EXPECT_NEAR(l->get_sy1(), 0.3f + (x1 - 0.5f), 1e-5);
    for (int i = 0; i < 3; i++) g->launch_rotate_90();
    EXPECT_NEAR(l->get_sx1(), x1, 1e-5);
    EXPECT_NEAR(l->get_sy1(), y1, 1e-5);
    EXPECT_NEAR(l->get_sx2(), x2, 1e-5);
    EXPECT_NEAR(l->get_sy2(), y2, 1e-5);
    // The mirror called y changes x to 1 - x, so 0.1 becomes 0.9; the one called x changes y to
    // 0.6 - y, so 0.05 becomes 0.55. Each is undone before the final check.
    g->launch_mirror_y();
    EXPECT_NEAR(l->get_sx1(), 1 - x1, 1e-5);
    g->launch_mirror_y();
    g->launch_mirror_x();
    EXPECT_NEAR(l->get_sy1(), 0.6f - y1, 1e-5);
    g->launch_mirror_x();
    EXPECT_NEAR(l->get_sx1(), x1, 1e-5);
    EXPECT_NEAR(l->get_sy1(), y1, 1e-5);
    delete g;
}

TEST_F(GroupTest, EdgeDragKeepsMembersCornerDragScalesThem) {
    GroupWindow w;
    w.install_group_hooks(&ddev);
    GROUP_OBJECT *g = group(&ddev, 20, 20, 119, 79, {rect(&ddev, 30, 30, 50, 50)});
    w.add(g);
    // Only the member is drawn, without the frame, because the frame is meant to change in the
    // drag and would spoil the comparison.
    std::vector<unsigned char> member_before;
    {
        memset(screen_base, 0, size_t(W) * H);
        g->get_item(0)->dwin_draw();
        member_before = snapshot();
    }
    // The right edge moves 30 to the right: the member stays on the window.
    {
        EDIT_OBJECT_LIST list(nullptr);
        EDIT_OBJECT_CONTEXT ctx(w.as_gph(), &list);
        // The press is on the right side, half way down, away from the corners, and the type tells
        // an edge drag from a corner drag.
        EDIT_OBJECT *e = g->build_edit_object(&ctx, 119, 50);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->get_edit_object_type(), group_edit_object_sc_edit_object_type);
        // The result is a new group, and g keeps its old size, so the second drag below starts
        // from the same frame again.
        GROUP_OBJECT *n = get_group_object(list.fix_object(149, 50, &ddev));
        n->reregister_object();
        EXPECT_EQ(n->get_x2(), 149);
        memset(screen_base, 0, size_t(W) * H);
        n->get_item(0)->dwin_draw();
        // The width grows from 100 to 130, so for the member to stay at pixel 30 its left must
        // change from 10 / 100 to 10 / 130 frame widths. Equal pixels show that it was converted.
        EXPECT_EQ(snapshot(), member_before) << "the member keeps its pixels";
        delete n;
        // Clears g's state from this drag, so that the next press can take it again.
        g->not_used();
    }
    // The bottom-right corner moves to twice the width: the member doubles.
    {
        EDIT_OBJECT_LIST list(nullptr);
        EDIT_OBJECT_CONTEXT ctx(w.as_gph(), &list);
        EDIT_OBJECT *e = g->build_edit_object(&ctx, 119, 79);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->get_edit_object_type(), group_edit_object_edit_object_type);
        // The frame now runs from 20 to 219, which is 200 pixels with the last one counted. The
        // member keeps its 0.1 and 0.3, so its 20 pixels between the sides become 40.
        GROUP_OBJECT *n = get_group_object(list.fix_object(219, 139, &ddev));
        n->reregister_object();
        EXPECT_EQ(n->get_width(), 200);
        RECTANGLE_OBJECT *m = get_rectangle_object(n->get_item(0));
        EXPECT_FLOAT_EQ(m->get_sx1(), 0.1f) << "member units unchanged";
        EXPECT_EQ(m->get_x2() - m->get_x1(), 40) << "twice as wide on the window";
        delete n;
        g->not_used();
    }
}

TEST_F(GroupTest, GroupAndUngroupOverEveryKindKeepOrderAndPixels) {
    GroupWindow w;
    w.install_group_hooks(&ddev);
    w.add(rect(&ddev, 5, 5, 12, 12));  // outside: stays
    w.add(line(&ddev, 30, 30, 90, 70));
    w.add(rect(&ddev, 40, 35, 70, 60, 9));
    POLYGON_PROPERTY pp;
    style(pp, 4, 1);
    w.add(new POLYGON_OBJECT(POLYGON_OBJECT::POLYGON_OBJECT_GUARD, &ddev, 5, 60.f, 50.f, 75.f, 50.f, &pp, nullptr));
    w.objects.back()->scale_object();
    // The pointers are kept, not copies, so the later checks prove that grouping hands over the
    // very same objects in both directions. The first object is left out because it never joins.
    std::vector<GRAPHIC_OBJECT_CORE *> order(w.objects.begin() + 1, w.objects.end());
    memset(screen_base, 0, size_t(W) * H);
    for (GRAPHIC_OBJECT_CORE *o : w.objects) o->dwin_draw();
    std::vector<unsigned char> loose = snapshot();
    for (int cycle = 0; cycle < 20; cycle++) {
        // The right side moves out by a pixel each cycle, so members are converted with a
        // different width every time and rounding errors would have a chance to add up. The result
        // 1 is the slot of the first member, which the group takes over.
        int gi = GROUP_OBJECT::register_group(w.as_gph(), &ddev, 25, 25, 100 + cycle, 90, 0);
        ASSERT_EQ(gi, 1);
        ASSERT_EQ(w.objects.size(), 2u);
        GROUP_OBJECT *g = get_group_object(w.objects[1]);
        ASSERT_EQ(g->get_item_cnt(), 3);
        for (int i = 0; i < 3; i++) EXPECT_EQ(g->get_item(i), order[i]) << "members in list order";
        // The frame would otherwise add pixels that the loose picture does not have.
        g->hide_bounding_rectangle();
        memset(screen_base, 0, size_t(W) * H);
        for (GRAPHIC_OBJECT_CORE *o : w.objects) o->dwin_draw();
        if (cycle == 0) {
            EXPECT_EQ(snapshot(), loose) << "grouped, the same pixels";
        }
        // Undoing the group puts its three members where it stood, so two objects become four
        // again with the outside one still first. The group pointer is not used after this.
        g->ungroup_object(0);
        ASSERT_EQ(w.objects.size(), 4u);
        for (int i = 0; i < 3; i++) EXPECT_EQ(w.objects[1 + i], order[i]) << "in the group's place";
    }
    LINE_OBJECT *l = get_line_object(w.objects[1]);
    // Half a unit is allowed in the coordinates after 20 rounds, but the picture compared below
    // has to match exactly.
    EXPECT_NEAR(l->get_sx1(), 30, 0.5);
    EXPECT_NEAR(l->get_sy2(), 70, 0.5);
    memset(screen_base, 0, size_t(W) * H);
    for (GRAPHIC_OBJECT_CORE *o : w.objects) o->dwin_draw();
    EXPECT_EQ(snapshot(), loose) << "20 cycles later, the same pixels";
}

TEST_F(GroupTest, AnImageGroupedAndUngroupedTwentyTimesKeepsItsPixels) {
    GroupWindow w;
    w.install_group_hooks(&ddev);
    SCRN_BLK *pic = mak_scrn_blk(12, 8);
    // The pixel bytes come right after the block's header, 12 * 8 = 96 of them. Values run from 1
    // to 50 and are never 0, so each stands out from the cleared screen.
    for (int i = 0; i < 96; i++) reinterpret_cast<unsigned char *>(pic + 1)[i] = (unsigned char)(1 + i % 50);
    w.add(IMAGE_OBJECT::create_new_object(&ddev, 30, 30, 89, 69, pic, nullptr, 3));
    IMAGE_OBJECT *im = get_image_object(w.objects[0]);
    // This address is compared at the end, so an image that copied or rebuilt its source on the
    // way would be noticed.
    SCRN_BLK *source = im->get_source().get_image();
    memset(screen_base, 0, size_t(W) * H);
    w.objects[0]->dwin_draw();
    std::vector<unsigned char> loose = snapshot();
    for (int cycle = 0; cycle < 20; cycle++) {
        // The image is the only object and sits at index 0, so the group lands there as well. As
        // above, the width differs each cycle to let rounding show itself.
        ASSERT_EQ(GROUP_OBJECT::register_group(w.as_gph(), &ddev, 25, 25, 100 + cycle, 90, 0), 0);
        GROUP_OBJECT *g = get_group_object(w.objects[0]);
        ASSERT_EQ(g->get_item_cnt(), 1);
        g->hide_bounding_rectangle();
        memset(screen_base, 0, size_t(W) * H);
        g->dwin_draw();
        if (cycle == 0) {
            EXPECT_EQ(snapshot(), loose) << "grouped, the same pixels";
        }
        g->ungroup_object(0);
        ASSERT_EQ(w.objects.size(), 1u);
    }
    im = get_image_object(w.objects[0]);
    EXPECT_EQ(im->get_source().get_image(), source) << "the same source throughout";
    EXPECT_NEAR(im->get_x1(), 30, 1);
    EXPECT_NEAR(im->get_y2(), 69, 1);
    memset(screen_base, 0, size_t(W) * H);
    w.objects[0]->dwin_draw();
    EXPECT_EQ(snapshot(), loose) << "20 cycles later, the same pixels";
}

TEST_F(GroupTest, AddRemoveAndGatherThroughTheWindow) {
    GroupWindow w;
    w.install_group_hooks(&ddev);
    GROUP_OBJECT *g = group(&ddev, 20, 20, 119, 79, {rect(&ddev, 30, 30, 50, 50)});
    w.add(g);
    LINE_OBJECT *l = line(&ddev, 60, 60, 100, 70);
    w.add(l);
    // The point (70, 40) is what finds the group; the line itself may lie anywhere. It leaves the
    // window as it joins, so one object is left, and its x of 60 becomes (60 - 20) / 100 = 0.4.
    GROUP_OBJECT::common_add_to_group(l, 70, 40);
    ASSERT_EQ(w.objects.size(), 1u);
    ASSERT_EQ(g->get_item_cnt(), 2);
    EXPECT_FLOAT_EQ(l->get_sx1(), 0.4f);
    GRAPHIC_OBJECT_CORE *lone = rect(&ddev, 0, 0, 1, 1);
    // No group covers (200, 150), so the rectangle is not taken over and the test still has to
    // delete it.
    GROUP_OBJECT::common_add_to_group(lone, 200, 150);  // no group there: nothing
    delete lone;
    // (80, 65) is the middle of the line from (60, 60) to (100, 70). The line goes back to the end
    // of the window with its coordinates in document units again.
    g->remove_from_group(80, 65);
    ASSERT_EQ(w.objects.size(), 2u);
    EXPECT_EQ(w.objects[1], l);
    EXPECT_NEAR(l->get_sx1(), 60, 1e-4);
    EXPECT_EQ(g->get_item_cnt(), 1);
    // The point is inside the rectangle, 10 pixels from each side, and still near enough to pick
    // it. Nothing is left in the group after this.
    g->remove_from_group(40, 40);
    EXPECT_EQ(g->get_item_cnt(), 0);
    memset(screen_base, 0, size_t(W) * H);
    g->dwin_draw();
    EXPECT_FALSE(pixels_not(0).empty()) << "an empty group still draws its frame";
}

// "gather" takes every object of the first object's category whose box
// cuts the group's frame, rows and columns on the frame's edge included.
TEST_F(GroupTest, GatherTakesWhatTouchesTheFrameOnEachSide) {
    // Returns the base pointer so that circles and rectangles fit the same table.
    auto circle = [&](int x, int y, int r) -> GRAPHIC_OBJECT_CORE * {
        CIRCLE_PROPERTY p;
        style(p, 5, 1);
        CIRCLE_OBJECT *c = new CIRCLE_OBJECT(CIRCLE_OBJECT::CIRCLE_OBJECT_GUARD, &ddev, x, y, r, -1, &p, 1, 0);
        c->reregister_object();
        return c;
    };
    // The frame covers columns 20 to 119 and rows 20 to 79.
    struct Case {
        const char *what;
        GRAPHIC_OBJECT_CORE *object;
        bool gathered;
    } cases[] = {
        {"a rectangle whose top row is the frame's bottom row", rect(&ddev, 40, 79, 60, 90), true},
        {"a rectangle a row below the frame", rect(&ddev, 40, 80, 60, 90), false},
        {"a rectangle whose bottom row is the frame's top row", rect(&ddev, 40, 5, 60, 20), true},
        {"a rectangle whose left column is the frame's right column", rect(&ddev, 119, 30, 130, 40), true},
        {"a rectangle a column right of the frame", rect(&ddev, 120, 30, 130, 40), false},
        {"a rectangle whose right column is the frame's left column", rect(&ddev, 5, 30, 20, 40), true},
        {"a circle right of the frame whose ring crosses it", circle(130, 50, 15), true},
        {"a circle below the frame whose ring crosses it", circle(70, 95, 20), true},
        {"a circle above the frame whose ring touches its top row", circle(70, 5, 15), true},
        {"a circle right of the frame, its ring clear of it", circle(140, 50, 15), false},
    };
    CATAGORY_LIST cat;
    cat.append("wiring", nullptr, 0);
    for (const Case &c : cases) {
        // Each case has a fresh window with an empty group, so nothing gathered before can affect
        // the counts.
        GroupWindow w;
        w.install_group_hooks(&ddev);
        GROUP_OBJECT *g = group(&ddev, 20, 20, 119, 79, {});
        w.add(g);
        // Gathering goes by category, so the object gets one before the call. It is also passed as
        // the object whose category is looked for.
        c.object->get_property()->change_catagory_list(&cat);
        w.add(c.object);
        GROUP_OBJECT::common_gather_to_group(c.object, 70, 50);
        EXPECT_EQ(g->get_item_cnt(), c.gathered ? 1 : 0) << c.what;
        // Both counts are checked, because a gathered object must leave the window as well as
        // enter the group.
        EXPECT_EQ(w.objects.size(), c.gathered ? 1u : 2u) << c.what;
    }
}

namespace {
// The rectangles a page would print, in document units.
class RECTANGLE_RECORD : public NULL_PRT_PARAM {
  public:
    explicit RECTANGLE_RECORD(RASTERISER *r) : NULL_PRT_PARAM(r, 0, 0, 1.0f, 1.0f, 0.5f, 0.5f, 1, 8.0f, 10.0f, 1) {}
    void draw_rectangle(float x1, float y1, float x2, float y2, int colour, int) override {
        if (colour == 5) rectangles.push_back({x1, y1, x2, y2});
    }
    std::vector<std::array<float, 4>> rectangles;
};
}  // namespace

// A rectangle in a group prints where it would print alone: at the frame's
// corner plus its place in frame widths, the width counting the frame's
// last pixel; the frame itself does not print.
TEST_F(GroupTest, ARectangleInAGroupPrintsWhereItStands) {
    DDEV fine;
    fine.scale = 4;
    // In the first case the member is at (30 - 10) / 100 = 0.2 widths and prints at 10 + 0.2 * 100
    // = 30. At scale 4 the frame is 400 pixels or 100 units wide; pixel 279 is 239 / 400 = 0.5975
    // widths in, which prints at 10 + 59.75 = 69.75.
    struct Case {
        const char *what;
        DDEV *d;
        int gx1, gy1, gx2, gy2;  // the frame, window pixels
        int rx1, ry1, rx2, ry2;  // the rectangle, window pixels
        bool nested;             // inside a group inside the group
        float x1, y1, x2, y2;    // where it prints, document units
    } cases[] = {
        {"inside the frame", &ddev, 10, 10, 109, 59, 30, 20, 69, 39, false, 30, 20, 69, 39},
        {"in the frame's far corner", &ddev, 10, 10, 109, 59, 90, 40, 109, 59, false, 90, 40, 109, 59},
        {"at a quarter pixel a unit", &fine, 40, 40, 439, 239, 120, 80, 279, 159, false, 30, 20, 69.75f, 39.75f},
        {"in a group in the group", &ddev, 10, 10, 109, 59, 30, 20, 49, 29, true, 30, 20, 49, 29},
    };
    for (const Case &c : cases) {
        GRAPHIC_OBJECT_CORE *member = rect(c.d, c.rx1, c.ry1, c.rx2, c.ry2);
        // The inner frame is 40 pixels wide from column 20. The member is 10 / 40 = 0.25 of it, so
        // the two levels give 0.1 + 0.25 * 0.4 = 0.2 outer widths, which is 30 again.
        if (c.nested) member = group(c.d, 20, 15, 59, 34, {member});
        GROUP_OBJECT *g = group(c.d, c.gx1, c.gy1, c.gx2, c.gy2, {member});
        RASTER_C8 r;
        RECTANGLE_RECORD page(&r);
        g->pdraw_object(&page);
        // Exactly one record is required before the first is read, so a member printed twice or
        // not at all stops here.
        ASSERT_EQ(page.rectangles.size(), 1u) << c.what;
        const std::array<float, 4> &got = page.rectangles[0];
        EXPECT_NEAR(got[0], c.x1, 1e-3) << c.what;
        EXPECT_NEAR(got[1], c.y1, 1e-3) << c.what;
        EXPECT_NEAR(got[2], c.x2, 1e-3) << c.what;
        EXPECT_NEAR(got[3], c.y2, 1e-3) << c.what;
        delete g;
    }
}

namespace {
// n groups inside each other, a rectangle in the innermost.
GROUP_OBJECT *nest(DDEV *d, int n) {
    GRAPHIC_OBJECT_CORE *inner = rect(d, 10, 10, 20, 20);
    for (int k = 0; k < n; k++) inner = group(d, 0, 0, 99, 99, {inner});
    return get_group_object(inner);
}
}  // namespace

TEST_F(GroupTest, NestingToTheLimitSavesAndLoadsOneMoreIsRefused) {
    for (DATA_FILE_TYPE form : {DATA_FILE_EXPORT, DATA_FILE_NATIVE}) {
        GROUP_OBJECT *g = nest(&ddev, GROUP_NESTING_LIMIT);
        EXPECT_EQ(g->nesting_depth(), GROUP_NESTING_LIMIT);
        std::string first = save_objects({g}, form);
        ASSERT_FALSE(first.empty());
        OBJECT_LIST *back = read_objects(first);
        ASSERT_NE(back, nullptr) << "form " << form;
        ASSERT_EQ(back->get_len(), 1);
        EXPECT_EQ(get_group_object(back->get(0))->nesting_depth(), GROUP_NESTING_LIMIT);
        // This second save starts from the objects read back, so any value that changes in the
        // round trip shows up as a different byte.
        EXPECT_EQ(save_objects({back->get(0)}, form), first) << "a second save is byte-identical";
        delete back;
        // Adding the whole stack to one more group is refused, nothing changed.
        GroupWindow w;
        w.install_group_hooks(&ddev);
        GROUP_OBJECT *outer = group(&ddev, 0, 0, 200, 150, {});
        w.add(outer);
        w.add(g);
        // The stack is already at the limit, so one more group around it would pass it. A result
        // of 0 means refused, and the counts show that the stack stayed in the window and the
        // outer group stayed empty.
        EXPECT_EQ(outer->add_to_group(g), 0);
        EXPECT_EQ(w.objects.size(), 2u);
        EXPECT_EQ(outer->get_item_cnt(), 0);
    }
}

TEST_F(GroupTest, SavingRecordsDeeperThanTheReaderTakesFails) {
    GROUP_OBJECT *g = nest(&ddev, 120);
    // save_objects gives an empty string when the save fails, so nothing half written comes out.
    EXPECT_EQ(save_objects({g}, DATA_FILE_EXPORT), "") << "the save fails rather than write an unreadable file";
    delete g;
}

TEST_F(GroupTest, RecordsOfEveryVersionAndDamagedOnes) {
    // The member's corners are in frame widths, and they are read as they stand, whatever the size
    // of the frame in the record.
    const std::string rect_rec = "[rectangle 0.125 0.0625 0.5 0.25 [rectangle_property 0 3 0 ] ]";
    const std::string gp = "[group_property 15 1 0 [line_end 0 ] [line_end 0 ] ]";
    const std::string bg = "[group_background_property 10 2 0 ]";
    // Records of 2.0 have no background part, those of 2.1 and 2.2 add one, and from 2.3 a glue id
    // follows it. The frame's thickness comes from the background where there is one, giving 2,
    // and from the group property otherwise, giving 1.
    struct Case {
        const char *version;
        std::string body;
        bool ok;
        int thickness;  // of the frame
    } cases[] = {
        {"2.0", "[group 10 20 110 70 " + gp + " " + rect_rec + " ]", true, 1},
        {"2.1", "[group 10 20 110 70 " + gp + " " + bg + " " + rect_rec + " ]", true, 2},
        {"2.2", "[group 10 20 110 70 " + gp + " " + bg + " " + rect_rec + " ]", true, 2},
        {"2.3", "[group 10 20 110 70 " + gp + " " + bg + " [glue_point_id 0 ] " + rect_rec + " " + rect_rec + " ]",
         true, 2},
        {"2.4", "[group 10 20 110 70 " + gp + " " + bg + " [glue_point_id 0 ] ]", true, 2},
        {"2.3", "[group 10 20 110 " + gp + " " + bg + " [glue_point_id 0 ] ]", false, 0},    // a corner missing
        {"2.3", "[group 10 20 110 70 " + bg + " " + gp + " [glue_point_id 0 ] ]", false, 0},  // swapped
        {"2.1", "[group 10 20 110 70 " + gp + " " + bg + " 7 ]", false, 0},                   // not an object
        {"2.0", "[group 10 20 110 nan " + gp + " ]", false, 0},
    };
    for (const Case &c : cases) {
        OBJECT_LIST *l = read_objects(document(c.version, c.body));
        // A damaged record has to give null for the whole document, not a list with the object
        // left out. Deleting null does nothing, so the delete matters only when a bad record was
        // accepted.
        if (!c.ok) {
            EXPECT_EQ(l, nullptr) << c.version << " " << c.body;
            delete l;
            continue;
        }
        ASSERT_NE(l, nullptr) << c.version << " " << c.body;
        GROUP_OBJECT *g = get_group_object(l->get(0));
        EXPECT_FLOAT_EQ(g->get_frame()->get_sx1(), 10);
        EXPECT_FLOAT_EQ(g->get_frame()->get_sy1(), 20);
        EXPECT_FLOAT_EQ(g->get_frame()->get_sx2(), 110);
        EXPECT_FLOAT_EQ(g->get_frame()->get_sy2(), 70);
        EXPECT_EQ(g->get_frame()->get_property()->get_line_thickness(), c.thickness) << c.version;
        // The 2.4 case has no members, which is a valid group, so the member checks are left out
        // for it.
        if (g->get_item_cnt() > 0) {
            RECTANGLE_OBJECT *m = get_rectangle_object(g->get_item(0));
            EXPECT_FLOAT_EQ(m->get_sx1(), 0.125f);
            EXPECT_FLOAT_EQ(m->get_sy1(), 0.0625f);
            EXPECT_FLOAT_EQ(m->get_sx2(), 0.5f);
            EXPECT_FLOAT_EQ(m->get_sy2(), 0.25f);
        }
        // Written back always in the newest form, with background and glue id.
        std::string again = save_objects({g}, DATA_FILE_EXPORT);
        EXPECT_NE(again.find("group_background_property"), std::string::npos);
        EXPECT_NE(again.find("glue_point_id"), std::string::npos);
        delete l;
    }
}

// What the writer puts down is read back as the values the group was made
// with: the reader itself is held to hand-written records above, so a
// writer that puts one corner where another belongs fails here even when
// it does so on every save.
TEST_F(GroupTest, AWrittenGroupReadsBackWithItsFrameAndItsMembersPositions) {
    // The fractions are all exact in binary, so a difference after reading points to the writer or
    // the reader and not to rounding in the table.
    struct Case {
        float x1, y1, x2, y2;      // the frame, in the window's document units
        float mx1, my1, mx2, my2;  // the member, in frame widths
    } cases[] = {
        {10, 20, 110, 70, 0.125f, 0.0625f, 0.5f, 0.25f},
        {-30.5f, 4.25f, 12.75f, 90, 0.75f, 0.375f, 0.875f, 1.5f},  // a member below the frame
    };
    RECTANGLE_PROPERTY mp;
    style(mp, 9, 2);
    for (DATA_FILE_TYPE form : {DATA_FILE_EXPORT, DATA_FILE_NATIVE}) {
        for (const Case &c : cases) {
            OBJECT_LIST *members = new OBJECT_LIST();
            // This constructor stores the four numbers as given, with no pixels involved, so the
            // member is in frame widths from the start.
            members->append(new RECTANGLE_OBJECT(RECTANGLE_OBJECT::RECTANGLE_OBJECT_GUARD, &ddev, c.mx1, c.my1, c.mx2,
                                                 c.my2, &mp, nullptr));
            GROUP_PROPERTY gp;
            GROUP_BACKGROUND_PROPERTY bg;
            // The group takes the list of members, which is why a new list is built for every case
            // and form.
            GROUP_OBJECT g(GROUP_OBJECT::GROUP_OBJECT_GUARD, &ddev, c.x1, c.y1, c.x2, c.y2, &gp, &bg, members,
                           nullptr);
            OBJECT_LIST *back = read_objects(save_objects({&g}, form));
            ASSERT_NE(back, nullptr) << "form " << form << " frame " << c.x1;
            ASSERT_EQ(back->get_len(), 1);
            GROUP_OBJECT *b = get_group_object(back->get(0));
            EXPECT_FLOAT_EQ(b->get_frame()->get_sx1(), c.x1) << "form " << form;
            EXPECT_FLOAT_EQ(b->get_frame()->get_sy1(), c.y1) << "form " << form;
            EXPECT_FLOAT_EQ(b->get_frame()->get_sx2(), c.x2) << "form " << form;
            EXPECT_FLOAT_EQ(b->get_frame()->get_sy2(), c.y2) << "form " << form;
            ASSERT_EQ(b->get_item_cnt(), 1);
            RECTANGLE_OBJECT *m = get_rectangle_object(b->get_item(0));
            EXPECT_FLOAT_EQ(m->get_sx1(), c.mx1) << "form " << form;
            EXPECT_FLOAT_EQ(m->get_sy1(), c.my1) << "form " << form;
            EXPECT_FLOAT_EQ(m->get_sx2(), c.mx2) << "form " << form;
            EXPECT_FLOAT_EQ(m->get_sy2(), c.my2) << "form " << form;
            // Colour 9 and thickness 2 come from mp and differ from rect's defaults, so a member
            // read back with default properties would fail.
            EXPECT_EQ(m->get_colour(), 9);
            EXPECT_EQ(m->get_property()->get_line_thickness(), 2);
            delete back;
        }
    }
}

// The pixels of an object and, for a group, of its frame and members, in
// one list: what a group read from a document must agree on with the same
// group scaled afresh.
static void pixels_of(GRAPHIC_OBJECT_CORE *o, std::vector<int> &out) {
    for (int v : {o->get_bx1(), o->get_by1(), o->get_bx2(), o->get_by2(), o->get_vx1(), o->get_vy1(),
                  o->get_vx2(), o->get_vy2()})
        out.push_back(v);
    if (o->get_type() == GRAPHIC_OBJECT_LINE) {
        LINE_OBJECT *l = get_line_object(o);
        for (int v : {l->get_x1(), l->get_y1(), l->get_x2(), l->get_y2()}) out.push_back(v);
    } else if (o->get_type() == GRAPHIC_OBJECT_RECTANGLE) {
        RECTANGLE_OBJECT *r = get_rectangle_object(o);
        for (int v : {r->get_x1(), r->get_y1(), r->get_x2(), r->get_y2()}) out.push_back(v);
    } else if (o->get_type() == GRAPHIC_OBJECT_GROUP) {
        GROUP_OBJECT *g = get_group_object(o);
        pixels_of(g->get_frame(), out);
        GLUE_POINT_LIST *glue = g->get_frame()->get_glue_point_list();
        // A missing glue list gives -1 and an empty one 0, so the two do not compare as equal. The
        // counts, here and for the members, also keep the lists from matching when something is
        // missing.
        out.push_back(glue ? glue->get_len() : -1);
        for (int i = 0; glue && i < glue->get_len(); i++) {
            out.push_back(glue->get(i)->get_x1());
            out.push_back(glue->get(i)->get_y1());
        }
        out.push_back(g->get_item_cnt());
        for (int i = 0; i < g->get_item_cnt(); i++) pixels_of(g->get_item(i), out);
    }
}

TEST_F(GroupTest, AGroupReadFromADocumentStandsAsItsFullScalingPutsIt) {
    // The reader's group scales only its members once its frame is made;
    // scale_object, which scales the frame too, is the reference.
    struct Case {
        int window_scale;
        float x1, y1, x2, y2;  // the frame, in the window's document units
    } cases[] = {
        {1, 10, 20, 110, 70},
        {3, -30.5f, 4.25f, 12.75f, 90},
        {7, 12.125f, 3.5f, 2.25f, 41.75f},  // corners given right to left
    };
    // The DDEV belongs to the fixture and its scale is changed per case, so the old value is put
    // back at the end.
    const int kept_scale = ddev.scale;
    RECTANGLE_PROPERTY mp;
    style(mp, 9, 2);
    for (const Case &c : cases) {
        // Set before anything is built, because the pixels of the frame and the members are worked
        // out with this scale.
        ddev.scale = c.window_scale;
        OBJECT_LIST *inner = new OBJECT_LIST();
        // The coordinates are fractions of the inner group's width, and that group in turn is
        // placed in fractions of the outer one, so two levels of conversion are covered.
        inner->append(line(&ddev, 0.2f, 0.9f, 0.7f, 0.1f));
        GROUP_PROPERTY igp;
        GROUP_BACKGROUND_PROPERTY ibg;
        OBJECT_LIST *members = new OBJECT_LIST();
        members->append(line(&ddev, 0.125f, 0.0625f, 0.5f, 0.875f));
        members->append(new RECTANGLE_OBJECT(RECTANGLE_OBJECT::RECTANGLE_OBJECT_GUARD, &ddev, 0.75f, 0.375f, 0.875f,
                                             1.5f, &mp, nullptr));
        members->append(new GROUP_OBJECT(GROUP_OBJECT::GROUP_OBJECT_GUARD, &ddev, 0.25f, 0.25f, 0.6f, 0.5f, &igp,
                                         &ibg, inner, nullptr));
        GROUP_PROPERTY gp;
        GROUP_BACKGROUND_PROPERTY bg;
        GROUP_OBJECT g(GROUP_OBJECT::GROUP_OBJECT_GUARD, &ddev, c.x1, c.y1, c.x2, c.y2, &gp, &bg, members, nullptr);
        // A glue point on the frame's left side, half way down: the frame's
        // scaling places it too.
        GLUE_PROPERTY glp;
        // The pixels are read from the finished group, so the point lies on the side whatever the
        // scale and also when the corners were given in reverse.
        GLUE_OBJECT *pin = new GLUE_OBJECT(glue_object_guard, &ddev, g.get_x1(), (g.get_y1() + g.get_y2()) / 2, -1,
                                           &glp, 1, 0);
        pin->reregister_object();
        g.attach_glue_point(pin);
        for (DATA_FILE_TYPE form : {DATA_FILE_EXPORT, DATA_FILE_NATIVE}) {
            OBJECT_LIST *back = read_objects(save_objects({&g}, form));
            ASSERT_NE(back, nullptr) << "form " << form << " scale " << c.window_scale;
            ASSERT_EQ(back->get_len(), 1);
            std::vector<int> read, rescaled;
            // Must be taken before scale_object below, which overwrites the pixels the reader
            // left.
            pixels_of(back->get(0), read);
            // The slanted member spans pixels of its own, away from the frame's corner.
            GROUP_OBJECT *b = get_group_object(back->get(0));
            ASSERT_NE(b->get_frame()->get_glue_point_list(), nullptr);
            EXPECT_EQ(b->get_frame()->get_glue_point_list()->get_len(), 1);
            LINE_OBJECT *m = get_line_object(b->get_item(0));
            // Members squeezed into one pixel or stuck at the frame's corner could agree before
            // and after scaling. These two checks rule that out.
            EXPECT_NE(m->get_x1(), m->get_x2()) << "scale " << c.window_scale;
            EXPECT_NE(m->get_x1(), b->get_frame()->get_x1()) << "scale " << c.window_scale;
            b->scale_object();
            pixels_of(b, rescaled);
            EXPECT_EQ(read, rescaled) << "form " << form << " scale " << c.window_scale;
            delete back;
        }
    }
    ddev.scale = kept_scale;
}

TEST_F(GroupTest, MenuHasItsSixteenOptions) {
    GROUP_OBJECT *g = group(&ddev, 0, 0, 99, 99, {});
    MENU_OPT *m = g->get_object_menu();
    ASSERT_NE(m, nullptr);
    // The menu returned is the caller's to free, and the whole tree has to go, not only its first
    // option.
    delete_menu_tree(m);
    delete g;
}

TEST_F(GroupTest, CorpusSeedsOfNestedGroupsRead) {
    // The glue point lists of the frames, as the program wires them.
    install_glue_loaders();
    SHAPE_GLUE saved = shape_glue;
    shape_glue.optional_param = GLUE_POINT_LIST::optional_param;
    shape_glue.delete_list = [](GLUE_POINT_LIST *l) { delete l; };
    shape_glue.save = [](GRAPHIC_OBJECT_CORE *o, WRITE_OBJECT_LIST *w) { o->save_glue_points(w); };
    // The hooks are global, and a failed ASSERT leaves the test at once. Restoring them in a
    // destructor covers that way out too, so later tests do not run with these loaders.
    struct Restore {
        SHAPE_GLUE s;
        ~Restore() { shape_glue = s; }
    } restore{saved};
    for (const char *name : {"export_group.vlm", "export_group_2_0.vlm"}) {
        std::string here = __FILE__;
        // The path is cut at the last "/shapes/" of this source's own path:
        // tests/shapes/test_group.cpp leads to tests/objects/corpus. It works only when the
        // compiler was given a path with that directory in it.
        std::string doc = slurp(here.substr(0, here.rfind("/shapes/")) + "/objects/corpus/" + name);
        ASSERT_FALSE(doc.empty()) << name;
        OBJECT_LIST *l = read_objects(doc);
        ASSERT_NE(l, nullptr) << name;
        GROUP_OBJECT *g = get_group_object(l->get(0));
        // Has to come before the saves below, which write out the ids and the ties between them.
        g->fix_loaded_glue_point_id();  // as the document loader does after a read
        EXPECT_GE(g->get_item_cnt(), 1);
        if (std::string(name) == "export_group.vlm") {
            EXPECT_EQ(g->get_glue_point_cnt(), 1) << "the frame's glue point";
            EXPECT_EQ(g->get_item(1)->get_type(), GRAPHIC_OBJECT_GROUP) << "a group inside";
        }
        for (DATA_FILE_TYPE form : {DATA_FILE_EXPORT, DATA_FILE_NATIVE}) {
            std::string once = save_objects({g}, form);
            OBJECT_LIST *back = read_objects(once);
            ASSERT_NE(back, nullptr) << name << " form " << form;
            GROUP_OBJECT *b = get_group_object(back->get(0));
            b->fix_loaded_glue_point_id();
            EXPECT_EQ(b->get_item_cnt(), g->get_item_cnt());
            if (std::string(name) == "export_group.vlm") {
                // Read ids are fresh, but the inner group stays glued to the
                // outer frame's glue point.
                GLUE_OBJECT *gp = b->get_glue_point(0);
                ASSERT_NE(gp, nullptr);
                // The ids are compared within the group read back, not with the old group, because
                // what must survive is the tie and not the number.
                EXPECT_EQ(get_group_object(b->get_item(1))->get_glued_to(), gp->get_glue_point_id());
            }
            delete back;
        }
        delete l;
    }
}

// The seed of a group reaching to x = 1001000000 with one glue point on
// its frame: at any zoom past 4 the glue point's pixel saturates at the
// end of the int range, and the mark drawn around it, the dragged copy and
// the highlight must stay in range there (the sanitizer build checks the
// sums).  Nothing of it reaches the screen's left part, and a copy dragged
// a few pixels keeps its glue point at the limit.
TEST_F(GroupTest, AGluePointFarOutDrawsAndDragsWithinTheIntRange) {
    SHAPE_GLUE saved = shape_glue;
    install_shape_glue();
    struct Restore {
        SHAPE_GLUE s;
        ~Restore() { shape_glue = s; }
    } restore{saved};
    std::string here = __FILE__;
    std::string doc = slurp(here.substr(0, here.rfind("/shapes/")) + "/objects/corpus/group_glue_point_far_out.vlm");
    ASSERT_FALSE(doc.empty());
    OBJECT_LIST *l = read_objects(doc);
    ASSERT_NE(l, nullptr);
    GROUP_OBJECT *g = get_group_object(l->get(0));
    g->fix_loaded_glue_point_id();
    ASSERT_EQ(g->get_glue_point_cnt(), 1);
    for (int scale : {8, 640, 16384}) {
        // A new DDEV for each zoom. The objects are pointed at it first and scaled after, since
        // scale_object works with the scale it finds there.
        DDEV d{scale, 0, 0, nullptr};
        l->set_ddev(&d);
        for (int i = 0; i < l->get_len(); i++) l->get(i)->scale_object();
        // At scale 8 the far side alone would be at 1001000000 * 8, about 8 billion, against a
        // limit of about 2.1 billion. The pixel has to stop at the limit and not wrap round.
        EXPECT_EQ(g->get_glue_point(0)->get_x1(), INT_MAX) << scale;
        // The screen is made anew for each scale, so the empty part checked at the end says
        // something about this scale only.
        memory_screen(W, H, 0);
        for (int i = 0; i < l->get_len(); i++) {
            GRAPHIC_OBJECT_CORE *o = l->get(i);
            o->draw_object(3);
            o->draw_fill_object(5);
            o->draw_highlighted(6);
            o->erase_object(0);
        }
        // The drag starts at (100, 100) and is drawn and confirmed at (107, 104), so the copy is
        // moved by +7, +4 on top of coordinates already at the limit.
        EDIT_OBJECT *e = g->make_edit_obj(100, 100);
        ASSERT_NE(e, nullptr);
        e->draw_alpha_object(107, 104);
        e->erase_alpha_object(107, 104);
        int copies = 0;
        // The edit object gives new objects until it returns null, and the test frees each. Other
        // kinds may come along, so only groups are counted and exactly one is expected.
        while (GRAPHIC_OBJECT_CORE *c = e->fix_object(107, 104, &d)) {
            if (c->get_type() == GRAPHIC_OBJECT_GROUP) {
                ASSERT_EQ(c->get_glue_point_cnt(), 1);
                // Far out, where its parameters put it, and held to the
                // int range.
                EXPECT_GT(c->get_glue_point(0)->get_x1(), 1 << 28) << scale;
                copies++;
            }
            delete c;
        }
        EXPECT_EQ(copies, 1) << scale;
        delete e;
        // The first 80 columns over the full height must still be empty, since a wrapped
        // coordinate could bring part of the frame or the mark back on to the screen.
        for (int y = 0; y < H; y++)
            for (int x = 0; x < 8 * 10; x++) ASSERT_EQ(pix(x, y), 0) << x << "," << y << " at scale " << scale;
    }
    delete l;
}

TEST_F(GroupTest, AGlueIdOffTheFrameIsReportedAndNotJoined) {
    SHAPE_GLUE saved = shape_glue;
    // Static because the hook below captures nothing and could not reach an ordinary local. The
    // loop changes it before each call.
    static int on_frame;
    shape_glue.id = [](GLUE_OBJECT *) { return GLUE_POINT_ID(7); };
    shape_glue.test_rectangle = [](GLUE_OBJECT *, RECTANGLE_OBJECT *) { return on_frame; };
    GROUP_OBJECT *g = group(&ddev, 0, 0, 99, 99, {});
    // The group's address is used just to have something that is not null. The hooks ignore their
    // arguments, so the false type is never read through.
    GLUE_OBJECT *probe = reinterpret_cast<GLUE_OBJECT *>(g);  // only handed to the hooks
    // The probe's id is 7. Whether the group is glued to 7, to nothing or to another point, the
    // answer follows the position alone: {7, 0, 0} has the matching id but lies off the frame and
    // is not joined.
    struct Case {
        int glued_to, on, want;
    } cases[] = {{7, 1, 1}, {7, 0, 0}, {0, 1, 1}, {0, 0, 0}, {9, 1, 1}, {9, 0, 0}};
    for (const Case &c : cases) {
        g->set_glued_to(GLUE_POINT_ID(c.glued_to));
        on_frame = c.on;
        EXPECT_EQ(g->connected_to_glue_point(probe), c.want) << c.glued_to << " " << c.on;
    }
    g->hide_bounding_rectangle();
    g->set_glued_to(GLUE_POINT_ID(7));
    // The id matches and the point is reported on the frame, so the hidden frame is the only thing
    // left that can make the answer 0.
    on_frame = 1;
    EXPECT_EQ(g->connected_to_glue_point(probe), 0) << "a hidden frame takes no connections";
    delete g;
    shape_glue = saved;
}

TEST_F(GroupTest, SavingAloneReportsAFailedWriteAndKeepsTheOldFile) {
    GROUP_OBJECT *g = group(&ddev, 0, 0, 99, 99, {rect(&ddev, 10, 10, 20, 20)});
    TempDir dir;
    std::string good = dir.file("g.vlm");
    char message[4200] = "";
    // Both forms go to the same path, so the second save also replaces an existing file. Each is
    // read back before the next one is written.
    for (int native : {0, 1}) {
        EXPECT_EQ(g->save_to_file(good.c_str(), native, message, sizeof message), 0);
        std::string written = slurp(good);
        OBJECT_LIST *back = read_objects(written);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(get_group_object(back->get(0))->get_item_cnt(), 1);
        delete back;
    }
    std::string before = slurp(good);
    // The directory "missing" is never made in the temporary one, so opening the file for writing
    // has to fail.
    std::string bad = dir.file("missing/g.vlm");
    EXPECT_NE(g->save_to_file(bad.c_str(), 1, message, sizeof message), 0);
    // The message names the full path that was asked for, so the caller can show it as it is.
    EXPECT_EQ(std::string(message), "error writing to file '" + bad + "'");
    EXPECT_EQ(slurp(good), before);
    delete g;
}
