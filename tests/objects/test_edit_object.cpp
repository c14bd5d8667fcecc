// Edit objects: trees of dependents, their deletion order, look-up, the
// order in which a drag's objects are fixed, the glue point id registry
// and the debug dump.
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "doc_util.h"
#include "objects/edit_object.h"
#include "objects/object_list.h"
#include "objects/object_pool.h"
#include "objects/property.h"
#include "test_kinds.h"

namespace {

std::vector<std::string> events;

class TEST_EDIT : public EDIT_OBJECT {
  public:
    explicit TEST_EDIT(std::string n, GRAPHIC_OBJECT_CORE *result = nullptr)
        : EDIT_OBJECT(nullptr, new LINE_PROPERTY()), name(std::move(n)), to_fix(result) {}
    // An edit object of an existing object.
    TEST_EDIT(std::string n, GRAPHIC_OBJECT_CORE *edited, GRAPHIC_OBJECT_CORE *result)
        : EDIT_OBJECT(edited), name(std::move(n)), to_fix(result) {}
    ~TEST_EDIT() override { events.push_back("delete " + name); }
    void *get_derived_object() override { return this; }
    int get_edit_object_type() override { return type; }
    void draw_alpha_object(int x, int y) override {
        events.push_back("draw " + name + " " + std::to_string(x) + "," + std::to_string(y));
    }
    GRAPHIC_OBJECT_CORE *fix_object(int, int, DDEV *) override {
        GRAPHIC_OBJECT_CORE *o = to_fix;
        to_fix = nullptr;
        events.push_back("fix " + name);
        return o;
    }
    void adjust(int x, int y) override {
        events.push_back("adjust " + name);
        EDIT_OBJECT::adjust(x, y);
    }
    const char *get_dump_info() override { return info.c_str(); }
    std::string name;
    GRAPHIC_OBJECT_CORE *to_fix;
    int type = line_edit_object_sasb_edit_object_type;
    std::string info;
};

struct EditObjects : ::testing::Test {
    void SetUp() override {
        install_property_loaders();
        if (!DEFAULT_PROPERTY::default_property)
            DEFAULT_PROPERTY::default_property = DEFAULT_PROPERTY::init_default_property();
        events.clear();
    }
};

TEST_F(EditObjects, DeletingATreeGoesFromTheLastMemberDownToItsDependents) {
    EDIT_OBJECT_LIST *top = new EDIT_OBJECT_LIST(nullptr);
    TEST_EDIT *a = new TEST_EDIT("a"), *b = new TEST_EDIT("b");
    top->append(a);
    top->append(b);
    a->get_edit_object_list()->append(new TEST_EDIT("a1"));
    a->get_edit_object_list()->append(new TEST_EDIT("a2"));
    b->get_edit_object_list()->append(new TEST_EDIT("b1"));
    EXPECT_EQ(a->get_edit_object_list()->get(1)->get_parent(), a);
    EXPECT_TRUE(a->get_edit_object_list()->get(1)->is_anticedent(a));
    EXPECT_FALSE(a->get_edit_object_list()->get(1)->is_anticedent(b));
    delete top;
    // A derived destructor runs before the base one deletes the dependents.
    EXPECT_EQ(events, (std::vector<std::string>{"delete b", "delete b1", "delete a", "delete a2", "delete a1"}));
}

TEST_F(EditObjects, EveryRemovalTakesTheMemberOutExactlyOnce) {
    EDIT_OBJECT_LIST l(nullptr);
    std::vector<TEST_EDIT *> e;
    for (const char *n : {"p", "q", "r", "s", "t"}) {
        e.push_back(new TEST_EDIT(n));
        l.append(e.back());
    }
    delete e[1];  // leaves the list on its own
    ASSERT_EQ(l.get_len(), 4);
    EXPECT_EQ(l.get(1), e[2]);
    l.delete_item(0);
    ASSERT_EQ(l.get_len(), 3);
    EXPECT_EQ(l.get(0), e[2]);
    EXPECT_EQ(l.extract(e[3]), e[3]);
    EXPECT_EQ(e[3]->get_parent_edit_object_list(), nullptr);
    ASSERT_EQ(l.get_len(), 2);
    EDIT_OBJECT_LIST other(nullptr);
    other.append(e[3]);  // an extracted one may join another list
    EXPECT_EQ(l.extract(1), e[4]);
    EXPECT_EQ(l.get(1), nullptr) << "extract(i) leaves the slot empty";
    delete e[4];
    l.adjust_all_objects(1, 2);  // the empty slot is skipped
    events.clear();
    l.reset_len();
    EXPECT_EQ(l.get_len(), 0);
    EXPECT_EQ(events, std::vector<std::string>{"delete r"});
    EXPECT_EXIT(l.extract(e[3]), ::testing::ExitedWithCode(1), "could not find item to extract");
    EXPECT_EXIT(l.get(0), ::testing::ExitedWithCode(1), "invalid index");
    EXPECT_EXIT(l.append(e[3]), ::testing::ExitedWithCode(1),
                "edit object already belongs to another EDIT_OBJECT_LIST");
}

// Members taken out from anywhere (on their own, by position, moved to
// another list and back) leave the others in their order, in lists grown
// well past their first slots.
TEST_F(EditObjects, MembersKeepTheirOrderThroughRemovalsFromAnywhere) {
    for (unsigned seed = 1; seed <= 4; seed++) {
        std::mt19937 rng(seed);
        auto pick = [&](int n) { return (int)(rng() % (unsigned)n); };
        EDIT_OBJECT_LIST lists[2] = {EDIT_OBJECT_LIST(nullptr), EDIT_OBJECT_LIST(nullptr)};
        std::vector<EDIT_OBJECT *> model[2];
        int made = 0;
        for (int step = 0; step < 3000; step++) {
            int w = pick(2);
            std::vector<EDIT_OBJECT *> &m = model[w];
            // Mostly growing at first, mostly shrinking towards the end.
            int op = pick(10) < (step < 1500 ? 6 : 3) || m.empty() ? 0 : 1 + pick(4);
            int at = m.empty() ? 0 : pick((int)m.size());
            EDIT_OBJECT *e = m.empty() ? nullptr : m[(size_t)at];
            if (op == 0) {
                m.push_back(new TEST_EDIT("e" + std::to_string(made++)));
                lists[w].append(m.back());
            } else if (op == 1 && e) {  // leaves on its own
                delete e;
                m.erase(m.begin() + at);
            } else if (op == 2) {
                lists[w].delete_item(at);
                m.erase(m.begin() + at);
            } else if (op == 3 && e) {  // to the other list's end
                ASSERT_EQ(lists[w].extract(e), e);
                m.erase(m.begin() + at);
                lists[1 - w].append(e);
                model[1 - w].push_back(e);
            } else if (op == 4) {  // the slot stays, empty
                delete lists[w].extract(at);
                m[(size_t)at] = nullptr;
            }
            for (int k = 0; k < 2; k++) {
                ASSERT_EQ(lists[k].get_len(), (int)model[k].size()) << "seed " << seed << " step " << step;
                for (int i = 0; i < lists[k].get_len(); i++)
                    ASSERT_EQ(lists[k].get(i), model[k][(size_t)i]) << "seed " << seed << " step " << step;
            }
        }
    }
    events.clear();
}

TEST_F(EditObjects, FindItemSearchesTheWholeWindowTreeDepthFirst) {
    DDEV d;
    LINE_PROPERTY lp;
    lp.set_colour(6);
    TEST_OBJECT o1(&d, &lp), o2(&d, &lp), o3(&d, &lp);
    o1.set_id(11);
    o2.set_id(12);
    o3.set_id(13);
    o2.make_connected(1);
    EDIT_OBJECT_LIST top(nullptr);
    TEST_EDIT *a = new TEST_EDIT("a", &o1, nullptr);
    TEST_EDIT *a1 = new TEST_EDIT("a1", &o2, nullptr);
    TEST_EDIT *a1x = new TEST_EDIT("a1x", &o3, nullptr);
    TEST_EDIT *b = new TEST_EDIT("b", &o3, nullptr);
    top.append(a);
    top.append(b);
    a->get_edit_object_list()->append(a1);
    a1->get_edit_object_list()->append(a1x);
    EXPECT_EQ(a->get_id(), 11);
    EXPECT_EQ(a->get_ddev(), &d);
    EXPECT_EQ(a->get_colour(), 6);
    EXPECT_NE(a->get_property(), o1.get_property()) << "the object takes a property of its own to change";
    EXPECT_TRUE(a1->is_connected());
    // From the deepest list: id 13 is first met below a, before b.
    EXPECT_EQ(a1x->get_parent_edit_object_list()->find_item(13), a1x);
    EXPECT_EQ(b->get_edit_object_list()->find_item(11), a);
    EXPECT_EQ(top.find_item(12), a1);
    EXPECT_EQ(top.find_item(99), nullptr);
    EXPECT_EQ(a1x->get_parent_edit_object_list()->get_top_list(), &top);
    TEST_EDIT fresh("fresh");
    EXPECT_EQ(fresh.get_id(), -1);
    EXPECT_TRUE(fresh.is_visible());
    EXPECT_FALSE(fresh.is_connected());
}

// A drag that hands its place in a list to an inner frame, as the text
// box and group drags do: the search does not go below it, though a list
// below the frame finds the window's list as its top.
class FRAMED_EDIT : public TEST_EDIT {
  public:
    FRAMED_EDIT(std::string n, GRAPHIC_OBJECT_CORE *edited, GRAPHIC_OBJECT_CORE *frame_of)
        : TEST_EDIT(std::move(n), edited, nullptr), frame(new TEST_EDIT(name + ".frame", frame_of, nullptr)) {}
    ~FRAMED_EDIT() override {
        frame->set_parent_edit_object_list(nullptr);
        delete frame;
    }
    EDIT_OBJECT_LIST *get_edit_object_list() override { return frame->get_edit_object_list(); }
    EDIT_OBJECT_LIST *get_parent_edit_object_list() override { return frame->get_parent_edit_object_list(); }
    void set_parent_edit_object_list(EDIT_OBJECT_LIST *l) override { frame->set_parent_edit_object_list(l); }
    TEST_EDIT *frame;
};

// find_item answers from a count of ids kept through every change of the
// tree; it must give what walking the tree gives, the first depth first,
// from any list, while ids are held once, several times or not at all.
TEST_F(EditObjects, FindItemAgreesWithTheWalkThroughAddsAndRemovals) {
    DDEV d;
    LINE_PROPERTY lp;
    const int ids = 300;
    std::vector<std::unique_ptr<TEST_OBJECT>> objects;
    for (int i = 0; i < ids; i++) {
        objects.emplace_back(new TEST_OBJECT(&d, &lp));
        objects.back()->set_id(i + 1);
    }
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        auto pick = [&](int n) { return (int)(rng() % (unsigned)n); };
        // Few ids: most are held several times; many: most once.
        const int span = seed % 2 ? 6 : ids;
        EDIT_OBJECT_LIST top(nullptr);
        std::vector<EDIT_OBJECT *> orphans;  // trees of no list, owned here
        // Every list below top or an orphan, frames' lists too, in walk order.
        std::function<void(EDIT_OBJECT_LIST *, std::vector<EDIT_OBJECT_LIST *> *)> below =
            [&](EDIT_OBJECT_LIST *l, std::vector<EDIT_OBJECT_LIST *> *all) {
                all->push_back(l);
                for (int i = 0; i < l->get_len(); i++)
                    if (EDIT_OBJECT *e = l->get(i)) below(e->get_edit_object_list(), all);
            };
        auto lists = [&] {
            std::vector<EDIT_OBJECT_LIST *> all;
            below(&top, &all);
            for (EDIT_OBJECT *o : orphans) below(o->get_edit_object_list(), &all);
            return all;
        };
        auto make = [&](int k) -> EDIT_OBJECT * {
            GRAPHIC_OBJECT_CORE *o = objects[(size_t)pick(span)].get();
            std::string n = "e" + std::to_string(k);
            if (pick(5) == 0) return new FRAMED_EDIT(n, o, objects[(size_t)pick(ids)].get());
            return new TEST_EDIT(n, o, nullptr);
        };
        // The first searches come only after some building, so that the
        // count starts from a tree that is there already.
        int first_search = (int)seed * 9 % 40;
        int appended = 0, removed = 0, found = 0, largest = 0;
        for (int step = 0; step < 400; step++) {
            std::vector<EDIT_OBJECT_LIST *> all = lists();
            EDIT_OBJECT_LIST *l = all[(size_t)pick((int)all.size())];
            int op = pick(10);
            if (op < 4 || l->get_len() == 0) {
                l->append(make(step));
                appended++;
            } else if (op == 4 && !orphans.empty()) {
                // A tree built on its own joins; not into itself.
                size_t k = (size_t)pick((int)orphans.size());
                std::vector<EDIT_OBJECT_LIST *> own;
                below(orphans[k]->get_edit_object_list(), &own);
                if (std::find(own.begin(), own.end(), l) != own.end()) continue;
                l->append(orphans[k]);
                orphans.erase(orphans.begin() + (long)k);
                appended++;
            } else {
                int i = pick(l->get_len());
                EDIT_OBJECT *e = l->get(i);
                removed++;
                switch (op) {
                case 5: l->delete_item(i); break;
                case 6:
                case 7:
                    if (!e) break;
                    if (op == 6) l->extract(i);
                    else l->extract(e);
                    // A framed one's frame still names the list it left.
                    e->set_parent_edit_object_list(nullptr);
                    orphans.push_back(e);
                    break;
                case 8:
                    // Leaves its list on its own (the frame holds the place
                    // of a framed one, so those go through the list).
                    if (e && !dynamic_cast<FRAMED_EDIT *>(e)) delete e;
                    else l->delete_item(i);
                    break;
                default: l->reset_len(); break;
                }
            }
            if (step < first_search) continue;
            std::vector<EDIT_OBJECT_LIST *> now = lists();
            largest = std::max(largest, (int)now.size());
            for (EDIT_OBJECT_LIST *from : now) {
                EDIT_OBJECT_LIST *t = from->get_top_list();
                for (OBJ_ID id = 0; id <= span; id++) {
                    EDIT_OBJECT *walked = t->xfind_item(id);
                    ASSERT_EQ(from->find_item(id), walked) << "step " << step << " id " << id;
                    found += walked != nullptr;
                }
            }
        }
        EXPECT_GT(appended, 150);
        EXPECT_GT(removed, 80);
        EXPECT_GT(found, 5000);
        EXPECT_GT(largest, 40);
        for (EDIT_OBJECT *o : orphans) delete o;
    }
}

