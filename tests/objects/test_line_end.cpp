// Line ends: the heads' pixels on the memory screen, their types and the
// "line_end" record.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <typeinfo>

#include "objects/line_end.h"
#include "objects/property.h"
#include "raster/circle.h"
#include "raster/test_screen_util.h"
#include "raster/polygon.h"
#include "record_util.h"

namespace {

using Pixels = std::set<std::pair<int, int>>;

// Runs fn on a new 120 by 120 screen and returns the pixels that are not 0. Each call starts from
// a fresh screen, so two results can be compared directly; fn must draw in a colour other than 0
// and inside the screen to be seen.
Pixels drawn(const std::function<void()> &fn) {
    memory_screen(120, 120);
    fn();
    return pixels_not(0);
}

struct HeadCase {
    const char *what;
    int type;
    int x1, y1, x2, y2;
    // the reference: a triangle (three corners) or a circle (centre, radius)
    bool triangle;
    // A circle uses the first three entries only; the rest are zero.
    int a[6];
};

TEST(LineEnd, HeadsFillTheirTriangleOrBall) {
    // The head's tip is the line's second point. For the 3-4-5 diagonal the direction is (0.6,
    // 0.8): 10 back from (40, 50) is (34, 42), and 3 to either side of that is (31.6, 43.8) and
    // (36.4, 40.2), which round to (32, 44) and (36, 40). A ball touches the tip from behind, so
    // radius 7 at x 50 puts its centre at 43.
    const HeadCase cases[] = {
        {"arrow 10x3 on a horizontal line", 2, 0, 100, 50, 100, true, {50, 100, 40, 103, 40, 97}},
        {"arrow 10x5 on a horizontal line", 3, 0, 100, 50, 100, true, {50, 100, 40, 105, 40, 95}},
        {"arrow pointing up", 2, 60, 90, 60, 20, true, {60, 20, 57, 30, 63, 30}},
        {"arrow on a 3-4-5 diagonal", 2, 10, 10, 40, 50, true, {40, 50, 32, 44, 36, 40}},
        {"ball 7 on a horizontal line", 4, 0, 100, 50, 100, false, {43, 100, 7}},
        {"ball 3 on a horizontal line", 5, 0, 100, 50, 100, false, {47, 100, 3}},
        {"ball 7 pointing left", 4, 100, 30, 20, 30, false, {27, 30, 7}},
        // direction products past 32 bits: the same head as a short line
        {"arrow from far away", 2, -2000000000, 100, 50, 100, true, {50, 100, 40, 103, 40, 97}},
        {"ball from far away", 4, INT_MIN, 100, 50, 100, false, {43, 100, 7}},
    };
    for (const HeadCase &c : cases) {
        std::unique_ptr<LINE_END_OBJECT> e(LINE_END_OBJECT::create(c.type));
        Pixels want = drawn([&] {
            if (c.triangle) {
                draw_fill_triangle(c.a[0], c.a[1], c.a[2], c.a[3], c.a[4], c.a[5], 9);
            } else {
                draw_solid_circle(c.a[0], c.a[1], c.a[2], 9);
            }
        });
        // An empty reference would match a head that draws nothing, and the comparisons below
        // would prove nothing.
        ASSERT_FALSE(want.empty()) << c.what;
        EXPECT_EQ(drawn([&] { e->draw_object(c.x1, c.y1, c.x2, c.y2, 9); }), want) << c.what;
        // The slope form with the same direction draws the same head.
        long long dx = (long long)c.x2 - c.x1, dy = (long long)c.y2 - c.y1;
        // The slope form takes ints. From -2000000000 to 50 is 2000000050 and still fits; from
        // INT_MIN it is 2147483698, past INT_MAX, so that case is tried by end points only. dy is
        // small in every case and needs no check.
        if (dx >= INT_MIN && dx <= INT_MAX) {
            EXPECT_EQ(drawn([&] { e->draw_object_slope(c.x2, c.y2, (int)dx, (int)dy, 9); }), want) << c.what;
        }
        // Erasing paints the same pixels in colour 0.
        memory_screen(120, 120, 5);
        // The screen was filled with 5 because painting 0 on a screen of 0 would leave no trace.
        e->erase_object(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(pixels_not(5), want) << c.what;
        // Being different from 5 is not enough: the erased pixels must be exactly 0.
        for (auto &p : want) EXPECT_EQ(pix(p.first, p.second), 0);
    }
}

// A line whose two points coincide has no direction to turn a head to, so even the arrows and
// balls must leave the screen empty.
TEST(LineEnd, ZeroDirectionAndPlainEndsDrawNothing) {
    for (int type : {0, 1, 2, 3, 4, 5, 7}) {
        std::unique_ptr<LINE_END_OBJECT> e(LINE_END_OBJECT::create(type));
        EXPECT_TRUE(drawn([&] { e->draw_object(30, 30, 30, 30, 9); }).empty()) << type;
        EXPECT_TRUE(drawn([&] { e->draw_object_slope(30, 30, 0, 0, 9); }).empty()) << type;
        // Types 0, 1 and 7 have no head, so they draw nothing for a real direction either; 2 to 5
        // would draw here and are left out.
        if (type < 2 || type > 5) {
            EXPECT_TRUE(drawn([&] { e->draw_object(0, 30, 60, 30, 9); }).empty()) << type;
        }
    }
}

TEST(LineEnd, TypesSizesAndClones) {
    // -1 stands for no end at all: create() answers null for it, and the static
    // get_line_end_type() turns null back into -1.
    EXPECT_EQ(LINE_END_OBJECT::create(-1), nullptr);
    EXPECT_EQ(LINE_END_OBJECT::get_line_end_type(nullptr), -1);
    LINE_END_OBJECT own;
    EXPECT_EQ(own.get_line_end_type(), 0);
    // 7 and 1000 name no head, yet the number has to survive creation and cloning unchanged.
    for (int type : {0, 1, 2, 3, 4, 5, 7, 1000}) {
        std::unique_ptr<LINE_END_OBJECT> e(LINE_END_OBJECT::create(type));
        std::unique_ptr<LINE_END_OBJECT> c(e->clone_object());
        EXPECT_EQ(e->get_line_end_type(), type);
        EXPECT_EQ(c->get_line_end_type(), type);
        // typeid of the dereferenced pointer gives the dynamic class, so a clone cut down to the
        // base class would fail.
        EXPECT_EQ(typeid(*c), typeid(*e));
    }
    std::unique_ptr<LINE_END_OBJECT> a(LINE_END_OBJECT::create(3)), b(LINE_END_OBJECT::create(5));
    // create() returns the base class, which hides the sizes; the cast gives null if another class
    // was chosen, and the assertion stops before it is used.
    auto *arrow = dynamic_cast<LINE_END_OBJECT_ARROW *>(a.get());
    auto *ball = dynamic_cast<LINE_END_OBJECT_BALL *>(b.get());
    ASSERT_TRUE(arrow && ball);
    EXPECT_EQ(arrow->get_length(), 10);
    EXPECT_EQ(arrow->get_half_width(), 5);
    EXPECT_EQ(ball->get_radius(), 3);
}

// Ends asked for in turn, more kinds than are remembered as found last,
// each in a few orders, always give the one shared end of their class,
// type and size.
TEST(LineEnd, EndsAskedForInAnyOrderFindTheirOwnSharedEnd) {
    // thin has the numbers of narrow swapped, so a lookup that confuses length with half width
    // finds the wrong end.
    LINE_END_OBJECT_ARROW narrow(10, 3), wide(10, 5), longer(12, 3), thin(3, 10);
    LINE_END_OBJECT_BALL ball(7), small(3);
    std::unique_ptr<LINE_END_OBJECT> plain(LINE_END_OBJECT::create(0)), arrow2(LINE_END_OBJECT::create(2)),
        ball5(LINE_END_OBJECT::create(5)), odd(LINE_END_OBJECT::create(9));
    // The order matters below: plain is entry 6 and arrow2 entry 7.
    LINE_END_OBJECT *ends[] = {&narrow, &wide, &longer, &thin, &ball, &small,
                               plain.get(), arrow2.get(), ball5.get(), odd.get()};
    const int n = sizeof ends / sizeof ends[0];
    LINE_END_OBJECT *first[n];
    for (int i = 0; i < n; i++) first[i] = LINE_END_OBJECT::shared(ends[i]);
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) {
            // Some pairs differ in one respect only: arrow2 is as large as narrow and ball5 as
            // small, but they have types 2 and 5 where the directly made ends have 0.
            if (i != j) {
                EXPECT_NE(first[i], first[j]) << i << " and " << j;
            }
        }
    // None of the steps shares a factor with 10, so each walk reaches all ten ends and goes round
    // three times. Step 3 visits 0, 3, 6, 9, 2, 5, 8, 1, 4, 7 and starts again.
    for (int step : {1, 3, 7, 9}) {
        for (int k = 0, i = 0; k < 3 * n; k++, i = (i + step) % n) {
            LINE_END_OBJECT *s = LINE_END_OBJECT::shared(ends[i]);
            ASSERT_EQ(s, first[i]) << "end " << i << " in steps of " << step;
            int a, b, c, d;
            s->head_size(a, b);
            ends[i]->head_size(c, d);
            EXPECT_TRUE(a == c && b == d && typeid(*s) == typeid(*ends[i])) << i;
        }
        // Asking by number and asking with a fresh end of that type must lead to the same shared
        // end.
        for (int type : {0, 2, 5, 9}) {
            LINE_END_OBJECT *s = LINE_END_OBJECT::shared(type);
            std::unique_ptr<LINE_END_OBJECT> fresh(LINE_END_OBJECT::create(type));
            EXPECT_EQ(s, LINE_END_OBJECT::shared(fresh.get())) << type;
        }
    }
    EXPECT_EQ(LINE_END_OBJECT::shared(0), first[6]);
    EXPECT_EQ(LINE_END_OBJECT::shared(2), first[7]);
}

// One shared end per class, type and size; a pair of shared ends copies
// as pointers but changes as its own.
TEST(LineEnd, SharedEndsMatchClassTypeAndSize) {
    EXPECT_EQ(LINE_END_OBJECT::shared(-1), nullptr);
    EXPECT_EQ(LINE_END_OBJECT::shared(nullptr), nullptr);
    const int types[] = {0, 1, 2, 3, 4, 5, 7, 1000};
    for (int type : types) {
        LINE_END_OBJECT *s = LINE_END_OBJECT::shared(type);
        std::unique_ptr<LINE_END_OBJECT> fresh(LINE_END_OBJECT::create(type));
        ASSERT_NE(s, nullptr) << type;
        EXPECT_EQ(s->get_line_end_type(), type);
        EXPECT_EQ(typeid(*s), typeid(*fresh)) << type;
        EXPECT_EQ(LINE_END_OBJECT::shared(fresh.get()), s) << type;
        // The shared end cannot be the one passed in, because fresh is deleted at the end of this
        // pass while s stays in use.
        EXPECT_NE(s, fresh.get());
        // Types that draw alike, such as 0, 1 and 7, still have separate shared ends, or the type
        // number would be lost.
        for (int other : types) {
            if (other != type) {
                EXPECT_NE(LINE_END_OBJECT::shared(other), s) << type << " and " << other;
            }
        }
    }
    // Same type, other class or size: an arrow or ball made directly has
    // type 0 like the plain end, and two arrows differ only in width.
    LINE_END_OBJECT_ARROW narrow(10, 3), wide(10, 5), longer(12, 3);
    LINE_END_OBJECT_BALL ball(7);
    LINE_END_OBJECT *plain = LINE_END_OBJECT::shared(0);
    LINE_END_OBJECT *n = LINE_END_OBJECT::shared(&narrow), *w = LINE_END_OBJECT::shared(&wide);
    LINE_END_OBJECT *l = LINE_END_OBJECT::shared(&longer), *b = LINE_END_OBJECT::shared(&ball);
    for (LINE_END_OBJECT *e : {n, w, l, b}) EXPECT_NE(e, plain);
    EXPECT_NE(n, w);
    EXPECT_NE(n, l);
    EXPECT_EQ(dynamic_cast<LINE_END_OBJECT_ARROW *>(w)->get_half_width(), 5);
    EXPECT_EQ(dynamic_cast<LINE_END_OBJECT_ARROW *>(l)->get_length(), 12);
    EXPECT_EQ(dynamic_cast<LINE_END_OBJECT_BALL *>(b)->get_radius(), 7);
    EXPECT_EQ(LINE_END_OBJECT::shared(&narrow), n);

    // Pairs take fresh ends (the sanitizer build sees them go) and keep
    // their own after copies.
    LINE_END_PROPERTY a(LINE_END_OBJECT::create(2), LINE_END_OBJECT::create(4));
    // Both ways of copying are tried: c through the constructor, d by copy() onto an empty pair.
    LINE_END_PROPERTY c(&a), d;
    d.copy(&a);
    EXPECT_TRUE(c.has_drawn_ends());
    // Changing c and d must replace their pointers, not alter the shared end, as a still points to
    // the same ones.
    c.set_line_start(5);
    d.set_line_end(0);
    d.set_line_start(-1);
    EXPECT_EQ(a.get_line_start()->get_line_end_type(), 2);
    EXPECT_EQ(a.get_line_end()->get_line_end_type(), 4);
    EXPECT_EQ(c.get_line_start()->get_line_end_type(), 5);
    EXPECT_EQ(d.get_line_start(), nullptr);
    // d now has no start and a plain end of type 0, and neither of these counts as drawn.
    EXPECT_FALSE(d.has_drawn_ends());
    EXPECT_TRUE(a.has_drawn_ends());
}

// The pairs fit adding a half and dropping the fraction: 2.5 becomes 3.0 and gives 3, -2.7 becomes
// -2.2 and gives -2. Values outside int stop at its limits and NaN gives 0, since the plain C++
// conversion is undefined for them.
TEST(LineEnd, FloatToPixelRoundsAndSaturates) {
    const struct {
        double v;
        int want;
    } cases[] = {{2.4, 2},       {2.5, 3},          {-2.7, -2},       {-0.4, 0},        {1e20, INT_MAX},
                 {-1e20, INT_MIN}, {(double)INT_MAX + 10, INT_MAX}, {NAN, 0},         {INFINITY, INT_MAX},
                 {-INFINITY, INT_MIN}};
    for (auto &c : cases) EXPECT_EQ(float_to_pixel(c.v), c.want) << c.v;
}

TEST(LineEndRecord, WritesTheTypeAndReadsItBack) {
    // The loaders must be in place before a record is read back.
    install_property_loaders();
    for (int type : {0, 1, 2, 3, 4, 5, 7}) {
        std::unique_ptr<LINE_END_OBJECT> e(LINE_END_OBJECT::create(type));
        EXPECT_EQ(record_util::export_text([&](WRITE_OBJECT_LIST *w) { e->save(w); }),
                  "\n[line_end " + std::to_string(type) + " ]");
        for (DATA_FILE_TYPE form : {DATA_FILE_EXPORT, DATA_FILE_NATIVE}) {
            std::unique_ptr<LINE_END_OBJECT> back(static_cast<LINE_END_OBJECT *>(
                record_util::round_trip(form, [&](WRITE_OBJECT_LIST *w) { e->save(w); })));
            ASSERT_NE(back, nullptr) << type;
            EXPECT_EQ(back->get_line_end_type(), type);
            // The record holds just the number, so the class has to be rebuilt from it.
            EXPECT_EQ(typeid(*back), typeid(*e));
        }
    }
}

// create(-1) answers null, but a reader's null means a failed read, so the record for no end
// yields a plain end of type 0 instead. ok starts false to show that the read sets it.
TEST(LineEndRecord, NoEndReadsAsAPlainEnd) {
    install_property_loaders();
    bool ok = false;
    std::unique_ptr<LINE_END_OBJECT> e(static_cast<LINE_END_OBJECT *>(record_util::read_record("[line_end -1 ]", &ok)));
    EXPECT_TRUE(ok);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->get_line_end_type(), 0);
}

TEST(LineEndRecord, BadRecordsFailTheRead) {
    install_property_loaders();
    // In turn: no parameter, a word for the number, one parameter too many, a number past int, and
    // a record where a number belongs. 4294967295 cut to 32 bits would be -1 and pass as a plain
    // end, so it must be refused before it is narrowed.
    for (const char *rec : {"[line_end ]", "[line_end x ]", "[line_end 1 2 ]", 
                            "[line_end 4294967295 ]", "[line_end [line_end 1 ]]"}) {
        // Starts true, so only a reported failure makes the check below pass.
        bool ok = true;
        void *v = record_util::read_record(rec, &ok);
        EXPECT_FALSE(ok) << rec;
        EXPECT_EQ(v, nullptr) << rec;
    }
}

}  // namespace
