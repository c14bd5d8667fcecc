// Mouse zones, zone layers and the layer stack.
//
// A ZONE is a screen rectangle (corners inclusive) with thirty handler
// slots.  A zone with a receiver (context) is an object zone and uses its
// member slots (TASK member functions); one without is a plain zone and uses
// plain functions.  Zones live in layers (ZONE_ARR); the layers form a stack
// searched from the top, and within a layer the first zone in array order
// that contains the point wins.
//
// Zones are never freed while an event is handled: destroy_zone() queues a
// zone and the event pump frees the queue at the start of its next turn.
#ifndef VELM_TOOLKIT_ZONE_H
#define VELM_TOOLKIT_ZONE_H

#include <cstdint>
#include <initializer_list>

#include "toolkit/mouse.h"
#include "toolkit/task.h"

// Event kinds, in slot order; the value names the plain slot.
enum ZONE_EVENT : int {
    ZE_NONE = 0,
    ZE_ZONE_ACTIVATED = 1,
    ZE_ZONE_DEACTIVATED,
    ZE_LEFT_BUTTON_PRESSED,
    ZE_LEFT_BUTTON_RELEASED,
    ZE_LEFT_BUTTON_DOWN,
    ZE_LEFT_BUTTON_UP,
    ZE_LEFT_BUTTON_2CLICK,
    ZE_LEFT_BUTTON_3CLICK,
    ZE_RIGHT_BUTTON_PRESSED,
    ZE_RIGHT_BUTTON_RELEASED,
    ZE_RIGHT_BUTTON_DOWN,
    ZE_RIGHT_BUTTON_UP,
    ZE_RIGHT_BUTTON_2CLICK,
    ZE_RIGHT_BUTTON_3CLICK,
    ZE_MIDDLE_BUTTON_PRESSED,
    ZE_MIDDLE_BUTTON_RELEASED,
    ZE_MIDDLE_BUTTON_DOWN,
    ZE_MIDDLE_BUTTON_UP,
    ZE_MIDDLE_BUTTON_2CLICK,
    ZE_MIDDLE_BUTTON_3CLICK,
    ZE_DRAW_MOUSE_PTR,
    ZE_ERASE_MOUSE_PTR,
    ZE_MOUSE_MOVED_WHILE_LEFT_BUTTON_DOWN,
    ZE_MOUSE_MOVED_WHILE_LEFT_BUTTON_UP,
    ZE_MOUSE_MOVED_WHILE_RIGHT_BUTTON_DOWN,
    ZE_MOUSE_MOVED_WHILE_RIGHT_BUTTON_UP,
    ZE_MOUSE_MOVED_WHILE_MIDDLE_BUTTON_DOWN,
    ZE_MOUSE_MOVED_WHILE_MIDDLE_BUTTON_UP,
    ZE_MOUSE_MOVED,
    ZE_CHAR_RECEIVED,
    ZE_COUNT = ZE_CHAR_RECEIVED
};

// Member numbers of the zone member table: the data members, the thirty
// plain slots (ZM_PLAIN_BASE + event kind), "mouse", "char_received_param"
// and the thirty member slots (ZM_OBJ_BASE + event kind).  They are also the
// tags of the tag-list constructor; ZM_END ends a list.
enum ZONE_MEMBER_TAG : int {
    ZM_END = 0,
    ZM_GLOBAL_ID = 1,
    ZM_LOCAL_ID,
    ZM_X1,
    ZM_Y1,
    ZM_X2,
    ZM_Y2,
    ZM_ACTIVE_FUNC,
    ZM_PARAM,
    ZM_CONTEXT,
    ZM_PLAIN_BASE = ZM_CONTEXT,  // + event kind (1..30)
    ZM_MOUSE = ZM_PLAIN_BASE + ZE_COUNT + 1,
    ZM_CHAR_RECEIVED_PARAM,
    ZM_OBJ_BASE = ZM_CHAR_RECEIVED_PARAM,  // + event kind (1..30)
    ZM_COUNT = ZM_OBJ_BASE + ZE_COUNT + 1
};

// The zone member table.
int zone_member_lookup(const char *name);  // number of a member, -1 if none
const char *zone_member_name(int member);  // "<<UNDEFINED ZONE MEMBER>>" if none
int zone_member_obj_alt(int member);       // member slot of a plain slot, -1 if none

