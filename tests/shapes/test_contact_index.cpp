// The neighbour search of a press through the grid of contact boxes: it
// must build exactly the edit objects, in the same order, as asking every
// object of the window, for every kind, at the exact reach of each contact
// test, and one pixel less must be seen to lose contacts.
#include <algorithm>
#include <cctype>
#include <functional>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "objects/edit_object.h"
#include "shapes/arc.h"
#include "shapes/circle.h"
#include "shapes/contact_index.h"
#include "shapes/curve.h"
#include "shapes/elipse.h"
#include "shapes/group.h"
#include "shapes/polygon.h"
#include "shapes/textbox.h"
#include "shapes_vchar_support.h"

namespace {

// A whole number from lo to hi, as a coordinate.
float between(std::mt19937 &rng, int lo, int hi) { return (float)(lo + (int)(rng() % (unsigned)(hi - lo + 1))); }

struct PRESS {
    int object;
    int x, y;
};

class ContactSearch : public VcharTest {
  protected:
    void SetUp() override {
        VcharTest::SetUp();
        win.install();
        d.scale = 1;
        shape_hooks.show_invalid_connections = &flag_j;
        contact_search_tuning = CONTACT_SEARCH_TUNING();
    }
    void TearDown() override {
        contact_search_tuning = CONTACT_SEARCH_TUNING();
        VcharTest::TearDown();
    }
  public:
    // Presses on the given point and, for the kinds grabbed by a side or a
    // corner, on their box's corner and middle too.
    template <class T> T *add(T *o, int px, int py) {
        o->scale_object();
        o->set_id((int)win.objects.size());
        presses.push_back(PRESS{(int)win.objects.size(), px, py});
        CONTACT_BOX b;
        if (contact_box(o, &b) == CONTACT_BOUNDED) {
            presses.push_back(PRESS{(int)win.objects.size(), (int)b.x1 + 2, (int)b.y1 + 2});
            presses.push_back(PRESS{(int)win.objects.size(), (int)((b.x1 + b.x2) / 2), (int)((b.y1 + b.y2) / 2)});
        }
        win.objects.push_back(o);
        return o;
    }
    void line(float x1, float y1, float x2, float y2) {
        LINE_PROPERTY p;
        style(p, 5, 1);
        add(new LINE_OBJECT(LINE_OBJECT::LINE_OBJECT_GUARD, &d, x1, y1, x2, y2, &p, nullptr), (int)((x1 + x2) / 2),
            (int)((y1 + y2) / 2));
    }
    void rectangle(float x1, float y1, float x2, float y2) {
        RECTANGLE_PROPERTY p;
        style(p, 5, 1);
        add(new RECTANGLE_OBJECT(RECTANGLE_OBJECT::RECTANGLE_OBJECT_GUARD, &d, x1, y1, x2, y2, &p, nullptr),
            (int)((x1 + x2) / 2), (int)y1);
    }
    void circle(float x, float y, float r) {
        CIRCLE_PROPERTY p;
        style(p, 5, 1);
        add(new CIRCLE_OBJECT(CIRCLE_OBJECT::CIRCLE_OBJECT_GUARD, &d, x, y, r, &p, nullptr), (int)(x + r), (int)y);
    }
    void elipse(float x1, float y1, float x2, float y2) {
        ELIPSE_PROPERTY p;
        style(p, 5, 1);
        add(new ELIPSE_OBJECT(ELIPSE_OBJECT::ELIPSE_OBJECT_GUARD, &d, x1, y1, x2, y2, &p, nullptr), (int)x2,
            (int)y1);
    }
    void arc(float xs, float ys, float xe, float ye, float angle) {
        ARC_PROPERTY p;
        style(p, 5, 1);
        add(new ARC_OBJECT(ARC_OBJECT::ARC_OBJECT_GUARD, &d, xs, ys, xe, ye, angle, &p, nullptr), (int)xs, (int)ys);
    }
    void curve(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3) {
        CURVE_PROPERTY p;
        style(p, 5, 1);
        add(new CURVE_OBJECT(CURVE_OBJECT::CURVE_OBJECT_GUARD, &d, x0, y0, x1, y1, x2, y2, x3, y3, &p, nullptr),
            (int)x0, (int)y0);
    }
    void textbox(float x1, float y1, float x2, float y2) {
        TEXTBOX_PROPERTY p;
        style(p, 5, 1);
        add(new TEXTBOX_OBJECT("Textbox Object Valiation", &d, 2, "t", x1, y1, x2, y2, &p, nullptr),
            (int)((x1 + x2) / 2), (int)y1);
    }
    void group(int x1, int y1, int x2, int y2, int thickness) {
        GROUP_OBJECT *g = new GROUP_OBJECT(GROUP_OBJECT::GROUP_OBJECT_GUARD, &d, x1, y1, x2, y2, new OBJECT_LIST(), -1);
        if (PROPERTY *p = g->get_frame()->get_property()) p->set_line_thickness(thickness);
        g->set_id((int)win.objects.size());
        presses.push_back(PRESS{(int)win.objects.size(), (x1 + x2) / 2, y1});
        win.objects.push_back(g);
        presses.push_back(PRESS{(int)win.objects.size() - 1, x1, y1});
        presses.push_back(PRESS{(int)win.objects.size() - 1, (x1 + x2) / 2, (y1 + y2) / 2});
    }
    void polygon(int cx, int cy, int r) {
        POLYGON_PROPERTY p;
        style(p, 5, 1);
        POLYGON_OBJECT *o =
            new POLYGON_OBJECT(POLYGON_OBJECT::POLYGON_OBJECT_GUARD, &d, 5, cx, cy, cx + r, cy, 0, -1, &p, 1, 0);
        o->reregister_object();
        o->set_id((int)win.objects.size());
        presses.push_back(PRESS{(int)win.objects.size(), cx + r, cy});
        win.objects.push_back(o);
    }