// A press takes many members out of the middle of long lists (a line one
// of whose ends had joined becomes a whole move) between appends, moves
// and look-ups, with nothing reading the lists by position meanwhile: what
// they leave behind must never show, not to look-ups, not to the dependents
// of a member moving to another list, not when the lists are read again.
TEST_F(EditObjects, MembersTakenOutInARowLeaveNoTraceInTheList) {
    DDEV d;
    LINE_PROPERTY lp;
    const int ids = 40;
    std::vector<std::unique_ptr<TEST_OBJECT>> objects;
    for (int i = 0; i < ids; i++) {
        objects.emplace_back(new TEST_OBJECT(&d, &lp));
        objects.back()->set_id(i + 1);
    }
    for (unsigned seed = 1; seed <= 4; seed++) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        auto pick = [&](int n) { return (int)(rng() % (unsigned)n); };
        int made = 0;
        auto make = [&] { return new TEST_EDIT("e" + std::to_string(made++), objects[(size_t)pick(ids)].get(), nullptr); };
        EDIT_OBJECT_LIST lists[2] = {EDIT_OBJECT_LIST(nullptr), EDIT_OBJECT_LIST(nullptr)};
        std::vector<EDIT_OBJECT *> model[2];
        std::map<EDIT_OBJECT *, std::vector<EDIT_OBJECT *>> deps;
        auto first_in = [&](const std::vector<EDIT_OBJECT *> &m, OBJ_ID id) -> EDIT_OBJECT * {
            for (EDIT_OBJECT *e : m) {
                if (e->get_id() == id) return e;
                for (EDIT_OBJECT *x : deps[e])
                    if (x->get_id() == id) return x;
            }
            return nullptr;
        };
        auto check = [&](int step) {
            for (int k = 0; k < 2; k++) {
                ASSERT_EQ(lists[k].get_len(), (int)model[k].size()) << "step " << step;
                for (int i = 0; i < lists[k].get_len(); i++) {
                    EDIT_OBJECT *e = lists[k].get(i);
                    ASSERT_EQ(e, model[k][(size_t)i]) << "step " << step;
                    EDIT_OBJECT_LIST *own = e->get_edit_object_list();
                    ASSERT_EQ(own->get_len(), (int)deps[e].size()) << "step " << step;
                    for (int j = 0; j < own->get_len(); j++) ASSERT_EQ(own->get(j), deps[e][(size_t)j]) << "step " << step;
                }
            }
        };
        lists[0].find_item(0);  // the first list keeps its id count from here on
        int taken = 0, moved = 0, found = 0;
        for (int step = 0; step < 3000; step++) {
            int w = pick(2);
            std::vector<EDIT_OBJECT *> &m = model[w];
            int op = m.empty() ? 0 : pick(10);
            EDIT_OBJECT *e = m.empty() ? nullptr : m[(size_t)pick((int)m.size())];
            if (op <= 3) {
                EDIT_OBJECT *n = make();
                lists[w].append(n);
                m.push_back(n);
            } else if (op == 4) {  // a dependent joins
                EDIT_OBJECT *x = make();
                e->get_edit_object_list()->append(x);
                deps[e].push_back(x);
            } else if (op == 5 || op == 6) {  // leaves on its own, from anywhere
                deps.erase(e);
                m.erase(std::find(m.begin(), m.end(), e));
                delete e;
                taken++;
            } else if (op == 7 && !deps[e].empty()) {
                std::vector<EDIT_OBJECT *> &x = deps[e];
                size_t at = (size_t)pick((int)x.size());
                delete x[at];
                x.erase(x.begin() + (long)at);
                taken++;
            } else if (op == 8) {  // to the other list's end, with its dependents
                ASSERT_EQ(lists[w].extract(e), e);
                m.erase(std::find(m.begin(), m.end(), e));
                lists[1 - w].append(e);
                model[1 - w].push_back(e);
                moved++;
            } else if (op == 9) {
                OBJ_ID id = pick(ids) + 1;
                EDIT_OBJECT *want = first_in(model[0], id);
                ASSERT_EQ(lists[0].find_item(id), want) << "step " << step << " id " << id;
                if (!model[0].empty()) {
                    ASSERT_EQ(model[0][0]->get_edit_object_list()->find_item(id), want) << "step " << step;
                }
                ASSERT_EQ(lists[1].xfind_item(id), first_in(model[1], id)) << "step " << step;
                found += want != nullptr;
            }
            // Read by position only now and then, so that many places are
            // left behind in between.
            if (step % 250 == 249) check(step);
            if (HasFatalFailure()) return;
        }
        check(3000);
        EXPECT_GT(taken, 400);
        EXPECT_GT(moved, 150);
        EXPECT_GT(found, 100);
    }
    events.clear();
}