// One (tag, value) pair of the tag-list constructor.
struct ZONE_INIT {
    ZONE_MEMBER_TAG tag;
    long ival = 0;
    void *pval = nullptr;
    TASK *task = nullptr;
    ZONE_FUNC func = nullptr;
    ZONE_PTR_FUNC ptr_func = nullptr;
    TASK_MOUSE_FUNC obj_func = nullptr;
    TASK_PTR_FUNC obj_ptr_func = nullptr;

    ZONE_INIT(ZONE_MEMBER_TAG t = ZM_END) : tag(t) {}
    ZONE_INIT(ZONE_MEMBER_TAG t, long v) : tag(t), ival(v) {}
    ZONE_INIT(ZONE_MEMBER_TAG t, void *v) : tag(t), pval(v) {}
    ZONE_INIT(ZONE_MEMBER_TAG t, TASK *v) : tag(t), task(v) {}
    ZONE_INIT(ZONE_MEMBER_TAG t, ZONE_FUNC v) : tag(t), func(v) {}
    ZONE_INIT(ZONE_MEMBER_TAG t, ZONE_PTR_FUNC v) : tag(t), ptr_func(v) {}
    ZONE_INIT(ZONE_MEMBER_TAG t, TASK_MOUSE_FUNC v) : tag(t), obj_func(v) {}
    ZONE_INIT(ZONE_MEMBER_TAG t, TASK_PTR_FUNC v) : tag(t), obj_ptr_func(v) {}
};

// A ring of unsigned longs, empty when the indices are equal, full when it
// holds size - 1 entries.
struct fifo_struct {
    int wr_indx;
    int rd_indx;
    int size;
    unsigned long *fifo;
};
fifo_struct *create_fifo(int n);
void delete_fifo(fifo_struct *f);
long fifo_read(fifo_struct *f);                    // oldest entry, -1 when empty
int fifo_write(fifo_struct *f, unsigned long v);   // 0, or -1 when full
int fifo_empty(fifo_struct *f);                    // -1 true, 0 false
int fifo_full(fifo_struct *f);                     // -1 true, 0 false
static_assert(sizeof(unsigned long) >= sizeof(void *), "fifo slots hold pointers");

class ZONE_ARR;

class ZONE {
  public:
    ZONE();
    explicit ZONE(ZONE *from);  // copies every member
    ZONE(std::initializer_list<ZONE_INIT> list);
    explicit ZONE(const ZONE_INIT *list);  // ended by a ZM_END entry
    ZONE(const ZONE &) = delete;
    ZONE &operator=(const ZONE &) = delete;

    uint8_t global_id;
    uint8_t local_id;
    int32_t x1, y1, x2, y2;
    int32_t active_func;  // event kind being dispatched (ZONE_EVENT), 0 none

    void set_global_id(int id) { global_id = (uint8_t)id; }
    void set_local_id(int id) { local_id = (uint8_t)id; }
    int get_global_id() const { return global_id; }
    int get_local_id() const { return local_id; }
    void set_region(int nx1, int ny1, int nx2, int ny2) {
        x1 = nx1;
        y1 = ny1;
        x2 = nx2;
        y2 = ny2;
    }
    bool contains(int x, int y) const { return x1 <= x && x <= x2 && y1 <= y && y <= y2; }
    void set_mouse(MOUSE *m) { mouse = m; }
    MOUSE *get_mouse() const { return mouse; }
    void *get_param() const { return param; }
    void set_param(void *p);
    TASK *get_context() const { return context; }
    void set_context(TASK *receiver);
    void set_char_received_param(void *p) { char_received_param = p; }
    void *get_char_received_param() const { return char_received_param; }
    int32_t get_handle() const { return handle; }

