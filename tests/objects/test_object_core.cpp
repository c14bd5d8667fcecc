// The object core: construction, ids, rectangles, properties, drawing
// through the window and the checking casts.
#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "objects/object_core.h"
#include "doc_util.h"
#include "test_kinds.h"

// A property as simple as the core needs it.
class PROPERTY {
  public:
    int colour = 15;
    int filled = 0;
    // Generation of the copy: 0 for a property made directly, 1 for its clone, which tells a clone
    // from the original even when the colours agree.
    int copies = 0;
};

// Clones made minus properties deleted through the services. A property made with plain new is not
// counted, so a test that gives one away adds it by hand.
static int live_properties = 0;

// Puts simple property functions into the global service table that the core calls, and restores
// the table after each test. Objects local to a test body are destroyed before TearDown(), so
// their properties are still deleted through these functions.
class ObjectCore : public ::testing::Test {
  protected:
    void SetUp() override {
        // Saved before anything is replaced; tests that swap further services rely on this copy to
        // undo their changes too.
        saved = object_core_services;
        object_core_services.clone_property = [](PROPERTY *p) {
            live_properties++;
            PROPERTY *c = new PROPERTY(*p);
            c->copies = p->copies + 1;
            return c;
        };
        object_core_services.delete_property = [](PROPERTY *p) {
            live_properties--;
            delete p;
        };
        object_core_services.property_colour = [](PROPERTY *p) { return p->colour; };
        object_core_services.property_filled = [](PROPERTY *p) { return p->filled; };
        object_core_services.set_property_colour = [](PROPERTY *p, int c) { p->colour = c; };
        // The counter is static and would otherwise carry over from the test before.
        live_properties = 0;
    }
    void TearDown() override { object_core_services = saved; }
    OBJECT_CORE_SERVICES saved;
    DDEV ddev;
    PROPERTY prop;
};

TEST_F(ObjectCore, ConstructionTakesACloneOfThePropertyAndNoId) {
    prop.colour = 7;
    {
        // The inner scope makes the destructor run before the final count.
        TEST_OBJECT o(&ddev, &prop);
        // False means that the object passed validation.
        EXPECT_FALSE(o.validate_core_object());
        EXPECT_NE(o.get_property(), &prop);
        EXPECT_EQ(o.get_property()->copies, 1);
        EXPECT_FALSE(o.is_property_shared());
        EXPECT_EQ(o.get_colour(), 7);
        EXPECT_EQ(o.get_id(), -1);
        EXPECT_EQ(o.get_ddev(), &ddev);
        EXPECT_EQ(o.get_type(), GRAPHIC_OBJECT_LINE);
        // prop belongs to the fixture and is not counted; the one live property is the object's
        // clone.
        EXPECT_EQ(live_properties, 1);
    }
    EXPECT_EQ(live_properties, 0) << "the object deletes the property it owns";
}