    // What a press builds, depth first: each edit object's id and type.
    static void describe(EDIT_OBJECT_LIST *l, std::string *out) {
        for (int i = 0; l && i < l->get_len(); i++) {
            EDIT_OBJECT *e = l->get(i);
            if (!e) {
                *out += "- ";
                continue;
            }
            *out += std::to_string(e->get_id()) + ":" + std::to_string(e->get_edit_object_type()) + "(";
            describe(e->get_edit_object_list(), out);
            *out += ") ";
        }
    }
    std::string chain(const PRESS &p, bool ask_all) {
        GRAPHIC_OBJECT_CORE *o = win.objects[(size_t)p.object];
        if (!o) return "";
        contact_search_tuning.ask_all = ask_all;
        for (GRAPHIC_OBJECT_CORE *w : win.objects)
            if (w) w->not_used();
        EDIT_OBJECT_LIST list(nullptr);
        EDIT_OBJECT_CONTEXT ctx(win.as_gph(), &list);
        o->build_object_list(&ctx, p.x, p.y);
        contact_search_tuning.ask_all = false;
        std::string s;
        describe(&list, &s);
        return s;
    }
    // Every press of the drawing, through the grid and by asking everyone;
    // the number of presses that differ.
    int differences(const std::string &what, bool report = true) {
        int n = 0;
        for (const PRESS &p : presses) {
            std::string plain = chain(p, true), grid = chain(p, false);
            if (plain != grid) {
                n++;
                if (report)
                    ADD_FAILURE() << what << ": press on object " << p.object << " at (" << p.x << ", " << p.y
                                  << ")\n  everyone: " << plain << "\n  grid:     " << grid;
            }
            longest = std::max(longest, (int)std::count(plain.begin(), plain.end(), '('));
            // The kinds that joined another object's drag.
            for (size_t at = 0; (at = plain.find(':', at)) != std::string::npos; at++) {
                size_t from = at;
                while (from > 0 && isdigit((unsigned char)plain[from - 1])) from--;
                int id = std::stoi(plain.substr(from, at - from));
                if (id != p.object && id >= 0 && id < (int)win.objects.size() && win.objects[(size_t)id])
                    joined_kinds.insert(win.objects[(size_t)id]->get_type());
            }
        }
        return n;
    }
    // Presses over the whole box of every object, every other pixel, so
    // that each way of grabbing it is tried.
    void press_all_over() {
        for (size_t i = 0; i < win.objects.size(); i++) {
            CONTACT_BOX b;
            if (!win.objects[i] || contact_box(win.objects[i], &b) != CONTACT_BOUNDED) continue;
            for (int64_t y = b.y1; y <= b.y2; y += 2)
                for (int64_t x = b.x1; x <= b.x2; x += 2) presses.push_back(PRESS{(int)i, (int)x, (int)y});
        }
    }
    void clear() {
        for (GRAPHIC_OBJECT_CORE *o : win.objects) delete o;
        win.objects.clear();
        presses.clear();
    }