// An edit object holds the shared property of the object it was made from,
// and the object fixed from it holds the same one; a property the object
// keeps to itself is copied, so that changing it leaves the drag alone.
TEST_F(EditObjects, AnEditObjectHoldsASharedPropertyAndCopiesOneThatMayChange) {
    DDEV d;
    LINE_PROPERTY lp;
    lp.set_colour(6);
    lp.set_line_thickness(3);
    TEST_OBJECT o1(&d, &lp), o2(&d, &lp);
    const PROPERTY *p = o1.read_property();
    ASSERT_TRUE(p->is_shared());
    ASSERT_EQ(o2.read_property(), p);
    EXPECT_EQ(p->get_holder_cnt(), 2);
    {
        TEST_EDIT a("a", &o1, nullptr);
        EXPECT_EQ(a.get_property(), p);
        EXPECT_EQ(p->get_holder_cnt(), 3);
        std::unique_ptr<TEST_OBJECT> fixed(new TEST_OBJECT(&d, a.get_property()));
        EXPECT_EQ(fixed->read_property(), p) << "the fixed object holds the same property";
        EXPECT_EQ(p->get_holder_cnt(), 4);
        // The object takes its own and changes it: the drag keeps what it
        // was made with.
        o1.get_property()->set_colour(13);
        EXPECT_EQ(a.get_property(), p);
        EXPECT_EQ(a.get_property()->get_colour(), 6);
        EXPECT_EQ(a.get_colour(), 6);
        EXPECT_EQ(p->get_holder_cnt(), 3);
    }
    EXPECT_EQ(p->get_holder_cnt(), 1) << "the edit object and the fixed one let it go";

    // The edit object outlives its object and is the last holder; the
    // object fixed from it keeps the property after the edit object goes.
    LINE_PROPERTY only;
    only.set_colour(9);
    TEST_OBJECT *gone = new TEST_OBJECT(&d, &only);
    TEST_EDIT *b = new TEST_EDIT("b", gone, nullptr);
    delete gone;
    ASSERT_TRUE(b->get_property()->is_shared());
    EXPECT_EQ(b->get_property()->get_holder_cnt(), 1);
    EXPECT_EQ(b->get_property()->get_colour(), 9);
    std::unique_ptr<TEST_OBJECT> kept(new TEST_OBJECT(&d, b->get_property()));
    delete b;
    ASSERT_TRUE(kept->read_property()->is_shared());
    EXPECT_EQ(kept->read_property()->get_holder_cnt(), 1);
    EXPECT_EQ(kept->read_property()->get_colour(), 9);

    // A property of the object's own is copied: changing it later does not
    // reach the edit object.
    PROPERTY *own = o2.get_property();
    ASSERT_FALSE(own->is_shared());
    TEST_EDIT c("c", &o2, nullptr);
    EXPECT_NE(c.get_property(), own);
    EXPECT_TRUE(c.get_property()->same_as(own));
    own->set_colour(12);
    own->set_line_thickness(1);
    EXPECT_EQ(c.get_property()->get_colour(), 6);
    EXPECT_EQ(c.get_property()->get_line_thickness(), 3);
    EXPECT_EQ(c.get_colour(), 6);
}