// A loader's property handed over: the first core made with it keeps it;
// any later core, a core made with another property, or one made after the
// handover's scope takes a copy as usual.
TEST_F(ObjectCore, AHandedOverPropertyIsKeptByTheFirstCoreMadeWithIt) {
    // Both are on the heap because the cores that keep them will delete them.
    PROPERTY *loaded = new PROPERTY(prop);
    PROPERTY *background = new PROPERTY(prop);
    PROPERTY other;
    // Made with plain new, so they are entered by hand.
    live_properties = 2;
    {
        // Two handovers are open at once: loaded is later taken through the outer one while the
        // inner is still waiting, so a core must look past the latest.
        PROPERTY_HANDOVER h(loaded), b(background);
        EXPECT_FALSE(h.taken());
        TEST_OBJECT unrelated(&ddev, &other);
        EXPECT_NE(unrelated.get_property(), &other);
        EXPECT_FALSE(h.taken() || b.taken()) << "a core made with another property takes nothing";
        // On the heap so that it can be deleted while both handovers are still open.
        TEST_OBJECT *first = new TEST_OBJECT(&ddev, loaded);
        EXPECT_EQ(first->get_property(), loaded);
        EXPECT_TRUE(h.taken());
        EXPECT_FALSE(b.taken());
        TEST_OBJECT second(&ddev, loaded);
        EXPECT_NE(second.get_property(), loaded) << "only the first core keeps it";
        EXPECT_EQ(second.get_property()->copies, 1);
        TEST_OBJECT inner(&ddev, background);
        EXPECT_EQ(inner.get_property(), background);
        EXPECT_TRUE(b.taken());
        // The two loaded properties plus the copies made for unrelated and second; first and inner
        // added none.
        EXPECT_EQ(live_properties, 4);
        delete first;  // deletes the loaded property with it
        EXPECT_EQ(live_properties, 3);
    }
    EXPECT_EQ(live_properties, 0) << "the copies and the taken properties went with their objects";
    PROPERTY after(prop);
    {
        // Closes without being taken. It must leave the property alone: after lives on the stack,
        // and a delete through the services would also spoil the count of 1 below.
        PROPERTY_HANDOVER h(&after);
    }
    TEST_OBJECT late(&ddev, &after);
    EXPECT_NE(late.get_property(), &after) << "a closed handover offers nothing";
    EXPECT_EQ(live_properties, 1);
}

// The visible rectangle is the bounding one grown by 10 on each side, so a single point at 0 is
// visible from -10 to 10.
TEST_F(ObjectCore, BoundingRectangleAndItsVisibleMargin) {
    TEST_OBJECT o(&ddev);
    o.set_bounding_rectangle(0, 0, 0, 0);
    EXPECT_EQ(o.get_vx1(), -10);
    EXPECT_EQ(o.get_vy1(), -10);
    EXPECT_EQ(o.get_vx2(), 10);
    EXPECT_EQ(o.get_vy2(), 10);

    o.set_bounding_rectangle(10, 20, 30, 40);
    struct {
        // Edges count as inside, and the margin widens all four sides. With x2 30 and margin 1 the
        // limit is 31, so 32 is outside; with y2 40 and margin 5 the limit is 45, so 45 is inside.
        int x, y, margin, inside;
    } cases[] = {
        {10, 20, 0, 1}, {30, 40, 0, 1}, {9, 20, 0, 0}, {31, 40, 0, 0},
        {9, 19, 1, 1},  {32, 40, 1, 0}, {20, 41, 0, 0}, {20, 45, 5, 1},
    };
    for (auto &c : cases)
        EXPECT_EQ(o.inside_bounding_rectangle(c.x, c.y, c.margin), c.inside) << c.x << "," << c.y << " m" << c.margin;
    // True when the object's rectangle lies within the given one, shared edges included; one pixel
    // less on a side is enough to fail.
    EXPECT_TRUE(o.bound_by_rectangle(10, 20, 30, 40));
    EXPECT_FALSE(o.bound_by_rectangle(11, 20, 30, 40));
    EXPECT_FALSE(o.bound_by_rectangle(10, 20, 30, 39));

    TEST_OBJECT p(&ddev);
    p.copy_bounding_rectangle(&o);
    EXPECT_EQ(p.get_bx2(), 30);
    // The visible rectangle follows the copy: 40 plus 10.
    EXPECT_EQ(p.get_vy2(), 50);
}

TEST_F(ObjectCore, IdsChangeOnlyThroughReset) {
    TEST_OBJECT o(&ddev);
    o.set_id(3);
    EXPECT_EQ(o.get_id(), 3);
    // An EXPECT_EXIT statement runs in a child process, so the id here remains 3 and the test can
    // go on.
    EXPECT_EXIT(o.set_id(4), ::testing::ExitedWithCode(1), "trying to change id of graphic core object");
    o.reset_id();
    // 0 is a real id, not a sign of none: after it is set, the next set_id() is refused as well.
    o.set_id(0);
    EXPECT_EQ(o.get_id(), 0);
    EXPECT_EXIT(o.set_id(5), ::testing::ExitedWithCode(1), "trying to change id");
}