    // Member slots.
    void set_obj_func(ZONE_EVENT kind, TASK_MOUSE_FUNC f);
    TASK_MOUSE_FUNC get_obj_func(ZONE_EVENT kind) const;
    void set_obj_zone_activated(TASK_MOUSE_FUNC f) { set_obj_func(ZE_ZONE_ACTIVATED, f); }
    void set_obj_zone_deactivated(TASK_MOUSE_FUNC f) { set_obj_func(ZE_ZONE_DEACTIVATED, f); }
    void set_obj_left_button_pressed(TASK_MOUSE_FUNC f) { set_obj_func(ZE_LEFT_BUTTON_PRESSED, f); }
    void set_obj_left_button_released(TASK_MOUSE_FUNC f) { set_obj_func(ZE_LEFT_BUTTON_RELEASED, f); }
    void set_obj_left_button_down(TASK_MOUSE_FUNC f) { set_obj_func(ZE_LEFT_BUTTON_DOWN, f); }
    void set_obj_left_button_up(TASK_MOUSE_FUNC f) { set_obj_func(ZE_LEFT_BUTTON_UP, f); }
    void set_obj_left_button_2click(TASK_MOUSE_FUNC f) { set_obj_func(ZE_LEFT_BUTTON_2CLICK, f); }
    void set_obj_left_button_3click(TASK_MOUSE_FUNC f) { set_obj_func(ZE_LEFT_BUTTON_3CLICK, f); }
    void set_obj_right_button_pressed(TASK_MOUSE_FUNC f) { set_obj_func(ZE_RIGHT_BUTTON_PRESSED, f); }
    void set_obj_right_button_released(TASK_MOUSE_FUNC f) { set_obj_func(ZE_RIGHT_BUTTON_RELEASED, f); }
    void set_obj_right_button_down(TASK_MOUSE_FUNC f) { set_obj_func(ZE_RIGHT_BUTTON_DOWN, f); }
    void set_obj_right_button_up(TASK_MOUSE_FUNC f) { set_obj_func(ZE_RIGHT_BUTTON_UP, f); }
    void set_obj_right_button_2click(TASK_MOUSE_FUNC f) { set_obj_func(ZE_RIGHT_BUTTON_2CLICK, f); }
    void set_obj_right_button_3click(TASK_MOUSE_FUNC f) { set_obj_func(ZE_RIGHT_BUTTON_3CLICK, f); }
    void set_obj_middle_button_pressed(TASK_MOUSE_FUNC f) { set_obj_func(ZE_MIDDLE_BUTTON_PRESSED, f); }
    void set_obj_middle_button_released(TASK_MOUSE_FUNC f) { set_obj_func(ZE_MIDDLE_BUTTON_RELEASED, f); }
    void set_obj_middle_button_down(TASK_MOUSE_FUNC f) { set_obj_func(ZE_MIDDLE_BUTTON_DOWN, f); }
    void set_obj_middle_button_up(TASK_MOUSE_FUNC f) { set_obj_func(ZE_MIDDLE_BUTTON_UP, f); }
    void set_obj_middle_button_2click(TASK_MOUSE_FUNC f) { set_obj_func(ZE_MIDDLE_BUTTON_2CLICK, f); }
    void set_obj_middle_button_3click(TASK_MOUSE_FUNC f) { set_obj_func(ZE_MIDDLE_BUTTON_3CLICK, f); }
    void set_obj_draw_mouse_ptr(TASK_PTR_FUNC f);
    void set_obj_erase_mouse_ptr(TASK_PTR_FUNC f);
    void set_obj_mouse_moved_while_left_button_down(TASK_MOUSE_FUNC f) { set_obj_func(ZE_MOUSE_MOVED_WHILE_LEFT_BUTTON_DOWN, f); }
    void set_obj_mouse_moved_while_left_button_up(TASK_MOUSE_FUNC f) { set_obj_func(ZE_MOUSE_MOVED_WHILE_LEFT_BUTTON_UP, f); }
    void set_obj_mouse_moved_while_right_button_down(TASK_MOUSE_FUNC f) { set_obj_func(ZE_MOUSE_MOVED_WHILE_RIGHT_BUTTON_DOWN, f); }
    void set_obj_mouse_moved_while_right_button_up(TASK_MOUSE_FUNC f) { set_obj_func(ZE_MOUSE_MOVED_WHILE_RIGHT_BUTTON_UP, f); }
    void set_obj_mouse_moved_while_middle_button_down(TASK_MOUSE_FUNC f) { set_obj_func(ZE_MOUSE_MOVED_WHILE_MIDDLE_BUTTON_DOWN, f); }
    void set_obj_mouse_moved_while_middle_button_up(TASK_MOUSE_FUNC f) { set_obj_func(ZE_MOUSE_MOVED_WHILE_MIDDLE_BUTTON_UP, f); }
    void set_obj_mouse_moved(TASK_MOUSE_FUNC f) { set_obj_func(ZE_MOUSE_MOVED, f); }
    void set_obj_char_received(TASK_MOUSE_FUNC f, void *p);
    TASK_PTR_FUNC get_obj_draw_mouse_ptr() const { return obj_draw_ptr; }
    TASK_PTR_FUNC get_obj_erase_mouse_ptr() const { return obj_erase_ptr; }