// The edit objects of a press come from the object pools, and emptying the
// list gives back every chunk, the dependents' and their properties' too.
TEST_F(EditObjects, EmptyingAListGivesBackEveryChunkItsMembersTook) {
    if (!object_pool::active()) GTEST_SKIP() << "no pools in a sanitizer build";
    DDEV d;
    LINE_PROPERTY lp;
    TEST_OBJECT o(&d, &lp);
    long before = object_pool::chunks_in_use();
    EDIT_OBJECT_LIST top(nullptr);
    int made = 0;
    for (int i = 0; i < 200; i++) {
        TEST_EDIT *e = i % 2 ? new TEST_EDIT("e", &o, nullptr) : new TEST_EDIT("e");
        made++;
        for (int k = 0; k < i % 4; k++, made++) e->get_edit_object_list()->append(new TEST_EDIT("dep", &o, nullptr));
        top.append(e);
    }
    EXPECT_GE(object_pool::chunks_in_use() - before, made);
    top.reset_len();
    EXPECT_EQ(object_pool::chunks_in_use(), before);
    events.clear();
}

TEST_F(EditObjects, FixGivesTheFirstObjectInMemberOrder) {
    DDEV d;
    std::unique_ptr<TEST_OBJECT> r2(new TEST_OBJECT(&d)), r3(new TEST_OBJECT(&d));
    EDIT_OBJECT_LIST l(nullptr);
    l.append(new TEST_EDIT("one"));
    l.append(new TEST_EDIT("two", r2.get()));
    l.append(new TEST_EDIT("three", r3.get()));
    EXPECT_EQ(l.fix_object(0, 0, &d), r2.get());
    EXPECT_EQ(events, (std::vector<std::string>{"fix one", "fix two"}));
    EXPECT_EQ(l.fix_object(0, 0, &d), r3.get());
    EXPECT_EQ(l.fix_object(0, 0, &d), nullptr);
    // The dependents of an edit object follow it and are fixed with it.
    TEST_EDIT *p = new TEST_EDIT("parent");
    p->get_edit_object_list()->append(new TEST_EDIT("dep", r2.get()));
    l.append(p);
    events.clear();
    l.adjust_all_objects(5, 6);
    EXPECT_EQ(events, (std::vector<std::string>{"adjust one", "adjust two", "adjust three", "adjust parent",
                                                "adjust dep"}));
    EXPECT_EQ(p->get_x(), 5);
    EXPECT_EQ(p->get_edit_object_list()->get(0)->get_y(), 6);
    EXPECT_EQ(p->fix_glued_object(0, 0, &d), r2.get());
}