TEST_F(ObjectCore, GuardTextAndTypeChangesAreChecked) {
    // The guard is compared with its terminating zero: no prefix or longer text passes.
    const char *bad[] = {"Graphic Object Core Object Validation", "Graphic Object Core Object Valiation ",
                         "Graphic Object Core Object", ""};
    for (const char *g : bad) {
        EXPECT_EXIT(TEST_OBJECT(g, &ddev), ::testing::ExitedWithCode(1),
                    "invalid call to graphic object core object contructor")
            << g;
    }
    TEST_OBJECT o(&ddev);
    // The copying constructor checks its guard too, even though the source object is valid.
    EXPECT_EXIT(TEST_OBJECT("Line Object Valiation", &o), ::testing::ExitedWithCode(1),
                "invalid call to graphic object core object contructor");
    TEST_OBJECT copy(graphic_object_core_guard, &o);
    EXPECT_FALSE(copy.validate_core_object());

    // The caller names the type it believes the object has, and the change is made only if that is
    // right.
    o.change_object_type(GRAPHIC_OBJECT_LINE, GRAPHIC_OBJECT_TEXTBOX);
    EXPECT_EQ(o.get_type(), GRAPHIC_OBJECT_TEXTBOX);
    // The object is a text box by now, type 7, so claiming GRAPHIC_OBJECT_CODE stops the program
    // with all three types in the message.
    EXPECT_EXIT(o.change_object_type(GRAPHIC_OBJECT_CODE, GRAPHIC_OBJECT_INST_CODE), ::testing::ExitedWithCode(1),
                "trying to change type from 0x0000000D to 0x0000000E, but original type 0x00000007");
}

TEST_F(ObjectCore, ClonesShareASharedPropertyAndCopyAnOwnOne) {
    prop.colour = 9;
    TEST_OBJECT own(&ddev, &prop);
    // An own property is copied, so the clone can change its colour without touching the source.
    GRAPHIC_OBJECT_CORE *c1 = own.clone_object();
    EXPECT_NE(c1->get_property(), own.get_property());
    EXPECT_EQ(c1->get_colour(), 9);
    EXPECT_FALSE(c1->is_property_shared());

    // Stays owned by this function; both objects that use it only borrow it.
    PROPERTY group_prop;
    group_prop.colour = 4;
    TEST_OBJECT member(&ddev, &prop);
    member.set_shared_property(&group_prop);
    EXPECT_TRUE(member.is_property_shared());
    GRAPHIC_OBJECT_CORE *c2 = member.clone_object();
    EXPECT_EQ(c2->get_property(), &group_prop);
    EXPECT_TRUE(c2->is_property_shared());
    // Taken after the clone was made, so that only the deletion can change the count.
    int before = live_properties;
    delete c2;
    EXPECT_EQ(live_properties, before) << "a shared property is not deleted with the object";
    delete c1;

    // Counted by hand because member takes it over and deletes it through the services in the end.
    PROPERTY *mine = new PROPERTY();
    live_properties++;
    member.set_uniq_property(mine);
    EXPECT_FALSE(member.is_property_shared());
    EXPECT_EQ(member.get_property(), mine);
}