    // Plain slots.
    void set_func(ZONE_EVENT kind, ZONE_FUNC f);
    ZONE_FUNC get_func(ZONE_EVENT kind) const;
    void set_zone_activated(ZONE_FUNC f) { set_func(ZE_ZONE_ACTIVATED, f); }
    void set_zone_deactivated(ZONE_FUNC f) { set_func(ZE_ZONE_DEACTIVATED, f); }
    void set_left_button_pressed(ZONE_FUNC f) { set_func(ZE_LEFT_BUTTON_PRESSED, f); }
    void set_left_button_released(ZONE_FUNC f) { set_func(ZE_LEFT_BUTTON_RELEASED, f); }
    void set_left_button_down(ZONE_FUNC f) { set_func(ZE_LEFT_BUTTON_DOWN, f); }
    void set_left_button_up(ZONE_FUNC f) { set_func(ZE_LEFT_BUTTON_UP, f); }
    void set_left_button_2click(ZONE_FUNC f) { set_func(ZE_LEFT_BUTTON_2CLICK, f); }
    void set_left_button_3click(ZONE_FUNC f) { set_func(ZE_LEFT_BUTTON_3CLICK, f); }
    void set_right_button_pressed(ZONE_FUNC f) { set_func(ZE_RIGHT_BUTTON_PRESSED, f); }
    void set_right_button_released(ZONE_FUNC f) { set_func(ZE_RIGHT_BUTTON_RELEASED, f); }
    void set_right_button_down(ZONE_FUNC f) { set_func(ZE_RIGHT_BUTTON_DOWN, f); }
    void set_right_button_up(ZONE_FUNC f) { set_func(ZE_RIGHT_BUTTON_UP, f); }
    void set_right_button_2click(ZONE_FUNC f) { set_func(ZE_RIGHT_BUTTON_2CLICK, f); }
    void set_right_button_3click(ZONE_FUNC f) { set_func(ZE_RIGHT_BUTTON_3CLICK, f); }
    void set_middle_button_pressed(ZONE_FUNC f) { set_func(ZE_MIDDLE_BUTTON_PRESSED, f); }
    void set_middle_button_released(ZONE_FUNC f) { set_func(ZE_MIDDLE_BUTTON_RELEASED, f); }
    void set_middle_button_down(ZONE_FUNC f) { set_func(ZE_MIDDLE_BUTTON_DOWN, f); }
    void set_middle_button_up(ZONE_FUNC f) { set_func(ZE_MIDDLE_BUTTON_UP, f); }
    void set_middle_button_2click(ZONE_FUNC f) { set_func(ZE_MIDDLE_BUTTON_2CLICK, f); }
    void set_middle_button_3click(ZONE_FUNC f) { set_func(ZE_MIDDLE_BUTTON_3CLICK, f); }
    void set_draw_mouse_ptr(ZONE_PTR_FUNC f);
    void set_erase_mouse_ptr(ZONE_PTR_FUNC f);
    void set_mouse_moved_while_left_button_down(ZONE_FUNC f) { set_func(ZE_MOUSE_MOVED_WHILE_LEFT_BUTTON_DOWN, f); }
    void set_mouse_moved_while_left_button_up(ZONE_FUNC f) { set_func(ZE_MOUSE_MOVED_WHILE_LEFT_BUTTON_UP, f); }
    void set_mouse_moved_while_right_button_down(ZONE_FUNC f) { set_func(ZE_MOUSE_MOVED_WHILE_RIGHT_BUTTON_DOWN, f); }
    void set_mouse_moved_while_right_button_up(ZONE_FUNC f) { set_func(ZE_MOUSE_MOVED_WHILE_RIGHT_BUTTON_UP, f); }
    void set_mouse_moved_while_middle_button_down(ZONE_FUNC f) { set_func(ZE_MOUSE_MOVED_WHILE_MIDDLE_BUTTON_DOWN, f); }
    void set_mouse_moved_while_middle_button_up(ZONE_FUNC f) { set_func(ZE_MOUSE_MOVED_WHILE_MIDDLE_BUTTON_UP, f); }
    void set_mouse_moved(ZONE_FUNC f) { set_func(ZE_MOUSE_MOVED, f); }
    void set_char_received(ZONE_FUNC f, void *p);
    ZONE_PTR_FUNC get_draw_mouse_ptr() const { return draw_ptr; }
    ZONE_PTR_FUNC get_erase_mouse_ptr() const { return erase_ptr; }

