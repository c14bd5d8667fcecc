// Object lists: ownership, growth, renumbering, squeezing and copies.
#include <gtest/gtest.h>

#include <vector>

#include "objects/object_list.h"
#include "test_kinds.h"

namespace {

// The tests fill lists with TEST_OBJECTs built on this one device and read the order back through
// labels(), which shows an empty slot as "-". Ownership is checked by counting: COUNTED adds to a
// global in its destructor, and the tally is compared with what the list should have deleted so
// far. An object that leaves through extract() belongs to the caller, who deletes it or appends it
// again. Bad indexes end the program, so those calls run in a child process.
DDEV ddev;

TEST_OBJECT *obj(const char *label) { return new TEST_OBJECT(&ddev, nullptr, 0, 0, 0, 0, label); }

std::vector<std::string> labels(OBJECT_LIST &l) {
    std::vector<std::string> v;
    for (int i = 0; i < l.get_len(); i++) {
        GRAPHIC_OBJECT_CORE *o = l.get(i);
        v.push_back(o ? static_cast<TEST_OBJECT *>(o)->label : "-");
    }
    return v;
}

// Counts destructions to prove the list owns its objects.
int destroyed = 0;
struct COUNTED : TEST_OBJECT {
    explicit COUNTED(const char *l) : TEST_OBJECT(&ddev, nullptr, 0, 0, 0, 0, l) {}
    // Being an override, it also runs when the list deletes through a base pointer.
    ~COUNTED() override { destroyed++; }
};

TEST(ObjectList, GrowsBySixteen) {
    OBJECT_LIST l;
    EXPECT_EQ(l.get_capacity(), 0);
    // Sixteen appends exactly fill the first step from 0 to 16; the 17th object forces the second,
    // to 32.
    for (int i = 0; i < 16; i++) l.append(obj("x"));
    EXPECT_EQ(l.get_capacity(), 16);
    l.append(obj("17th"));
    EXPECT_EQ(l.get_capacity(), 32);
    EXPECT_EQ(l.get_len(), 17);
    EXPECT_EQ(static_cast<TEST_OBJECT *>(l.get(16))->label, "17th");
}

TEST(ObjectList, SqueezeRemovesEmptySlotsInOrder) {
    OBJECT_LIST l;
    l.append(obj("A"));
    l.append(obj("B"));
    EXPECT_EQ(l.squeeze(), 0);
    EXPECT_EQ(labels(l), (std::vector<std::string>{"A", "B"}));

    l.insert_item(obj("n1"), 1);
    l.append(obj("n2"));
    delete l.extract(1);
    // Extracting leaves a hole instead of closing the gap, so n2 is still at index 3 after index 1
    // was emptied.
    delete l.extract(3);
    EXPECT_EQ(labels(l), (std::vector<std::string>{"A", "-", "B", "-"}));
    EXPECT_EQ(l.squeeze(), 2);
    EXPECT_EQ(labels(l), (std::vector<std::string>{"A", "B"}));
}

TEST(ObjectList, InsertAndSwapRenumber) {
    OBJECT_LIST l;
    for (const char *s : {"a", "b", "c"}) l.append(obj(s));
    // Ids start equal to the indexes, so a later mismatch comes from the insert or the swap.
    for (int i = 0; i < 3; i++) l.get(i)->set_id(i);

    l.insert_item(obj("end"), 3);  // at the length: appends
    EXPECT_EQ(l.get(3)->get_id(), 3);
    l.insert_item(obj("front"), 0);
    EXPECT_EQ(labels(l), (std::vector<std::string>{"front", "a", "b", "c", "end"}));
    for (int i = 0; i < l.get_len(); i++) EXPECT_EQ(l.get(i)->get_id(), i);

    l.swap(0, 2);
    EXPECT_EQ(labels(l), (std::vector<std::string>{"b", "a", "front", "c", "end"}));
    // Ids follow the slot, not the object: "front" had id 0 and now answers 2.
    EXPECT_EQ(l.get(0)->get_id(), 0);
    EXPECT_EQ(l.get(2)->get_id(), 2);
}

TEST(ObjectList, ReplacingDeletingAndClearingDeleteTheObjects) {
    destroyed = 0;
    {
        OBJECT_LIST l;
        for (const char *s : {"a", "b", "c", "d"}) l.append(new COUNTED(s));
        l.set(0, new COUNTED("a2"));
        EXPECT_EQ(destroyed, 1);
        l.delete_item(1);
        EXPECT_EQ(destroyed, 2);
        EXPECT_EQ(labels(l), (std::vector<std::string>{"a2", "c", "d"}));
        GRAPHIC_OBJECT_CORE *kept = l.extract(2);
        l.reset_len();
        // The extracted "d" is the caller's, so clearing deletes just "a2" and "c": 2 + 2 = 4.
        // Appending it again makes it the fifth.
        EXPECT_EQ(destroyed, 4);
        EXPECT_EQ(l.get_len(), 0);
        EXPECT_EQ(l.get_capacity(), 16) << "clearing keeps the array";
        l.append(kept);
    }
    EXPECT_EQ(destroyed, 5) << "the destructor deletes what is left";
}

TEST(ObjectList, CopiesCloneAndKeepEmptySlots) {
    TestCounters n;
    OBJECT_LIST l;
    for (const char *s : {"a", "b", "c"}) {
        TEST_OBJECT *o = obj(s);
        o->counters = &n;
        l.append(o);
    }
    delete l.extract(1);
    OBJECT_LIST copy(&l);
    EXPECT_EQ(labels(copy), (std::vector<std::string>{"a", "-", "c"}));
    EXPECT_EQ(copy.get_capacity(), l.get_capacity());
    EXPECT_NE(copy.get(0), l.get(0));
    // Two objects are left in the source; the empty slot keeps its place but has nothing to clone.
    EXPECT_EQ(n.xlat, 2) << "every clone's glue points get fresh ids";

    DDEV other;
    OBJECT_LIST moved(&other, &l);
    EXPECT_EQ(static_cast<TEST_OBJECT *>(moved.get(0))->moved_to, &other);
    EXPECT_EQ(static_cast<TEST_OBJECT *>(moved.get(2))->moved_to, &other);
    EXPECT_EQ(static_cast<TEST_OBJECT *>(l.get(0))->moved_to, nullptr);
}

TEST(ObjectList, BadIndexesStopTheProgram) {
    OBJECT_LIST l;
    l.append(obj("a"));
    EXPECT_EXIT(l.get(1), ::testing::ExitedWithCode(1), "invalid index");
    EXPECT_EXIT(l.get(-1), ::testing::ExitedWithCode(1), "invalid index");
    EXPECT_EXIT(l.set(1, nullptr), ::testing::ExitedWithCode(1), "invalid index");
    EXPECT_EXIT(l.delete_item(1), ::testing::ExitedWithCode(1), "invalid index");
    EXPECT_EXIT(l.extract(2), ::testing::ExitedWithCode(1), "invalid index");
    // Inserting at the length appends, so with one object index 1 is valid and 2 is the first to
    // fail.
    EXPECT_EXIT(l.insert_item(obj("x"), 2), ::testing::ExitedWithCode(1), "invalid index");
    EXPECT_EXIT(l.swap(1, 0), ::testing::ExitedWithCode(1), "invalid indx1");
    EXPECT_EXIT(l.swap(0, 1), ::testing::ExitedWithCode(1), "invalid indx2");
}

}  // namespace