TEST_F(ObjectCore, DrawingFollowsVisibilityFillAndSelection) {
    TestCounters n;
    prop.colour = 6;
    TEST_OBJECT o(&ddev, &prop);
    o.counters = &n;

    // Neither filled nor connected, so the outline is drawn in the property's colour.
    o.dwin_draw();
    EXPECT_EQ(n.draw, 1);
    EXPECT_EQ(n.last_colour, 6);
    // Exclusive-or drawing sets bit 0x8000 on top of the colour: 6 becomes 0x8006.
    o.dwin_draw_xor();
    EXPECT_EQ(n.last_colour, 0x8006);
    o.dwin_erase();
    EXPECT_EQ(n.erase, 1);
    EXPECT_EQ(n.last_colour, 0);

    // The object holds its own clone, so the change goes there; setting it in prop would have no
    // effect.
    o.get_property()->filled = 1;
    o.dwin_draw();
    EXPECT_EQ(n.fill, 1);

    // filled is still 1, so this shows that being connected goes before the fill, for drawing and
    // for erasing.
    o.make_connected(1);
    o.dwin_draw();
    EXPECT_EQ(n.dither, 1);
    o.dwin_erase();
    EXPECT_EQ(n.erase_dither, 1);

    // A snapshot by value, since the calls below go on counting into n.
    TestCounters before = n;
    o.make_visible(0);
    o.dwin_draw();
    o.dwin_erase();
    o.dwin_draw_xor();
    o.dwin_draw_dither();
    o.dwin_erase_dither();
    o.dwin_draw_safe();
    o.dwin_erase_safe();
    EXPECT_EQ(n.draw + n.fill + n.erase + n.dither + n.erase_dither,
              before.draw + before.fill + before.erase + before.dither + before.erase_dither)
        << "an invisible object draws nothing";
}

// The core keeps its kind and its visible and connected flags in bytes:
// any value a caller gives still reads as set or not as it was given
// (256 and 2^20 are no bytes), in the object, in its copy and in what it
// draws, and every kind reads back as itself.
TEST_F(ObjectCore, FlagsAndKindReadBackAsGivenInTheObjectAndItsCopy) {
    // 256, 2^20 and INT_MIN all have a zero low byte: stored by plain narrowing they would read
    // back as not set.
    for (int v : {0, 1, 2, -1, 255, 256, 1 << 20, INT_MIN}) {
        SCOPED_TRACE(v);
        TestCounters n;
        TEST_OBJECT o(&ddev, &prop);
        o.counters = &n;
        o.make_visible(v);
        o.make_connected(v);
        EXPECT_EQ(o.is_visible() != 0, v != 0);
        EXPECT_EQ(o.is_connected() != 0, v != 0);
        TEST_OBJECT copy(&o);
        EXPECT_EQ(copy.is_visible() != 0, v != 0);
        EXPECT_EQ(copy.is_connected() != 0, v != 0);
        copy.counters = &n;
        // Both flags were made from v, so the copy draws dithered for any non-zero v and, being
        // invisible, not at all for 0.
        copy.dwin_draw();
        EXPECT_EQ(n.dither, v != 0 ? 1 : 0) << "a connected object draws dithered";
        // With the connected flag gone only visibility is left to decide, and a visible object
        // draws its plain outline once.
        o.make_connected(0);
        o.dwin_draw();
        EXPECT_EQ(n.draw, v != 0 ? 1 : 0) << "only a visible object draws";
        EXPECT_EQ(copy.is_connected() != 0, v != 0) << "the copy keeps its own flags";
    }
    TEST_OBJECT o(&ddev);
    GRAPHIC_OBJECT_TYPE was = GRAPHIC_OBJECT_LINE;
    // Runs from the last kind down to the line, the kind the object starts with. was has to follow
    // each step because change_object_type() refuses a wrong old type.
    for (int t = GRAPHIC_OBJECT_INST_CODE; t >= GRAPHIC_OBJECT_LINE; t--) {
        o.change_object_type(was, GRAPHIC_OBJECT_TYPE(t));
        EXPECT_EQ(o.get_type(), GRAPHIC_OBJECT_TYPE(t));
        TEST_OBJECT copy(&o);
        EXPECT_EQ(copy.get_type(), GRAPHIC_OBJECT_TYPE(t));
        was = GRAPHIC_OBJECT_TYPE(t);
    }
}