    int zone_events_defined() const;
    int obj_zone_events_defined() const;
    void reset_all_mouse_events();
    void copy_all_mouse_events(ZONE *from);
    void invoke_zone_activated(MOUSE *current, MOUSE *previous);
    void invoke_zone_deactivated(MOUSE *current, MOUSE *previous);

    // Dispatch (used by the event pump).  invoke_func calls the current
    // event kind on the zone of the current record; chk_if_defined tells
    // whether the zone of a record defines a handler for a kind.
    static void invoke_func(MOUSE *current, MOUSE *previous);
    static int chk_if_defined(MOUSE *record, int kind);
    static void set_current_event(int kind, MOUSE *record);
    static int get_current_event() { return current_event; }
    static MOUSE *get_current_mouse() { return current_mouse; }
    static ZONE *get_launch_zone() { return launch_zone; }
    static int is_launch_zone_destroyed() { return launch_zone_destroyed; }

    // Builds the zone member table (done on first use as well).
    static void gen_zone_member_lookup_table();

    // The zone under a point: layers from the top down, then in index order.
    static ZONE *get_zone(int x, int y);

    // The event pump (event.cpp).
    static MOUSE *read_mouse();
    static void set_mouse_coord(int x, int y);

    // Destruction through the queue.
    void destroy_zone();
    static void purge_destroyed_zones();
    static void init_destroyed_zone_fifo();
    static int destroyed_zone_count();  // zones waiting to be freed
    int is_destroyed() const { return destroyed; }

    static ZONE placeholder_zone;

  private:
    ~ZONE();
    friend class ZONE_ARR;
    void init_members();
    void apply(const ZONE_INIT &item);
    void protect_launch_zone();

    void *param;
    TASK *context;
    ZONE_FUNC plain[ZE_COUNT + 1];  // indexed by event kind; pointer kinds unused
    ZONE_PTR_FUNC draw_ptr, erase_ptr;
    MOUSE *mouse;
    void *char_received_param;
    TASK_MOUSE_FUNC obj[ZE_COUNT + 1];
    TASK_PTR_FUNC obj_draw_ptr, obj_erase_ptr;
    int32_t handle;
    int destroyed;

    static ZONE *launch_zone;
    static int launch_zone_destroyed;
    static int current_event;
    static MOUSE *current_mouse;
    static fifo_struct *destroyed_zone_fifo;
};

// One layer of zones; the array order is the hit-test order.
class ZONE_ARR {
  public:
    ZONE_ARR();
    ZONE_ARR(int n, ZONE **items);  // takes over an array allocated with new[]
    ~ZONE_ARR();
    ZONE_ARR(const ZONE_ARR &) = delete;
    ZONE_ARR &operator=(const ZONE_ARR &) = delete;

    void push(ZONE *z);
    void insert(int pos, ZONE *z);
    void extend(int n);
    ZONE *get(int i) const;
    int get_cnt() const { return cnt; }
    int get_capacity() const { return capacity; }
    int find_zone(const ZONE *z) const;
    void remove_zone(int i);
    void remove_zone(ZONE *z);

    // The layer stack: positions 1 (bottom) to get_zone_layer_cnt() (top).
    static int push_zone_layer(ZONE_ARR *layer);  // returns the new count
    static void insert_zone_layer(int pos, ZONE_ARR *layer);
    static int find_zone_layer(const ZONE_ARR *layer);  // position or -1
    static void remove_zone_layer(int pos);
    static void remove_zone_layer(ZONE_ARR *layer);
    static int get_zone_layer_cnt();
    static ZONE_ARR *get_zone_layer(int pos);

  private:
    int cnt;
    int capacity;
    ZONE **zones;
};

#endif