    FakeWindow win;
    DDEV d;
    int flag_j = 0;
    std::vector<PRESS> presses;
    int longest = 0;
    std::set<int> joined_kinds;
};

// Pairs that touch exactly at the reach of one kind's test: an arc's start
// (its box has no margin there) at the farthest point that the kind's
// has_point takes. The grid must find each; narrowing that kind's boxes by
// one pixel must lose it, so every margin is shown to be needed.
TEST_F(ContactSearch, EachKindIsFoundAtTheExactReachOfItsTest) {
    struct CASE {
        const char *what;
        GRAPHIC_OBJECT_TYPE kind;
        std::function<void(ContactSearch *)> build;
    };
    const float quarter = 1.5707964f;
    const CASE cases[] = {
        {"2 right of a line's end", GRAPHIC_OBJECT_LINE,
         [&](ContactSearch *t) { t->line(10, 10, 40, 10); t->arc(42, 10, 62, 30, quarter); }},
        {"2 right of a rectangle's side", GRAPHIC_OBJECT_RECTANGLE,
         [&](ContactSearch *t) { t->rectangle(10, 10, 40, 30); t->arc(42, 20, 62, 40, quarter); }},
        {"2 outside a circle", GRAPHIC_OBJECT_CIRCLE,
         [&](ContactSearch *t) { t->circle(50, 50, 20); t->arc(72, 50, 92, 70, quarter); }},
        {"2 right of an elipse's side", GRAPHIC_OBJECT_ELIPSE,
         [&](ContactSearch *t) {
             t->elipse(40, 40, 70, 55);
             ELIPSE_OBJECT *e = get_elipse_object(t->win.objects.back());
             float x = (float)(e->get_x1() + e->get_x_radius() + 2), y = (float)e->get_y1();
             t->arc(x, y, x + 20, y + 20, quarter);
         }},
        {"2 right of a curve's end", GRAPHIC_OBJECT_CURVE,
         [&](ContactSearch *t) { t->curve(10, 20, 20, 0, 30, 40, 40, 20); t->arc(42, 20, 62, 40, quarter); }},
        {"on another arc's end", GRAPHIC_OBJECT_ARC,
         [&](ContactSearch *t) { t->arc(20, 20, 40, 40, quarter); t->arc(40, 40, 60, 60, quarter); }},
        {"2 right of a text box's frame", GRAPHIC_OBJECT_TEXTBOX,
         [&](ContactSearch *t) { t->textbox(10, 10, 60, 30); t->arc(62, 20, 82, 40, quarter); }},
        {"2 right of a drawn group frame", GRAPHIC_OBJECT_GROUP,
         [&](ContactSearch *t) { t->group(10, 10, 60, 40, 1); t->arc(62, 20, 82, 40, quarter); }},
    };
    for (const CASE &c : cases) {
        clear();
        c.build(this);
        press_all_over();
        EXPECT_EQ(differences(c.what), 0);
        int joined = 0;
        for (const PRESS &p : presses) {
            std::string s = chain(p, false);
            joined = std::max(joined, (int)std::count(s.begin(), s.end(), '('));
        }
        EXPECT_GE(joined, 2) << c.what << ": the pair takes part in one drag";
        contact_search_tuning.slack = -1;
        contact_search_tuning.slack_kind = c.kind;
        EXPECT_GT(differences(c.what, false), 0) << c.what << ": a box one pixel too small is caught";
        contact_search_tuning = CONTACT_SEARCH_TUNING();
    }
    clear();
}

// Boxes that share one column (row) only, wherever the cells happen to
// fall: a circle and an arc starting 2 outside it (drawn in by either's
// drag), moved across a whole cell of every level, along x and along y,
// the circle being the widest box of its level; pressed all over, so that
// the search runs from either side.  Lone circles of the same size fill
// the level's cells, either far apart (cells kept by position) or in a
// block beside the pair (cells in a grid over them).
TEST_F(ContactSearch, BoxesMeetingAtTheirEdgeAreFoundWhereverTheCellsFall) {
    const float quarter = 1.5707964f;
    int compared = 0;
    for (bool far_apart : {true, false})
        for (int r : {6, 13, 29, 60})
            for (int shift = 0; shift < 64; shift++) {
                const float o = (float)shift, rf = (float)r;
                clear();
                circle(10 + o + rf, 40, rf);
                arc(12 + o + 2 * rf, 40, 32 + o + 2 * rf, 60, quarter);
                circle(300, 10 + o + rf, rf);
                arc(300, 12 + o + 2 * rf, 320, 32 + o + 2 * rf, quarter);
                presses.clear();
                press_all_over();
                // Alone: their level holds many cells, so that the search
                // looks into the cells the query reaches, not all.
                for (int k = 0; k < 40; k++) {
                    if (far_apart) circle((float)(1000 + k * 300), (float)(1000 + (k % 7) * 300), rf);
                    else circle((float)(400 + r + (k % 8) * (2 * r + 12)), (float)(r + (k / 8) * (2 * r + 12)), rf);
                }
                presses.resize(presses.size() - 40 * 3);
                std::string what = std::string(far_apart ? "far apart" : "in a block") + ", radius " +
                                   std::to_string(r) + ", shifted " + std::to_string(shift);
                EXPECT_EQ(differences(what), 0);
                compared++;
            }
    EXPECT_EQ(compared, 2 * 4 * 64);
    EXPECT_GE(longest, 2) << "the arcs and circles follow each other";
    clear();
}

// Dense generated drawings of every kind, on a coarse lattice so that ends
// meet often, with zero-size objects and objects partly outside the
// picture; then again after objects moved, grew and went.
TEST_F(ContactSearch, GridBuildsTheSameChainsAsAskingEveryObject) {
    int total_longest = 0;
    for (unsigned seed = 1; seed <= 3; seed++) {
        clear();
        std::mt19937 rng(seed);
        auto at = [&](int lo, int hi) { return (float)(lo + (int)(rng() % (unsigned)(hi - lo + 1)) * 2); };
        // Positions over 240 x 200 pixels, a few beyond the picture's top left.
        auto px = [&]() { return at(-5, 120); };
        auto py = [&]() { return at(-5, 100); };
        auto place = [&]() {
            switch (rng() % 10) {
            case 0: { float x = px(), y = py(); line(x, y, x + at(-6, 6), y + at(-6, 6)); break; }
            case 1: { float x = px(), y = py(); rectangle(x, y, x + at(0, 10), y + at(0, 8)); break; }
            case 2: circle(px(), py(), at(0, 8)); break;
            case 3: { float x = px(), y = py(); elipse(x, y, x + at(1, 8), y + at(1, 6)); break; }
            case 4: { float x = px(), y = py(); arc(x, y, x + at(1, 8), y + at(1, 8), 1.5707964f); break; }
            case 5: {
                float x = px(), y = py();
                curve(x, y, x + at(-8, 8), y + at(-8, 8), x + at(-8, 8), y + at(-8, 8), x + at(-8, 8), y + at(-8, 8));
                break;
            }
            case 6: { float x = px(), y = py(); textbox(x, y, x + at(2, 12), y + at(2, 8)); break; }
            case 7: { int x = (int)px(), y = (int)py(); group(x, y, x + (int)at(1, 10), y + (int)at(1, 8), (int)(rng() % 2)); break; }
            case 8: polygon((int)px(), (int)py(), (int)at(1, 6)); break;
            default: { float x = px(), y = py(); line(x, y, x + at(-20, 20), y + at(-20, 20)); break; }  // longer lines
            }
        };
        for (int i = 0; i < 500; i++) place();
        line(30, 30, 30, 30);          // a zero-length line
        circle(70, 70, 0);              // a circle of radius 0
        rectangle(-40, -30, 20, 20);    // partly outside the picture
        line(-50, 200, 300, -40);       // far over every edge
        rectangle(0, 0, 240, 200);      // over much of the grid, with ends on it
        circle(120, 100, 90);
        rectangle(-5000, 10, 5000, 90);  // far wider than the picture
        EXPECT_EQ(differences("seed " + std::to_string(seed)), 0);

        // Moves, resizes and deletes: the next press sees the new drawing.
        for (int k = 0; k < 100; k++) {
            size_t i = rng() % win.objects.size();
            delete win.objects[i];
            win.objects[i] = nullptr;
            if (k % 2) {
                size_t before = win.objects.size(), pressed = presses.size();
                place();  // the replacement, at the end of the list
                win.objects[i] = win.objects.back();
                win.objects[i]->reset_id();
                win.objects[i]->set_id((OBJ_ID)i);
                win.objects.pop_back();
                for (size_t k2 = pressed; k2 < presses.size(); k2++) presses[k2].object = (int)i;
                ASSERT_EQ(win.objects.size(), before);
            }
        }
        EXPECT_EQ(differences("seed " + std::to_string(seed) + " after changes"), 0);
        total_longest = std::max(total_longest, longest);
    }
    EXPECT_GE(total_longest, 8) << "the drawings hold chains, not only lone objects";
    for (int kind : {GRAPHIC_OBJECT_LINE, GRAPHIC_OBJECT_CIRCLE, GRAPHIC_OBJECT_ELIPSE, GRAPHIC_OBJECT_CURVE,
                     GRAPHIC_OBJECT_RECTANGLE, GRAPHIC_OBJECT_GROUP, GRAPHIC_OBJECT_TEXTBOX, GRAPHIC_OBJECT_ARC})
        EXPECT_TRUE(joined_kinds.count(kind)) << "kind " << kind << " follows a neighbour in some drag";
    clear();
}

// Lines meeting at a few hubs, spread through a list of thousands of lone
// circles: each press finds many neighbours far apart in the list, and
// they must join in list order all the same.
TEST_F(ContactSearch, NeighboursFarApartInALongListJoinInListOrder) {
    const int n = 9000;
    const int hubs[][2] = {{40, 40}, {200, 60}, {120, 180}};
    for (int i = 0; i < n; i++) {
        if (i % 331 == 7) {
            // Its hub and a spoke of its own, going round.
            int h = (i / 331) % 3, k = i / 331;
            float x = (float)hubs[h][0], y = (float)hubs[h][1];
            line(x, y, x + (float)(k % 5 - 2) * 9, y + (float)(k % 3 + 1) * 7);
        } else {
            circle((float)(1000 + i % 100 * 20), (float)(1000 + i / 100 * 20), 3);
        }
    }
    std::vector<PRESS> spokes;
    for (const PRESS &p : presses)
        if (p.object % 331 == 7) spokes.push_back(p);
    presses = spokes;
    EXPECT_EQ(differences("hubs"), 0);
    EXPECT_GE(longest, 9) << "a press gathers a whole hub";
    clear();
}

// The index serves one search; a list that grew since is not searched
// with the old index.
TEST_F(ContactSearch, AnIndexIsNotReusedForAListOfAnotherLength) {
    circle(30, 30, 10);
    EDIT_OBJECT_LIST list(nullptr);
    EDIT_OBJECT_CONTEXT ctx(win.as_gph(), &list);
    win.not_used();
    win.objects[0]->build_object_list(&ctx, 40, 30);
    ASSERT_EQ(list.get_len(), 1);
    circle(52, 30, 10);  // touches the first from outside
    win.not_used();
    EDIT_OBJECT_LIST again(nullptr);
    EDIT_OBJECT_CONTEXT later(win.as_gph(), &again);
    later.get_search_cache() = ctx.get_search_cache();  // the index of the first search
    ASSERT_NE(later.get_search_cache(), nullptr);
    win.objects[0]->build_object_list(&later, 40, 30);
    std::string s;
    describe(&again, &s);
    EXPECT_NE(s.find("1:"), std::string::npos) << "the new circle follows: " << s;
    clear();
}

// A press on one end of a very long chain: every object joins, in chain
// order, each drawn in by the search from the one before it, one level
// deeper. The search must not run out of stack however long the chain
// is; the tree is walked here without recursion for the same reason.
TEST_F(ContactSearch, APressOnAVeryLongChainBuildsItWhole) {
    const int n = 100000;  // more than twice what an 8 MB stack held
    // Short lines end to end, in rows of 1,000 that turn back at the end,
    // so the drawing stays within a few thousand pixels.
    for (int i = 0; i < n; i++) {
        int row = i / 1000, at = i % 1000;
        float y = (float)(row * 10);
        if (row % 2 == 0) {
            if (at == 999) line((float)(at * 4), y, (float)(at * 4), y + 10);
            else line((float)(at * 4), y, (float)(at * 4 + 4), y);
        } else {
            if (at == 999) line(0, y, 0, y + 10);
            else line((float)(3996 - at * 4), y, (float)(3992 - at * 4), y);
        }
    }
    // Each line moves whole with the end that it touches.
    for (GRAPHIC_OBJECT_CORE *w : win.objects) {
        w->make_connected(1);
        w->not_used();
    }
    EDIT_OBJECT_LIST list(nullptr);
    {
        EDIT_OBJECT_CONTEXT ctx(win.as_gph(), &list);
        win.objects[0]->build_object_list(&ctx, 2, 0);
    }
    // Depth first: the ids met, in order.
    std::vector<int> ids;
    std::vector<std::pair<EDIT_OBJECT_LIST *, int>> path{{&list, 0}};
    while (!path.empty()) {
        EDIT_OBJECT_LIST *l = path.back().first;
        int i = path.back().second++;
        if (!l || i >= l->get_len()) {
            path.pop_back();
            continue;
        }
        if (EDIT_OBJECT *e = l->get(i)) {
            ids.push_back(e->get_id());
            path.push_back({e->get_edit_object_list(), 0});
        }
    }
    ASSERT_EQ((int)ids.size(), n);
    for (int i = 0; i < n; i++)
        if (ids[(size_t)i] != i) {
            ADD_FAILURE() << "edit object " << i << " is for object " << ids[(size_t)i];
            break;
        }
    clear();
}

// Where the search moves to its own stack changes nothing: the same edit
// objects in the same order, whether it moves at the first level, at a
// few, at hundreds or never, on branching chains and dense drawings.
TEST_F(ContactSearch, TheSearchBuildsTheSameChainsOnItsOwnStack) {
    struct DRAWING {
        const char *what;
        bool all_connected;
        std::function<void(ContactSearch *)> draw;
    };
    const DRAWING drawings[] = {
        {"a chain of 300 with a stub at every third joint", true,
         [](ContactSearch *t) {
             for (int i = 0; i < 300; i++) {
                 t->line((float)(i * 6), 0, (float)(i * 6 + 6), 0);
                 if (i % 3 == 0) t->line((float)(i * 6), 0, (float)(i * 6), 5);
             }
         }},
        {"a dense drawing of lines, circles and rectangles", false,
         [](ContactSearch *t) {
             std::mt19937 rng(37);
             auto at = [&](int lo, int hi) { return between(rng, lo, hi); };
             for (int i = 0; i < 400; i++) {
                 float x = at(0, 120), y = at(0, 100);
                 switch (rng() % 3) {
                 case 0: t->line(x, y, x + at(-10, 10), y + at(-10, 10)); break;
                 case 1: t->circle(x, y, at(0, 6)); break;
                 default: t->rectangle(x, y, x + at(0, 8), y + at(0, 8)); break;
                 }
             }
         }},
    };
    for (const DRAWING &d : drawings) {
        d.draw(this);
        for (size_t i = 0; i < win.objects.size(); i++) win.objects[i]->make_connected(d.all_connected || i % 5 != 4);
        int compared = 0;
        for (const PRESS &p : presses) {
            contact_search_tuning.deep_level = std::numeric_limits<int>::max();
            std::string here = chain(p, false);
            longest = std::max(longest, (int)std::count(here.begin(), here.end(), '('));
            for (int level : {0, 1, 7, 200}) {
                contact_search_tuning.deep_level = level;
                std::string moved = chain(p, false);
                if (moved != here) {
                    ADD_FAILURE() << d.what << ", moving at level " << level << ": press on object " << p.object
                                  << "\n  here:  " << here << "\n  moved: " << moved;
                    break;
                }
            }
            if (++compared == 20 && d.all_connected) break;  // each press draws in much of the chain
        }
        clear();
    }
    EXPECT_GE(longest, 250) << "some press drew in the chain past the last level tried";
}

// Candidates gathered ahead on worker threads change nothing: the same
// edit objects in the same order as the search gathering every list
// itself, on dense drawings where some lines join by one end only (and
// so ask nobody) and on a chain of thousands, so that the search keeps
// meeting lists the workers have or have not reached yet. The workers
// must have served some of the lists, or nothing was compared.
TEST_F(ContactSearch, ListsGatheredAheadBuildTheSameChains) {
    struct DRAWING {
        const char *what;
        int presses;  // at most, spread over the list
        int longest;  // edit objects of some press, at least
        std::function<void(ContactSearch *)> draw;
    };
    const DRAWING drawings[] = {
        {"a dense drawing of every kind, one line in five joining by one end", 150, 500,
         [](ContactSearch *t) {
             std::mt19937 rng(91);
             auto at = [&](int lo, int hi) { return between(rng, lo, hi); };
             for (int i = 0; i < 2500; i++) {
                 float x = at(0, 300), y = at(0, 240);
                 switch (rng() % 7) {
                 case 0:
                 case 1: t->line(x, y, x + at(-12, 12), y + at(-12, 12)); break;
                 case 2: t->circle(x, y, at(0, 6)); break;
                 case 3: t->rectangle(x, y, x + at(0, 9), y + at(0, 7)); break;
                 case 4: t->curve(x, y, x + at(-6, 6), y + at(-6, 6), x + at(-6, 6), y, x + at(-9, 9), y + at(-9, 9)); break;
                 case 5: t->textbox(x, y, x + at(3, 12), y + at(3, 8)); break;
                 default: t->elipse(x, y, x + at(1, 7), y + at(1, 5)); break;
                 }
             }
             for (size_t i = 0; i < t->win.objects.size(); i++) t->win.objects[i]->make_connected(i % 5 != 4);
         }},
        {"a chain of 4,800 lines with a stub at every fourth joint, every other stub joining by one end", 12, 4800,
         [](ContactSearch *t) {
             for (int i = 0; i < 4800; i++) {
                 int row = i / 400, at = i % 400;
                 float y = (float)(row * 12), x = (float)(row % 2 ? 2400 - at * 6 : at * 6);
                 float dx = row % 2 ? -6.0f : 6.0f;
                 if (at == 399) t->line(x, y, x, y + 12);
                 else t->line(x, y, x + dx, y);
                 t->win.objects.back()->make_connected(1);
                 if (i % 4 == 0) {
                     t->line(x, y, x, y + 5);
                     t->win.objects.back()->make_connected(i % 8 == 0);
                 }
             }
         }},
    };
    for (const DRAWING &d : drawings) {
        d.draw(this);
        long taken = contact_lists_taken_ahead;
        int compared = 0, joined = 0;
        size_t step = std::max<size_t>(1, presses.size() / (size_t)d.presses);
        for (size_t k = 0; k < presses.size(); k += step) {
            const PRESS &p = presses[k];
            contact_search_tuning.ahead = CONTACT_SEARCH_TUNING::AHEAD_NEVER;
            std::string alone = chain(p, false);
            contact_search_tuning.ahead = CONTACT_SEARCH_TUNING::AHEAD_ALWAYS;
            std::string ahead = chain(p, false);
            if (ahead != alone) {
                ADD_FAILURE() << d.what << ": press on object " << p.object << " at (" << p.x << ", " << p.y
                              << ")\n  alone: " << alone << "\n  ahead: " << ahead;
                break;
            }
            joined = std::max(joined, (int)std::count(alone.begin(), alone.end(), '('));
            compared++;
        }
        EXPECT_GE(compared, std::min(d.presses, 12)) << d.what;
        EXPECT_GE(joined, d.longest) << d.what << ": some press drew in a long chain";
        EXPECT_GT(contact_lists_taken_ahead, taken) << d.what << ": the workers served some lists";
        clear();
    }
}

// Whether the plain chain s holds an edit object of object id.
bool holds_object(const std::string &s, int id) {
    std::string key = std::to_string(id) + ":";
    for (size_t at = s.find(key); at != std::string::npos; at = s.find(key, at + 1))
        if (at == 0 || s[at - 1] == ' ' || s[at - 1] == '(') return true;
    return false;
}

// Every kind that asks its neighbours, drawn in wholly by a pressed line
// whose end lies on it, against every kind placed with its contact point
// at each offset of a 9 x 9 square around a point where the first one's
// contact test holds: across the edge of every tolerance, the candidates
// left out ahead must be exactly those whose answer does nothing. The
// pairs whose test can hold must be seen both to join and not to.
TEST_F(ContactSearch, CandidatesLeftOutAheadAreThoseThatCouldNotJoin) {
    const float quarter = 1.5707964f;
    struct KIND {
        const char *name;
        GRAPHIC_OBJECT_TYPE type;
        bool reversed;  // an arc meeting the other by its other end
    };
    const KIND kinds[] = {{"line", GRAPHIC_OBJECT_LINE, false},         {"curve", GRAPHIC_OBJECT_CURVE, false},
                          {"arc", GRAPHIC_OBJECT_ARC, false},           {"reversed arc", GRAPHIC_OBJECT_ARC, true},
                          {"circle", GRAPHIC_OBJECT_CIRCLE, false},     {"rectangle", GRAPHIC_OBJECT_RECTANGLE, false},
                          {"text box", GRAPHIC_OBJECT_TEXTBOX, false},  {"elipse", GRAPHIC_OBJECT_ELIPSE, false},
                          {"group", GRAPHIC_OBJECT_GROUP, false}};
    // The asking kind, drawn so that its contact tests hold at (px, py),
    // (90, 70) but for the arc and the elipse (the second end of the kinds
    // with ends), and at its grip (gx, gy), where the pressed line ends.
    auto draw_asking = [&](const KIND &k, int *gx, int *gy, int *px, int *py) {
        *gx = 60, *gy = 70, *px = 90, *py = 70;
        switch (k.type) {
        case GRAPHIC_OBJECT_LINE: line(60, 70, 90, 70); break;
        case GRAPHIC_OBJECT_CURVE: curve(60, 70, 70, 50, 80, 90, 90, 70); break;
        case GRAPHIC_OBJECT_ARC: {
            arc(60, 70, 90, 70, quarter);
            ARC_OBJECT *a = get_arc_object(win.objects.back());
            *gx = a->start_x(), *gy = a->start_y();
            *px = a->end_x(), *py = a->end_y();
            if (k.reversed) std::swap(*gx, *px), std::swap(*gy, *py);
            break;
        }
        case GRAPHIC_OBJECT_CIRCLE: circle(75, 70, 15); break;
        case GRAPHIC_OBJECT_RECTANGLE: rectangle(60, 55, 90, 85); break;
        case GRAPHIC_OBJECT_TEXTBOX: textbox(60, 55, 90, 85); break;
        case GRAPHIC_OBJECT_ELIPSE: {
            elipse(75, 70, 90, 80);
            ELIPSE_OBJECT *l = get_elipse_object(win.objects.back());
            *gx = l->get_x1() - l->get_x_radius(), *gy = l->get_y1();
            *px = l->get_x1() + l->get_x_radius(), *py = l->get_y1();
            break;
        }
        default: group(60, 55, 90, 85, 1); break;
        }
        win.objects.back()->make_connected(1);
    };
    // The asked kind with its contact point at (x, y): an end (a line's
    // second, a curve's and an arc's first), the left of its rim or its
    // left side.
    auto draw_asked = [&](const KIND &k, float x, float y) {
        switch (k.type) {
        case GRAPHIC_OBJECT_LINE: line(x + 25, y + 10, x, y); break;
        case GRAPHIC_OBJECT_CURVE: curve(x, y, x + 8, y - 15, x + 16, y + 15, x + 25, y + 5); break;
        case GRAPHIC_OBJECT_ARC:
            if (k.reversed) arc(x - 20, y + 20, x, y, quarter);
            else arc(x, y, x + 20, y + 20, quarter);
            break;
        case GRAPHIC_OBJECT_CIRCLE: circle(x + 10, y, 10); break;
        case GRAPHIC_OBJECT_RECTANGLE: rectangle(x, y - 10, x + 20, y + 10); break;
        case GRAPHIC_OBJECT_TEXTBOX: textbox(x, y - 10, x + 25, y + 10); break;
        case GRAPHIC_OBJECT_ELIPSE: elipse(x, y - 10, x + 20, y + 10); break;
        default: group((int)x, (int)y - 10, (int)x + 20, (int)y + 10, 1); break;
        }
    };
    long passed_over = contact_candidates_passed_over.load();
    int crossing = 0;
    for (const KIND &e : kinds)
        for (const KIND &o : kinds) {
            bool joined = false, not_joined = false;
            for (int dy = -4; dy <= 4; dy++)
                for (int dx = -4; dx <= 4; dx++) {
                    clear();
                    int gx, gy, px, py;
                    draw_asking(e, &gx, &gy, &px, &py);
                    draw_asked(o, (float)(px + dx), (float)(py + dy));
                    // The pressed line points away from the contact point.
                    int ax = 2 * gx - px, ay = 2 * gy - py;
                    line((float)ax, (float)ay, (float)gx, (float)gy);
                    presses.clear();
                    presses.push_back(PRESS{2, (ax + gx) / 2, (ay + gy) / 2});
                    std::string what = std::string(o.name) + " asked by a " + e.name + " at offset (" +
                                       std::to_string(dx) + ", " + std::to_string(dy) + ")";
                    EXPECT_EQ(differences(what), 0);
                    if (!holds_object(chain(presses[0], true), 0)) {
                        ADD_FAILURE() << what << ": the " << e.name << " is drawn in";
                        continue;
                    }
                    (holds_object(chain(presses[0], true), 1) ? joined : not_joined) = true;
                }
            crossing += joined && not_joined;
        }
    // By the kinds' rules: the three kinds with ends against the six that
    // ask with a known has_point, the circle against the line, curve, arc,
    // circle and rectangle, the rectangle against the same, and the text
    // box against the line, curve and arc.
    EXPECT_GE(crossing, 18 + 5 + 5 + 3);
    EXPECT_GT(contact_candidates_passed_over.load(), passed_over) << "the pre-test left candidates out";
    clear();
}

// Dense drawings of every kind on a one-pixel lattice, so that ends and
// sides fall at every distance from each other, with every other object
// moving wholly when it joins: the chains must be those of asking every
// object, whether the search or the workers gather and pre-test the
// lists; the pre-test must leave candidates out, and turning it off must
// build the same chains.
TEST_F(ContactSearch, ThePreTestKeepsEveryChainOfADenseDrawing) {
    long passed_over = contact_candidates_passed_over.load();
    int longest_chain = 0;
    for (unsigned seed = 11; seed <= 13; seed++) {
        clear();
        std::mt19937 rng(seed);
        auto at = [&](int lo, int hi) { return between(rng, lo, hi); };
        for (int i = 0; i < 600; i++) {
            float x = at(0, 160), y = at(0, 120);
            switch (rng() % 8) {
            case 0: line(x, y, x + at(-12, 12), y + at(-12, 12)); break;
            case 1: circle(x, y, at(0, 8)); break;
            case 2: rectangle(x, y, x + at(0, 10), y + at(0, 8)); break;
            case 3: curve(x, y, x + at(-6, 6), y + at(-6, 6), x + at(-6, 6), y, x + at(-9, 9), y + at(-9, 9)); break;
            case 4: textbox(x, y, x + at(3, 12), y + at(3, 8)); break;
            case 5: arc(x, y, x + at(1, 8), y + at(1, 8), 1.5707964f); break;
            case 6: elipse(x, y, x + at(1, 7), y + at(1, 5)); break;
            default: group((int)x, (int)y, (int)x + (int)at(1, 10), (int)y + (int)at(1, 8), (int)(rng() % 2)); break;
            }
        }
        for (size_t i = 0; i < win.objects.size(); i++) win.objects[i]->make_connected(i % 2 == 0);
        std::vector<PRESS> all = presses;
        presses.clear();
        for (size_t k = 0; k < all.size(); k += 3) presses.push_back(all[k]);
        EXPECT_EQ(differences("seed " + std::to_string(seed)), 0);
        // Again with every list gathered and pre-tested by the workers.
        long taken = contact_lists_taken_ahead;
        contact_search_tuning.ahead = CONTACT_SEARCH_TUNING::AHEAD_ALWAYS;
        EXPECT_EQ(differences("seed " + std::to_string(seed) + ", lists gathered ahead"), 0);
        contact_search_tuning.ahead = CONTACT_SEARCH_TUNING::AHEAD_AUTO;
        EXPECT_GT(contact_lists_taken_ahead, taken) << "the workers served some lists";
        longest_chain = std::max(longest_chain, longest);
        for (size_t k = 0; k < presses.size(); k += 7) {
            std::string kept = chain(presses[k], false);
            contact_search_tuning.pretest = false;
            std::string all_asked = chain(presses[k], false);
            contact_search_tuning.pretest = true;
            EXPECT_EQ(kept, all_asked) << "seed " << seed << ", press " << k;
        }
    }
    EXPECT_GE(longest_chain, 50) << "the drawings hold long chains";
    EXPECT_GT(contact_candidates_passed_over.load(), passed_over);
    clear();
}

}  // namespace