// The base fill erase: an exclusive-or colour is drawn again, anything
// else erases with colour 0.
class BASE_FILL : public TEST_OBJECT {
  public:
    using TEST_OBJECT::TEST_OBJECT;
    // Goes round the counting override of TEST_OBJECT to the core's own body, which in turn calls
    // draw_object().
    void draw_fill_object(int c) override { GRAPHIC_OBJECT_CORE::draw_fill_object(c); }
};

TEST_F(ObjectCore, EraseFillKeepsAnXorColour) {
    TestCounters n;
    BASE_FILL o(&ddev);
    o.counters = &n;
    // 0x800F carries the exclusive-or bit, and drawing the same thing twice that way restores the
    // screen, so the colour must arrive unchanged. It shows up in n.draw because the base fill
    // ends in draw_object().
    o.erase_fill_object(0x800F);
    EXPECT_EQ(n.draw, 1) << "the base fill draws the outline";
    EXPECT_EQ(n.last_colour, 0x800F);
    // Without that bit the colour is dropped and 0 is used.
    o.erase_fill_object(7);
    EXPECT_EQ(n.last_colour, 0);
}

TEST_F(ObjectCore, BaseOperationsThatMustBeReplacedStop) {
    TEST_OBJECT o(&ddev);
    EXPECT_EXIT(o.make_edit_obj(1, 2), ::testing::ExitedWithCode(1), "virtual function not re-defined by derived class");
    EXPECT_EXIT(o.get_group_relative_placement_x(), ::testing::ExitedWithCode(1),
                "object does not have overloaded virtual function");
    EXPECT_EXIT(o.transform_object_between_groups(&ddev, &ddev), ::testing::ExitedWithCode(1),
                "object does not have overloaded virtual function");
    // The base version hands the point back unchanged and marks it valid.
    GLUE_POINT_POSITION p = o.map_glue_points(4, 5);
    EXPECT_EQ(p.x, 4);
    EXPECT_EQ(p.y, 5);
    EXPECT_TRUE(p.valid);
    EXPECT_TRUE(o.same_object(&o));
    EXPECT_FALSE(o.cuts_rectangle(0, 0, 100, 100));
}

TEST_F(ObjectCore, CheckingCasts) {
    TEST_OBJECT o(&ddev);
    EXPECT_EQ(check_graphic_object_kind(&o, GRAPHIC_OBJECT_LINE, "invalid LINE_OBJECT\n"), &o);
    EXPECT_EXIT(check_graphic_object_kind(&o, GRAPHIC_OBJECT_ARC, "invalid ARC_OBJECT\n"), ::testing::ExitedWithCode(1),
                "invalid ARC_OBJECT");
    // Zeroed storage, aligned and large enough for an object, lets the check read its fields
    // without leaving the array and find no valid core there.
    alignas(GRAPHIC_OBJECT_CORE) unsigned char junk[sizeof(TEST_OBJECT)] = {};
    EXPECT_EXIT(get_graphic_object_core(junk), ::testing::ExitedWithCode(1), "invalid GRAPHIC_OBJECT_CORE");
    // Null is refused with the same message instead of being passed through.
    EXPECT_EXIT(get_graphic_object_core(nullptr), ::testing::ExitedWithCode(1), "invalid GRAPHIC_OBJECT_CORE");
    EXPECT_EQ(get_graphic_object_core(&o), &o);
}

TEST_F(ObjectCore, SelectAndColourChange) {
    TestCounters n;
    TEST_OBJECT o(&ddev, &prop);
    o.counters = &n;
    // Selecting twice turns the connected flag on and off again, so the colour change below meets
    // an unselected object and uses the plain erase and draw.
    o.select_object();
    EXPECT_TRUE(o.is_connected());
    o.select_object();
    EXPECT_FALSE(o.is_connected());
    o.change_object_colour_confirm(12);
    EXPECT_EQ(o.get_colour(), 12);
    EXPECT_EQ(n.erase, 1);
    EXPECT_EQ(n.draw, 1);
    // The last colour is the new one, so the drawing came after the erasing.
    EXPECT_EQ(n.last_colour, 12);
}