TEST_F(EditObjects, EraseDrawsTheBandAgain) {
    TEST_EDIT e("band");
    e.erase_alpha_object(3, 4);
    EXPECT_EQ(events, std::vector<std::string>{"draw band 3,4"});
    EXPECT_EXIT(e.reset_object(0, 0), ::testing::ExitedWithCode(1), "virtual function not re-defined by derived class");
    EXPECT_EXIT(e.is_p1_being_edited(), ::testing::ExitedWithCode(1), "object does not have overloaded virtual function");
    EXPECT_EQ(e.get_parent_glue_point_id().as_int(), 0);
}

TEST_F(EditObjects, DumpShowsTypesFullAddressesAndNesting) {
    EDIT_OBJECT_LIST top(nullptr);
    TEST_EDIT *a = new TEST_EDIT("a"), *b = new TEST_EDIT("b"), *c = new TEST_EDIT("c");
    a->type = rectangle_edit_object_maxsb_edit_object_type;
    a->info = " [info]";
    b->type = glue_edit_object_mcsrconf_edit_object_type;
    c->type = gluepoint_edit_object_edit_object_type;
    top.append(a);
    a->get_edit_object_list()->append(b);
    b->get_edit_object_list()->append(c);
    LogCapture cap;
    top.dump();
    char want[512];
    snprintf(want, sizeof want,
             "\nEDIT_OBJECT_LIST dump\nrectangle_edit_object_maxsb:0x%016" PRIXPTR " [info]\n"
             ".. glue_edit_object_mcsrconf:0x%016" PRIXPTR "\n.. .. \nid 70 not defined in map\n.. .. type 70:0x%016" PRIXPTR
             "\n",
             (uintptr_t)a, (uintptr_t)b, (uintptr_t)c);
    EXPECT_EQ(cap.text(), want);
    EXPECT_EQ(line_edit_object_sasb_edit_object_type, 23);
    EXPECT_EQ(glue_edit_object_new_obj_edit_object_type, 55);
    EXPECT_EQ(code_edit_object_new_obj_edit_object_type, 73);
    EXPECT_STREQ(EDIT_OBJECT::get_debug_name(54), "glue_edit_object_sccr");
    EXPECT_STREQ(EDIT_OBJECT::get_debug_name(0), "arc_edit_object_mcmems");
    EXPECT_STREQ(EDIT_OBJECT::get_debug_name(49), "curve_edit_object_edx");
    for (int t : {50, 69, 70, 71, 74, 255, -1}) EXPECT_EQ(EDIT_OBJECT::get_debug_name(t), nullptr) << t;
}

