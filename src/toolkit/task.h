// TASK: the common type of every object that receives callbacks.
//
// A callback is the pair of a pointer to a member function of TASK and the
// receiving TASK *.  Receivers derive from TASK (CONTROL does, so every
// control, frame and dialog is one); their own member functions are turned
// into TASK member pointers with task_func(), which checks the signature at
// compile time.  Callbacks are always called with their exact signature.
#ifndef VELM_TOOLKIT_TASK_H
#define VELM_TOOLKIT_TASK_H

#include <type_traits>

struct MOUSE;

class TASK {
  public:
    // The do-nothing handlers that stand for an unset callback.
    void dummy_func(MOUSE *, MOUSE *) {}
    void dummy_func(MOUSE *) {}

    // Member twins of the pointer handlers (see pointer.h); the receiver is
    // not used.
    void draw_solid_mouse_ptr(MOUSE *m);
    void erase_solid_mouse_ptr(MOUSE *m);
    void draw_solid_small_mouse_ptr(MOUSE *m);
    void erase_solid_small_mouse_ptr(MOUSE *m);
    void draw_hand_mouse_ptr(MOUSE *m);
    void draw_hand2_mouse_ptr(MOUSE *m);
    void erase_hand_mouse_ptr(MOUSE *m);
    void draw_resize_mouse_ptr(MOUSE *m);
    void erase_resize_mouse_ptr(MOUSE *m);
    void draw_move_mouse_ptr(MOUSE *m);
    void erase_move_mouse_ptr(MOUSE *m);
    void draw_object_mouse_ptr(MOUSE *m);
    void erase_object_mouse_ptr(MOUSE *m);
    void draw_rbox_mouse_ptr(MOUSE *m);
    void erase_rbox_mouse_ptr(MOUSE *m);
    void draw_rbox2_mouse_ptr(MOUSE *m);
    void erase_rbox2_mouse_ptr(MOUSE *m);
};

// Member callbacks of TASK with a given signature.
template <class... A> using TASK_FUNC = void (TASK::*)(A...);

// The event handler of a zone: (record of this turn, record of the last).
typedef void (TASK::*TASK_MOUSE_FUNC)(MOUSE *, MOUSE *);
// The pointer handler of a zone: the record it draws or erases with.
typedef void (TASK::*TASK_PTR_FUNC)(MOUSE *);

// Plain-function handlers of zones without receiver.
typedef void (*ZONE_FUNC)(MOUSE *, MOUSE *);
typedef void (*ZONE_PTR_FUNC)(MOUSE *);

// Turns a member function of a class derived from TASK into a TASK member
// pointer of the same signature:  zone->set_obj_mouse_moved(task_func(&DWIN::moved)).
// The receiver handed over with it must be (the TASK part of) an object of
// that class.
template <class T, class... A> inline TASK_FUNC<A...> task_func(void (T::*f)(A...)) {
    static_assert(std::is_base_of<TASK, T>::value, "callback receiver must derive from TASK");
    return static_cast<TASK_FUNC<A...>>(f);
}

// Calls a member callback on its receiver; nothing for a null receiver or a
// null callback.
template <class... A> inline void call_task(TASK *receiver, TASK_FUNC<A...> f, A... args) {
    if (receiver && f)
        (receiver->*f)(args...);
}

// The plain no-op handlers.
void dummy_func(MOUSE *, MOUSE *);
void dummy_func(MOUSE *);

#endif