static int deleted_items = 0;

TEST_F(ObjectCore, DeleteObjectErasesAndLeavesTheWindowList) {
    object_core_services.dwin_delete_item = [](GRAPHIC_OBJECT_CORE *) { deleted_items++; };
    int clips = 0;
    // The lambda below captures nothing and cannot reach the local clips; a static pointer can be
    // used without a capture.
    static int *clip_count;
    clip_count = &clips;
    object_core_services.with_dwin_clip = [](GRAPHIC_OBJECT_CORE *o, OBJECT_CORE_SERVICES::CORE_FN fn, void *c) {
        (*clip_count)++;
        fn(o, c);
    };
    TestCounters n;
    TEST_OBJECT o(&ddev, &prop);
    o.counters = &n;
    deleted_items = 0;
    o.delete_object();  // no id: erased only
    EXPECT_EQ(n.erase, 1);
    EXPECT_EQ(deleted_items, 0);
    o.set_id(4);
    // With an id the object is erased again and its window item is deleted as well.
    o.delete_object();
    EXPECT_EQ(n.erase, 2);
    EXPECT_EQ(deleted_items, 1);
    EXPECT_EQ(clips, 2) << "within the window's clip region";
}

// Glue point lists stood in for by counters: list i holds counts[i] points.
static int lists[3];
static int counts[3];
// The next free entry and, read by the tests, the number of lists made so far. Each test resets it
// and can make three at most.
static int next_list;
// The pointers are only handles into lists: the address of entry 2 gives 2. A pointer from
// elsewhere must not be passed, as the subtraction is valid only within the array.
static int list_index(GLUE_POINT_LIST *l) { return int(reinterpret_cast<int *>(l) - lists); }

TEST_F(ObjectCore, GlueListsAreTakenOverAndRedirectionWarns) {
    next_list = 0;
    counts[0] = counts[1] = 0;
    // The list to be given away holds three points; entry 0 will be the object's own.
    counts[2] = 3;
    object_core_services.new_glue_point_list = [] { return reinterpret_cast<GLUE_POINT_LIST *>(&lists[next_list++]); };
    object_core_services.glue_point_cnt = [](GLUE_POINT_LIST *l) { return counts[list_index(l)]; };
    // Moves the points rather than copying them, so the giving list ends up empty.
    object_core_services.take_glue_points = [](GLUE_POINT_LIST *to, GLUE_POINT_LIST *from) {
        counts[list_index(to)] += counts[list_index(from)];
        counts[list_index(from)] = 0;
    };
    GLUE_POINT_LIST *given = reinterpret_cast<GLUE_POINT_LIST *>(&lists[2]);
    TEST_OBJECT o(&ddev, given);
    EXPECT_EQ(counts[0], 3) << "the own list took the given glue points";
    EXPECT_EQ(counts[2], 0);
    EXPECT_EQ(o.get_glue_point_list(), o.get_own_glue_point_list());

    // Has to exist before the redirection to catch its warning.
    LogCapture log;
    // The own list holds three points that can no longer be reached through the current one, hence
    // the warning; the redirection is still carried out.
    o.set_glue_point_list(given);
    EXPECT_NE(log.text().find("WARNING: redirection to glue_point_list hides glue points"), std::string::npos);
    EXPECT_EQ(o.get_glue_point_list(), given);
}

// An object that attaches glue points the way the kinds do.
struct ATTACHING : TEST_OBJECT {
    using TEST_OBJECT::TEST_OBJECT;
    // Goes to the core's list function directly, because attach_glue_point() in TEST_OBJECT does
    // nothing.
    void attach(GLUE_OBJECT *g) { attach_glue_point_to_list(g); }
};