TEST(GluePointId, AllocationWrapsAndReleases) {
    GLUE_POINT_ID::reset_registry();
    GLUE_OBJECT *g = reinterpret_cast<GLUE_OBJECT *>(0x10);  // never dereferenced without glue services
    GLUE_POINT_ID a(g), b(g);
    EXPECT_EQ(a.as_int(), 1);
    EXPECT_EQ(b.as_int(), 2);
    EXPECT_TRUE(a.valid());
    EXPECT_TRUE(a.match(g));
    EXPECT_FALSE(a.match(reinterpret_cast<GLUE_OBJECT *>(0x20)));
    a.set_glue_point(nullptr);
    EXPECT_EQ(a.as_int(), 0);
    EXPECT_FALSE(GLUE_POINT_ID(1).valid());
    for (int v : {0, 16384, -1, 99999}) {
        EXPECT_FALSE(GLUE_POINT_ID(v).valid()) << v;
        EXPECT_EQ(GLUE_POINT_ID(v).get_glue_point(), nullptr) << v;
    }
    // Ids go on from 3; after 16383 the free ones from 1 upward.
    std::vector<GLUE_POINT_ID> ids;
    for (int i = 3; i <= 16383; i++) ids.emplace_back(g);
    EXPECT_EQ(ids.front().as_int(), 3);
    EXPECT_EQ(ids.back().as_int(), 16383);
    EXPECT_EQ(GLUE_POINT_ID::ids_left(), 1);
    GLUE_POINT_ID c(g);
    EXPECT_EQ(c.as_int(), 1);
    EXPECT_EQ(GLUE_POINT_ID::ids_left(), 0);
    {
        // None left: said, and the id stays 0 (no glue point can name it).
        LogCapture log;
        GLUE_POINT_ID d(g);
        EXPECT_EQ(d.as_int(), 0);
        EXPECT_FALSE(d.valid());
        EXPECT_EQ(GLUE_POINT_ID::ids_left(), 0);
        EXPECT_NE(log.text().find("could not allocate GLUE_POINT_ID\n"), std::string::npos) << log.text();
    }
    ids[100].set_glue_point(nullptr);
    GLUE_POINT_ID e(g);
    EXPECT_EQ(e.as_int(), 103);
    GLUE_POINT_ID::reset_registry();
    EXPECT_EXIT(GLUE_POINT_ID(7).set_glue_point(nullptr), ::testing::ExitedWithCode(1), "invalid glue_point_id");
    EXPECT_EXIT(GLUE_POINT_ID(0).set_glue_point(nullptr), ::testing::ExitedWithCode(1), "invalid glue_point_id");
}

