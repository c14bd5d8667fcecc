// Zones, layers, handles and the destroyed-zone queue, without X.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/zone.h"

namespace {

// Removes every layer from the stack and frees queued zones, so that each
// test starts from an empty stack.
class ZoneTest : public ::testing::Test {
  protected:
    void TearDown() override {
        // Positions count from 1, so the count is also the position of the top layer, and the
        // stack is emptied from the top down.
        while (ZONE_ARR::get_zone_layer_cnt() > 0)
            ZONE_ARR::remove_zone_layer(ZONE_ARR::get_zone_layer_cnt());
        ZONE::purge_destroyed_zones();
    }
};

// Both corners belong to the zone: make_zone(0, 0, 99, 99) covers 100 x 100 pixels. The zones are
// not deleted directly; a layer queues the ones it holds when it is destroyed, and the others are
// given up with destroy_zone().
ZONE *make_zone(int x1, int y1, int x2, int y2) {
    ZONE *z = new ZONE();
    z->set_region(x1, y1, x2, y2);
    return z;
}

class RECEIVER : public TASK {
  public:
    // Names are kept in call order, so a test can check which function ran and also that it ran
    // just once.
    std::vector<std::string> calls;
    void pressed(MOUSE *, MOUSE *) { calls.push_back("pressed"); }
    void moved(MOUSE *, MOUSE *) { calls.push_back("moved"); }
};

// Plain functions have no object to record in, so their calls are counted here. A test sets it to
// 0 before it counts.
int plain_calls;
void plain_pressed(MOUSE *, MOUSE *) { plain_calls++; }
// Only needed as something to put in a plain slot.
void plain_ptr(MOUSE *) {}

// The points are chosen by overlap: (60, 60) lies in both a and b, (120, 120) in b alone, and (95,
// 95) in a, b and, once the second layer is pushed, in c.
TEST_F(ZoneTest, HitTestOrderWithinAndAcrossLayers) {
    ZONE_ARR *low = new ZONE_ARR();
    ZONE *a = make_zone(0, 0, 99, 99);
    ZONE *b = make_zone(50, 50, 149, 149);
    low->push(a);
    low->push(b);
    ZONE_ARR::push_zone_layer(low);

    EXPECT_EQ(ZONE::get_zone(60, 60), a) << "first zone added wins in a layer";
    EXPECT_EQ(ZONE::get_zone(120, 120), b);
    EXPECT_EQ(ZONE::get_zone(99, 99), a) << "last row and column are inside";
    EXPECT_EQ(ZONE::get_zone(0, 0), a);
    EXPECT_EQ(ZONE::get_zone(150, 150), nullptr);
    EXPECT_EQ(ZONE::get_zone(-1, 10), nullptr);

    ZONE_ARR *high = new ZONE_ARR();
    ZONE *c = make_zone(90, 90, 200, 200);
    high->push(c);
    // The return value is the layer's position, here 2 on top of the first.
    EXPECT_EQ(ZONE_ARR::push_zone_layer(high), 2);
    EXPECT_EQ(ZONE::get_zone(95, 95), c) << "a higher layer wins";
    EXPECT_EQ(ZONE::get_zone(10, 10), a);

    delete high;
    EXPECT_EQ(ZONE_ARR::get_zone_layer_cnt(), 1) << "a layer's destructor takes it off the stack";
    EXPECT_EQ(ZONE::get_zone(95, 95), a);
    // Only c is counted. It has left the hit test already but is not freed until the queue is
    // purged, which TearDown does.
    EXPECT_EQ(ZONE::destroyed_zone_count(), 1) << "its zones are queued";
    delete low;
}

TEST_F(ZoneTest, LayerStackInsertFindRemove) {
    ZONE_ARR l1, l2, l3;
    ZONE_ARR::push_zone_layer(&l1);
    ZONE_ARR::push_zone_layer(&l3);
    // Inserting at 2 moves l3 from position 2 to 3; removing l2 later moves it back. Removal finds
    // a layer either by pointer or by position.
    ZONE_ARR::insert_zone_layer(2, &l2);
    EXPECT_EQ(ZONE_ARR::find_zone_layer(&l1), 1);
    EXPECT_EQ(ZONE_ARR::find_zone_layer(&l2), 2);
    EXPECT_EQ(ZONE_ARR::find_zone_layer(&l3), 3);
    ZONE_ARR::remove_zone_layer(&l2);
    EXPECT_EQ(ZONE_ARR::find_zone_layer(&l3), 2);
    EXPECT_EQ(ZONE_ARR::find_zone_layer(&l2), -1);
    // The exiting calls run in a child process, so the stack here still holds l1 and l3
    // afterwards.
    EXPECT_EXIT(ZONE_ARR::remove_zone_layer(&l2), ::testing::ExitedWithCode(1), "zone_arr not found");
    // Position 0 is refused because positions start at 1. In the next check 3 is refused because
    // only two layers are left.
    EXPECT_EXIT(ZONE_ARR::insert_zone_layer(0, &l2), ::testing::ExitedWithCode(1), "invalid pos");
    EXPECT_EXIT(ZONE_ARR::remove_zone_layer(3), ::testing::ExitedWithCode(1), "invalid pos");
}

TEST_F(ZoneTest, LayerStackGrowsPastNinetyNine) {
    std::vector<ZONE_ARR *> layers;
    for (int i = 0; i < 150; i++) {
        layers.push_back(new ZONE_ARR());
        EXPECT_EQ(ZONE_ARR::push_zone_layer(layers.back()), i + 1);
    }
    ZONE *z = make_zone(0, 0, 5, 5);
    // Only the top layer gets a zone, so finding it means the search starts at layer 150 and the
    // pointers survived the growth of the stack.
    layers.back()->push(z);
    EXPECT_EQ(ZONE::get_zone(1, 1), z);
    // Deletes from the bottom up, so each destructor has to take its layer out from under all the
    // later ones.
    for (ZONE_ARR *l : layers)
        delete l;
    EXPECT_EQ(ZONE_ARR::get_zone_layer_cnt(), 0);
}

TEST_F(ZoneTest, ZoneArrayGrowthInsertRemove) {
    ZONE_ARR arr;
    ZONE *z[9];
    for (int i = 0; i < 8; i++) {
        z[i] = make_zone(i, i, i, i);
        arr.push(z[i]);
    }
    EXPECT_EQ(arr.get_cnt(), 8);
    z[8] = make_zone(8, 8, 8, 8);
    arr.push(z[8]);
    EXPECT_EQ(arr.get_capacity(), 24) << "a full layer of 8 grows to room for 24";
    ZONE *front = make_zone(0, 0, 0, 0);
    // Inserting at the front shifts the nine zones up by one, so z[8] moves from index 8 to 9;
    // removing front shifts them back.
    arr.insert(0, front);
    EXPECT_EQ(arr.get(0), front);
    EXPECT_EQ(arr.get(1), z[0]);
    EXPECT_EQ(arr.find_zone(z[8]), 9);
    arr.remove_zone(front);
    EXPECT_EQ(arr.get(0), z[0]);
    EXPECT_EQ(arr.get_cnt(), 9);
    EXPECT_EQ(arr.find_zone(front), -1);
    // Nine zones are left, so 9 is one past the last index.
    EXPECT_EXIT(arr.get(9), ::testing::ExitedWithCode(1), "invalid index");
    EXPECT_EXIT(arr.insert(11, z[0]), ::testing::ExitedWithCode(1), "invalid pos = 11");
    EXPECT_EXIT(arr.remove_zone(front), ::testing::ExitedWithCode(1), "zone not found");
    // No longer in the array, so the array's destructor will not queue it and it has to be given
    // up here.
    front->destroy_zone();
}

// A zone works either with a receiver and member functions or with a param and plain functions.
// Whichever is set first fixes the kind, and a call of the other kind ends the program with code
// 1.
TEST_F(ZoneTest, ReceiverAndPlainSlotsRefuseTheMix) {
    RECEIVER r;
    ZONE *z = new ZONE();
    z->set_context(&r);
    EXPECT_EXIT(z->set_param(&r), ::testing::ExitedWithCode(1), "invalid zone non-object use");
    EXPECT_EXIT(z->set_left_button_pressed(plain_pressed), ::testing::ExitedWithCode(1), "invalid zone non-object use");
    z->destroy_zone();

    ZONE *p = new ZONE();
    p->set_param(&r);
    EXPECT_EXIT(p->set_obj_left_button_pressed(task_func(&RECEIVER::pressed)), ::testing::ExitedWithCode(1),
                "invalid zone object use");
    EXPECT_EXIT(p->set_context(&r), ::testing::ExitedWithCode(1), "invalid zone object use");
    p->destroy_zone();

    // Here the slot is set before any receiver or param, so the clash shows only when set_context
    // is called, and with a different message. The zone after this one does the same the other way
    // round. The spelling in the pattern has to match the message as printed.
    ZONE *q = new ZONE();
    q->set_draw_mouse_ptr(plain_ptr);
    EXPECT_EXIT(q->set_context(&r), ::testing::ExitedWithCode(1), "inconsistant use of zone");
    q->destroy_zone();

    ZONE *m = new ZONE();
    m->set_obj_mouse_moved(task_func(&RECEIVER::moved));
    EXPECT_EXIT(m->set_param(&r), ::testing::ExitedWithCode(1), "inconsistant use of zone");
    m->destroy_zone();
}

TEST_F(ZoneTest, EventsDefinedResetAndCopy) {
    RECEIVER r;
    ZONE *z = new ZONE();
    EXPECT_EQ(z->zone_events_defined(), 0);
    EXPECT_EQ(z->obj_zone_events_defined(), 0) << "the default hand pointer does not count";
    z->set_context(&r);
    z->set_obj_left_button_pressed(task_func(&RECEIVER::pressed));
    z->set_obj_mouse_moved(task_func(&RECEIVER::moved));
    z->set_obj_mouse_moved_while_left_button_down(task_func(&RECEIVER::moved));
    // The result is 1 although three slots have been set, so it must not be read as the number of
    // slots.
    EXPECT_EQ(z->obj_zone_events_defined(), 1);

    ZONE *copy = new ZONE();
    // Only the functions come over, so a copy needs its own set_context before its member
    // functions have an object to run on.
    copy->copy_all_mouse_events(z);
    EXPECT_EQ(copy->get_obj_func(ZE_LEFT_BUTTON_PRESSED), task_func(&RECEIVER::pressed));
    EXPECT_EQ(copy->get_context(), nullptr) << "the receiver is not copied";

    z->reset_all_mouse_events();
    // An unused member slot holds TASK::dummy_func, not null, so that is the value to compare
    // with.
    EXPECT_EQ(z->get_obj_func(ZE_LEFT_BUTTON_PRESSED), (TASK_MOUSE_FUNC)&TASK::dummy_func);
    EXPECT_EQ(z->get_obj_func(ZE_MOUSE_MOVED_WHILE_LEFT_BUTTON_DOWN), (TASK_MOUSE_FUNC)&TASK::dummy_func);
    EXPECT_EQ(z->get_obj_func(ZE_MOUSE_MOVED), task_func(&RECEIVER::moved)) << "mouse_moved stays";
    z->destroy_zone();
    copy->destroy_zone();
}

TEST_F(ZoneTest, TagListConstructorAndMemberTable) {
    RECEIVER r;
    // The list sets members by tag; an event's tag is the base of its kind plus the event number.
    // The receiver is cast to TASK * so that the value stored has the type of the context member.
    // Of the id 0x1ff only 0x1ff & 0xff = 0xff is kept.
    ZONE *z = new ZONE({{ZM_X1, 1L}, {ZM_Y1, 2L}, {ZM_X2, 30L}, {ZM_Y2, 40L}, {ZM_GLOBAL_ID, 0x1ffL},
                        {ZM_CONTEXT, (TASK *)&r},
                        {(ZONE_MEMBER_TAG)(ZM_OBJ_BASE + ZE_LEFT_BUTTON_PRESSED), task_func(&RECEIVER::pressed)}});
    EXPECT_EQ(z->x1, 1);
    EXPECT_EQ(z->y2, 40);
    EXPECT_EQ(z->get_global_id(), 0xff) << "ids keep their low 8 bits";
    EXPECT_EQ(z->get_context(), &r);
    EXPECT_EQ(z->get_obj_func(ZE_LEFT_BUTTON_PRESSED), task_func(&RECEIVER::pressed));
    ZONE *copy = new ZONE(z);  // the copy constructor takes every member
    EXPECT_EQ(copy->x2, 30);
    EXPECT_EQ(copy->get_context(), &r);
    // The handle is the exception to the copy: each zone has its own, or looking one up could not
    // tell the two apart.
    EXPECT_NE(copy->get_handle(), z->get_handle());
    z->destroy_zone();
    copy->destroy_zone();

    EXPECT_EXIT(new ZONE({{(ZONE_MEMBER_TAG)500, 1L}}), ::testing::ExitedWithCode(1), "invalid tag 500");

    EXPECT_EQ(zone_member_lookup("x1"), ZM_X1);
    EXPECT_STREQ(zone_member_name(ZM_PLAIN_BASE + ZE_CHAR_RECEIVED), "char_received");
    EXPECT_STREQ(zone_member_name(ZM_OBJ_BASE + ZE_ZONE_ACTIVATED), "obj_zone_activated");
    EXPECT_STREQ(zone_member_name(0), "<<UNDEFINED ZONE MEMBER>>");
    // Maps a plain event tag to the tag of its member function form. A member without such a form,
    // like param, gives -1.
    EXPECT_EQ(zone_member_obj_alt(ZM_PLAIN_BASE + ZE_MOUSE_MOVED), ZM_OBJ_BASE + ZE_MOUSE_MOVED);
    EXPECT_EQ(zone_member_obj_alt(ZM_PARAM), -1);
    EXPECT_EQ(zone_member_lookup("obj_char_received"), ZM_OBJ_BASE + ZE_CHAR_RECEIVED);
}

TEST_F(ZoneTest, HandlesNeverTruncateAndGoStaleWhenFreed) {
    ZONE *z = new ZONE();
    // Zeroed, so it starts with handle 0, which stands for no zone.
    MOUSE m{};
    set_mouse_zone(&m, z);
    EXPECT_NE(m.zone, 0);
    EXPECT_EQ(get_mouse_zone(&m), z);
    // destroy_zone() only queues the zone, so a handler still running can go on using it. The
    // handle turns stale at the purge, not here.
    z->destroy_zone();
    EXPECT_EQ(get_mouse_zone(&m), z) << "a queued zone is still alive";
    ZONE::purge_destroyed_zones();
    EXPECT_EQ(get_mouse_zone(&m), nullptr) << "a freed zone's handle finds nothing";
    // Its slot is reused by the next zone, under another handle.
    ZONE *n = new ZONE();
    // m still carries the old handle. If the new zone were given the same one, m would silently
    // refer to a zone it was never set to.
    EXPECT_NE(n->get_handle(), m.zone);
    EXPECT_EQ(get_mouse_zone(&m), nullptr);
    n->destroy_zone();
    EXPECT_EQ(handle_to_zone(0), nullptr);
    EXPECT_EQ(handle_to_zone(0x7fffffff), nullptr);
}

TEST_F(ZoneTest, QueueTakesEveryZoneOfATurn) {
    // A menu chain whose option lists hold 70 zones, and a frame tree of 500.
    for (int n : {70, 500}) {
        std::vector<int32_t> handles;
        ZONE_ARR *layer = new ZONE_ARR();
        ZONE_ARR::push_zone_layer(layer);
        for (int i = 0; i < n; i++) {
            ZONE *z = make_zone(i, 0, i, 0);
            // Handles are saved as numbers because the zones themselves are gone by the time they
            // are looked up again.
            handles.push_back(z->get_handle());
            layer->push(z);
        }
        // Puts all n zones in the queue at once, with no purge in between, so the queue must hold
        // as many as a layer does.
        delete layer;
        EXPECT_EQ(ZONE::destroyed_zone_count(), n);
        ZONE::purge_destroyed_zones();
        EXPECT_EQ(ZONE::destroyed_zone_count(), 0);
        for (int32_t h : handles)
            ASSERT_EQ(handle_to_zone(h), nullptr);
    }
}

TEST_F(ZoneTest, DestroyedZoneLeftInALayerIsNotHit) {
    ZONE_ARR *layer = new ZONE_ARR();
    ZONE *z = make_zone(0, 0, 10, 10);
    ZONE *under = make_zone(0, 0, 10, 10);
    layer->push(z);
    layer->push(under);
    ZONE_ARR::push_zone_layer(layer);
    // The zone is queued while the layer still points to it. It was added first and would win at
    // (5, 5), so the hit test has to pass over it and find the one below.
    z->destroy_zone();
    EXPECT_EQ(ZONE::get_zone(5, 5), under);
    // Freeing must also take the pointer out of the layer, or the next hit test would read freed
    // memory.
    ZONE::purge_destroyed_zones();
    EXPECT_EQ(layer->get_cnt(), 1) << "the freed zone left the layer";
    EXPECT_EQ(ZONE::get_zone(5, 5), under);
    delete layer;
}

TEST_F(ZoneTest, FifoRing) {
    fifo_struct *f = create_fifo(4);
    // Both tests answer -1 for yes. A read from an empty ring also gives -1, so a stored value
    // that reads back as -1 could not be told from that.
    EXPECT_EQ(fifo_empty(f), -1);
    EXPECT_EQ(fifo_read(f), -1);
    for (unsigned long v = 1; v <= 3; v++)
        EXPECT_EQ(fifo_write(f, v), 0);
    EXPECT_EQ(fifo_full(f), -1) << "a ring of 4 slots holds 3";
    // The refused 9 must leave no trace: the reads below give 1, 2, 3 and 4 only.
    EXPECT_EQ(fifo_write(f, 9), -1);
    EXPECT_EQ(fifo_read(f), 1);
    // The read just before freed one place, so this write succeeds.
    EXPECT_EQ(fifo_write(f, 4), 0) << "wraps round";
    EXPECT_EQ(fifo_read(f), 2);
    EXPECT_EQ(fifo_read(f), 3);
    EXPECT_EQ(fifo_read(f), 4);
    EXPECT_EQ(fifo_empty(f), -1);
    delete_fifo(f);
}

TEST_F(ZoneTest, InvokeFuncPicksMemberOrPlainSlot) {
    RECEIVER r;
    ZONE *obj = new ZONE();
    obj->set_context(&r);
    obj->set_obj_left_button_pressed(task_func(&RECEIVER::pressed));
    ZONE *plain = new ZONE();
    plain->set_left_button_pressed(plain_pressed);

    MOUSE m{};
    set_mouse_zone(&m, obj);
    // Answers for the zone the mouse handle refers to: 1 for the slot that was set, 0 for one left
    // at its default.
    EXPECT_EQ(ZONE::chk_if_defined(&m, ZE_LEFT_BUTTON_PRESSED), 1);
    EXPECT_EQ(ZONE::chk_if_defined(&m, ZE_LEFT_BUTTON_DOWN), 0);
    // invoke_func() is not told the event; it uses the one recorded by this call, so the two must
    // come in this order.
    ZONE::set_current_event(ZE_LEFT_BUTTON_PRESSED, &m);
    ZONE::invoke_func(&m, &m);
    EXPECT_EQ(r.calls, std::vector<std::string>{"pressed"});

    plain_calls = 0;
    // Same mouse and same event, but the zone now has no receiver, so the call must go to the
    // plain function.
    set_mouse_zone(&m, plain);
    ZONE::set_current_event(ZE_LEFT_BUTTON_PRESSED, &m);
    ZONE::invoke_func(&m, &m);
    EXPECT_EQ(plain_calls, 1);
    // 31 is not a valid event number and ends the program instead of reading past the slots.
    EXPECT_EXIT(ZONE::chk_if_defined(&m, 31), ::testing::ExitedWithCode(1), "error 1");
    obj->destroy_zone();
    plain->destroy_zone();
}

}  // namespace