// Most objects never have a glue point: the own list is made only when it
// is asked for or appended to, a copy of an object without glue points has
// none made, and one with glue points copies them.
TEST_F(ObjectCore, AnOwnGlueListIsMadeOnlyWhenNeeded) {
    // Static, so that the lambdas can count in it without a capture.
    static int deleted;
    next_list = 0;
    deleted = 0;
    counts[0] = counts[1] = counts[2] = 0;
    object_core_services.new_glue_point_list = [] { return reinterpret_cast<GLUE_POINT_LIST *>(&lists[next_list++]); };
    object_core_services.delete_glue_point_list = [](GLUE_POINT_LIST *) { deleted++; };
    // A copy uses up an entry as well, so next_list counts it among the lists made.
    object_core_services.copy_glue_point_list = [](GLUE_POINT_LIST *l) {
        GLUE_POINT_LIST *c = reinterpret_cast<GLUE_POINT_LIST *>(&lists[next_list++]);
        counts[list_index(c)] = counts[list_index(l)];
        return c;
    };
    object_core_services.glue_point_cnt = [](GLUE_POINT_LIST *l) { return counts[list_index(l)]; };
    // The glue object is not looked at, which is why the test can attach a null one.
    object_core_services.append_glue_point = [](GLUE_POINT_LIST *l, GLUE_OBJECT *) { counts[list_index(l)]++; };
    object_core_services.take_glue_points = [](GLUE_POINT_LIST *to, GLUE_POINT_LIST *from) {
        counts[list_index(to)] += counts[list_index(from)];
        counts[list_index(from)] = 0;
    };
    {
        ATTACHING plain(&ddev);
        std::unique_ptr<GRAPHIC_OBJECT_CORE> copy(plain.clone_object());
        plain.draw_glue_points(0);
        plain.xlat_cloned_glue_point();
        // Counting must answer 0 for a missing list and not make one just to find it empty.
        EXPECT_EQ(plain.get_glue_point_cnt(), 0);
        EXPECT_EQ(next_list, 0) << "nothing asked for a list";

        plain.attach(nullptr);
        ASSERT_EQ(next_list, 1);
        EXPECT_EQ(plain.get_glue_point_list(), reinterpret_cast<GLUE_POINT_LIST *>(&lists[0]));
        EXPECT_EQ(plain.get_own_glue_point_list(), plain.get_glue_point_list());
        EXPECT_EQ(counts[0], 1) << "the glue point went to the list made for it";
        // The source now has a list with one point, so this clone, unlike the first, gets entry 1
        // with one point.
        std::unique_ptr<GRAPHIC_OBJECT_CORE> glued(plain.clone_object());
        EXPECT_EQ(next_list, 2);
        EXPECT_EQ(counts[1], 1) << "a copy of an object with glue points copies them";

        // An object whose current list is another's never makes its own
        // behind it, and asked for its own list it makes it then.
        TEST_OBJECT redirected(&ddev);
        // redirected has no list of its own yet, so nothing is hidden and none is made.
        redirected.set_glue_point_list(plain.get_glue_point_list());
        EXPECT_EQ(redirected.get_glue_point_list(), plain.get_glue_point_list());
        EXPECT_EQ(next_list, 2);
        // Makes entry 2 on demand; the current list must still be the one borrowed from plain.
        GLUE_POINT_LIST *own = redirected.get_own_glue_point_list();
        EXPECT_EQ(next_list, 3);
        EXPECT_EQ(redirected.get_glue_point_list(), plain.get_glue_point_list()) << "still redirected";
        redirected.set_glue_point_list(own);
        EXPECT_EQ(redirected.get_glue_point_list(), own);
    }
    // One each for plain, glued and redirected. A fourth would mean that redirected also deleted
    // the list it had borrowed.
    EXPECT_EQ(deleted, 3) << "each list made goes with its object";
}