TEST(GluePointId, TranslationRecordsOnlyRealIds) {
    GLUE_POINT_ID::reset_registry();
    GLUE_POINT_ID(5).set_xlat(GLUE_POINT_ID(40));
    for (int bad : {0, -1, 16384, 99999}) GLUE_POINT_ID(bad).set_xlat(GLUE_POINT_ID(41));
    const struct {
        int from, to;
    } cases[] = {{5, 40}, {6, 0}, {0, 0}, {-1, 0}, {16384, 0}, {99999, 0}, {16383, 0}};
    for (auto &c : cases) {
        GLUE_POINT_ID id(c.from);
        id.xlat_id();
        EXPECT_EQ(id.as_int(), c.to) << c.from;
    }
    // An outermost copy starts afresh, a nested one shares, a copy during a
    // read keeps the read's translation.
    GLUE_POINT_ID::begin_copy();
    GLUE_POINT_ID id5(5);
    id5.xlat_id();
    EXPECT_EQ(id5.as_int(), 0);
    GLUE_POINT_ID(5).set_xlat(GLUE_POINT_ID(42));
    GLUE_POINT_ID::begin_copy();
    GLUE_POINT_ID n5(5);
    n5.xlat_id();
    EXPECT_EQ(n5.as_int(), 42);
    GLUE_POINT_ID::end_copy();
    GLUE_POINT_ID::end_copy();
    GLUE_POINT_ID::begin_read();
    GLUE_POINT_ID before(5);
    before.xlat_id();
    EXPECT_EQ(before.as_int(), 0) << "a read starts afresh";
    GLUE_POINT_ID(5).set_xlat(GLUE_POINT_ID(43));
    GLUE_POINT_ID::begin_copy();
    GLUE_POINT_ID r5(5);
    r5.xlat_id();
    EXPECT_EQ(r5.as_int(), 43);
    GLUE_POINT_ID::end_copy();
    GLUE_POINT_ID::end_read();
}

TEST(GluePointId, CopiesOfObjectListsStartFromAnEmptyTranslation) {
    GLUE_POINT_ID::reset_registry();
    GLUE_POINT_ID(9).set_xlat(GLUE_POINT_ID(77));
    DDEV d;
    OBJECT_LIST src;
    src.append(new TEST_OBJECT(&d));
    OBJECT_LIST copy(&src);
    GLUE_POINT_ID id(9);
    id.xlat_id();
    EXPECT_EQ(id.as_int(), 0) << "the earlier entry is gone";
}

TEST(GlueToList, GrowsAndFinds) {
    GLUED_TO_LIST l;
    for (int i = 1; i <= 40; i++) l.append(GLUE_POINT_ID(i * 2));
    EXPECT_EQ(l.get_len(), 40);
    EXPECT_EQ(l.get(39).as_int(), 80);
    EXPECT_EQ(l.find(GLUE_POINT_ID(30)), 14);
    EXPECT_EQ(l.find(GLUE_POINT_ID(31)), -1);
    EXPECT_EXIT(l.get(40), ::testing::ExitedWithCode(1), "invalid index");
}

}  // namespace
