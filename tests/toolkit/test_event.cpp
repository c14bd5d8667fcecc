// The event pump driven by a scripted event source and a test clock.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "raster/screen.h"
#include "settings/db.h"
#include "toolkit/pointer.h"
#include "toolkit/event.h"
#include "toolkit/toolkit_hooks.h"
#include "toolkit/zone.h"

namespace {

// ---------------------------------------------------------------------------
// The scripted source.

std::deque<XEvent> queue;
std::map<unsigned long, std::string> key_text;  // serial -> text of a key press
unsigned long next_serial = 1;
// Milliseconds of each wait the pump asked for; an empty vector means that it never waited.
std::vector<int> waits;
std::vector<std::vector<int>> refreshed;
long pending_ticks;
int background;

int q_queued() { return (int)queue.size(); }
void q_next(XEvent *e) {
    *e = queue.front();
    queue.pop_front();
}
void q_peek(XEvent *e) { *e = queue.front(); }
KeySym q_keysym(XKeyEvent *e) { return (KeySym)e->keycode; }  // the script keeps the keysym there
// Copies at most len bytes and adds no terminating zero; the caller has to use the returned count.
// A serial without an entry reads as empty text.
int q_string(XKeyEvent *e, char *buf, int len) {
    const std::string &t = key_text[e->serial];
    int n = (int)t.size() < len ? (int)t.size() : len;
    memcpy(buf, t.data(), (size_t)n);
    return n;
}
void q_wait(int ms) { waits.push_back(ms); }
void q_refresh(int x1, int y1, int x2, int y2) { refreshed.push_back({x1, y1, x2, y2}); }
void q_warp(int, int) {}
const EVENT_SOURCE scripted = {q_queued, q_next, q_peek, q_keysym, q_string, q_wait, q_refresh, q_warp, nullptr};

// Hands over the ticks a test has set and then zero, so the time passes in one reading and is not
// counted again in later turns.
long test_ticks(long &) {
    long t = pending_ticks;
    pending_ticks = 0;
    return t;
}
int background_pending() { return background; }

void motion(int x, int y) {
    XEvent e{};
    e.type = MotionNotify;
    e.xmotion.x = x;
    e.xmotion.y = y;
    queue.push_back(e);
}
// A server_ms of 0 stands for an event without a server time; such presses are judged by the test
// clock.
void button(int b, bool press, unsigned long server_ms = 0) {
    XEvent e{};
    e.type = press ? ButtonPress : ButtonRelease;
    e.xbutton.button = (unsigned)b;
    e.xbutton.time = server_ms;
    queue.push_back(e);
}
// Each event gets a serial of its own, under which q_string later finds its text. The modifier
// state stays zero, so the pump can learn that Control is held only from an earlier press of the
// Control key.
void key(KeySym ks, const std::string &text, bool press = true) {
    XEvent e{};
    e.type = press ? KeyPress : KeyRelease;
    e.xkey.keycode = (unsigned)ks;
    e.xkey.serial = next_serial++;
    key_text[e.xkey.serial] = text;
    queue.push_back(e);
}
// As in X, count is the number of Expose events still to come in the same series; 0 marks the last
// one.
void expose(int x, int y, int w, int h, int count) {
    XEvent e{};
    e.type = Expose;
    e.xexpose.x = x;
    e.xexpose.y = y;
    e.xexpose.width = w;
    e.xexpose.height = h;
    e.xexpose.count = count;
    queue.push_back(e);
}

// ---------------------------------------------------------------------------
// Zones that write every call into a log, named by their parameter.

std::vector<std::string> log_;
std::vector<int> keys;

// Names the zone whose callback is running. It gives "?" when there is no launch zone or the zone
// has no parameter, so a wrong call shows up in the log instead of crashing.
std::string zname() {
    ZONE *z = ZONE::get_launch_zone();
    return z && z->get_param() ? (const char *)z->get_param() : "?";
}

// The tag is joined to ":" at compile time, so tag must be a string literal.
#define LOGGER(fn, tag)                                                                                                \
    void fn(MOUSE *, MOUSE *) { log_.push_back(std::string(tag ":") + zname()); }
LOGGER(on_act, "act")
LOGGER(on_deact, "deact")
LOGGER(on_lpress, "lpress")
LOGGER(on_lrelease, "lrelease")
LOGGER(on_l2, "l2")
LOGGER(on_l3, "l3")
LOGGER(on_rpress, "rpress")
LOGGER(on_rdown, "rdown")
LOGGER(on_lmoved_down, "lmoved_down")
LOGGER(on_lmoved_up, "lmoved_up")
LOGGER(on_moved, "moved")
void on_draw(MOUSE *) { log_.push_back("draw:" + zname()); }
void on_erase(MOUSE *) { log_.push_back("erase:" + zname()); }
void on_char(MOUSE *m, MOUSE *) {
    log_.push_back("char:" + zname());
    keys.push_back(m->key);
}
// Logs first, while the launch zone can still be asked for its name, and then destroys that zone
// from inside its own callback.
void destroy_self(MOUSE *, MOUSE *) {
    log_.push_back("destroy:" + zname());
    ZONE::get_launch_zone()->destroy_zone();
}

// The name is kept as a bare pointer and must outlive the zone; the tests pass string literals. No
// callback for a button held down is set, so an idle turn over such a zone logs nothing unless a
// test adds one.
ZONE *logging_zone(const char *name, int x1, int y1, int x2, int y2) {
    ZONE *z = new ZONE();
    z->set_region(x1, y1, x2, y2);
    z->set_param((void *)name);
    z->set_zone_activated(on_act);
    z->set_zone_deactivated(on_deact);
    z->set_left_button_pressed(on_lpress);
    z->set_left_button_released(on_lrelease);
    z->set_left_button_2click(on_l2);
    z->set_left_button_3click(on_l3);
    z->set_right_button_pressed(on_rpress);
    z->set_mouse_moved_while_left_button_down(on_lmoved_down);
    z->set_mouse_moved_while_left_button_up(on_lmoved_up);
    z->set_mouse_moved(on_moved);
    z->set_draw_mouse_ptr(on_draw);
    z->set_erase_mouse_ptr(on_erase);
    z->set_char_received(on_char, nullptr);
    return z;
}

int dumps_screen, dumps_window;
void dump_screen_hook() { dumps_screen++; }
void dump_window_hook() { dumps_window++; }

class PumpTest : public ::testing::Test {
  protected:
    ZONE_ARR *layer = nullptr;

    // The script, the logs and the pump are global and outlive a test, so each test starts by
    // emptying them and by putting one empty layer on the stack.
    void SetUp() override {
        queue.clear();
        key_text.clear();
        waits.clear();
        refreshed.clear();
        log_.clear();
        keys.clear();
        pending_ticks = 0;
        background = 0;
        dumps_screen = dumps_window = 0;
        set_event_source(&scripted);
        set_pump_tick_source(test_ticks);
        reset_event_pump();
        toolkit_hooks.background_pending = background_pending;
        toolkit_hooks.dump_screen = dump_screen_hook;
        toolkit_hooks.dump_focused_window = dump_window_hook;
        layer = new ZONE_ARR();
        ZONE_ARR::push_zone_layer(layer);
    }
    void TearDown() override {
        delete layer;
        // Takes off whatever layers a test has left, counting down from the last one, so that the
        // next test begins with an empty stack.
        while (ZONE_ARR::get_zone_layer_cnt() > 0)
            ZONE_ARR::remove_zone_layer(ZONE_ARR::get_zone_layer_cnt());
        ZONE::purge_destroyed_zones();
        toolkit_hooks = TOOLKIT_HOOKS{};
        set_event_source(nullptr);
        set_pump_tick_source(nullptr);
    }
    // Runs turns until the script is used up.
    MOUSE run() {
        // Makes at least one turn, even with an empty queue, and returns a copy of the state after
        // the last one. A turn may use up several events, so the number of turns is not the number
        // of events.
        MOUSE *m = nullptr;
        do
            m = ZONE::read_mouse();
        while (!queue.empty());
        return *m;
    }
    // Exactly one turn, for tests that check what happens within it. The copy keeps the values
    // from being changed by later turns.
    MOUSE turn() { return *ZONE::read_mouse(); }
    // Enters zone A and clears the log.
    void enter(int x, int y) {
        motion(x, y);
        run();
        log_.clear();
    }
};

using Log = std::vector<std::string>;

// Each press and each release is a turn of its own with the pointer erased before the callback and
// drawn after it. The fourth press has no callback left, so its turn shows just "erase:A",
// "draw:A", while its release is still reported.
TEST_F(PumpTest, ClickSeriesCallsPressed2click3clickThenNothing) {
    layer->push(logging_zone("A", 0, 0, 99, 99));
    enter(10, 10);
    for (int i = 0; i < 4; i++) {
        button(1, true);
        button(1, false);
    }
    MOUSE m = run();
    EXPECT_EQ(log_, (Log{"erase:A", "lpress:A", "draw:A", "erase:A", "lrelease:A", "draw:A", "erase:A", "l2:A",
                         "draw:A", "erase:A", "lrelease:A", "draw:A", "erase:A", "l3:A", "draw:A", "erase:A",
                         "lrelease:A", "draw:A", "erase:A", "draw:A", "erase:A", "lrelease:A", "draw:A"}));
    EXPECT_EQ(m.left_cnt, 4) << "a fourth press keeps counting";
}

// Fewer than 30 ticks between presses continue the series, so 29 gives a double click and 30
// starts again with a count of 1. The events carry no server time, which leaves the decision to
// the test clock.
TEST_F(PumpTest, MultiClickTimerOfThirtyTicks) {
    struct {
        long gap;
        const char *second;
        int count;
    } cases[] = {{0, "l2:A", 2}, {29, "l2:A", 2}, {30, "lpress:A", 1}, {45, "lpress:A", 1}};
    layer->push(logging_zone("A", 0, 0, 99, 99));
    for (auto &c : cases) {
        SCOPED_TRACE(c.gap);
        // Ends the series of the previous case; otherwise its presses could still count towards
        // this one.
        reset_event_pump();
        enter(10, 10);
        button(1, true);
        button(1, false);
        run();
        motion(20, 30);  // the second press is somewhere else
        run();
        log_.clear();
        // Set after the motion has been handled, because the first turn that reads the clock uses
        // up the ticks.
        pending_ticks = c.gap;
        button(1, true);
        MOUSE m = turn();
        EXPECT_EQ(log_, (Log{"erase:A", c.second, "draw:A"}));
        EXPECT_EQ(m.left_cnt, c.count);
        EXPECT_EQ(m.left_x, c.count == 1 ? 20 : 10) << "the press position is that of the series' first press";
        EXPECT_EQ(m.left_y, c.count == 1 ? 30 : 10);
        button(1, false);
        run();
    }
}

// The pointer is erased and A deactivated before B is activated, and B already receives the
// movement that brought the pointer in. A gets no moved call for it.
TEST_F(PumpTest, ZoneChangeOrderInOneTurn) {
    layer->push(logging_zone("A", 0, 0, 49, 99));
    layer->push(logging_zone("B", 50, 0, 99, 99));
    enter(10, 10);
    motion(60, 10);
    turn();
    EXPECT_EQ(log_, (Log{"erase:A", "deact:A", "act:B", "lmoved_up:B", "moved:B", "draw:B"}));
}

// Leaving A erases the pointer and nothing draws it again. Further motion and even a press then
// find no zone and must leave the log empty.
TEST_F(PumpTest, PointerOverNoZoneCallsNothing) {
    layer->push(logging_zone("A", 0, 0, 49, 49));
    enter(10, 10);
    motion(200, 200);
    turn();
    EXPECT_EQ(log_, (Log{"erase:A", "deact:A"}));
    log_.clear();
    motion(210, 200);
    button(1, true);
    MOUSE m = run();
    EXPECT_TRUE(log_.empty());
    EXPECT_EQ(get_mouse_zone(&m), nullptr);
}

// No event is queued here: the pump has to look up the zone under the pointer on an idle turn too.
// As the pointer did not move, C is activated and drawn without any moved call.
TEST_F(PumpTest, LayerPushedUnderStillPointerSwitchesOnIdleTurn) {
    layer->push(logging_zone("A", 0, 0, 99, 99));
    enter(10, 10);
    ZONE_ARR *top = new ZONE_ARR();
    top->push(logging_zone("C", 0, 0, 99, 99));
    ZONE_ARR::push_zone_layer(top);
    turn();
    EXPECT_EQ(log_, (Log{"erase:A", "deact:A", "act:C", "draw:C"}));
    delete top;
}

TEST_F(PumpTest, HeldButtonsRunTheirIdleCallbacks) {
    ZONE *a = logging_zone("A", 0, 0, 99, 99);
    a->set_right_button_down(on_rdown);
    layer->push(a);
    enter(10, 10);
    button(3, true);
    run();
    log_.clear();
    turn();  // idle: right held
    EXPECT_EQ(log_, (Log{"erase:A", "rdown:A", "draw:A"}));
    log_.clear();
    // The turn that handles the press runs lpress and not the idle callback of the right button;
    // that one resumes on the next idle turn.
    button(1, true);  // left press while the right is held
    turn();
    EXPECT_EQ(log_, (Log{"erase:A", "lpress:A", "draw:A"}));
    log_.clear();
    turn();
    EXPECT_EQ(log_, (Log{"erase:A", "rdown:A", "draw:A"})) << "left has no down handler";
    log_.clear();
    button(3, false);
    button(1, false);
    run();
    log_.clear();
    // With no button held and no idle callback set, the turn must not even erase and redraw the
    // pointer, which would make it flicker.
    turn();
    EXPECT_TRUE(log_.empty()) << "no idle callback defined: the pointer is left alone";
}

// With the left button held, lmoved_down takes the place of lmoved_up; the general moved callback
// follows in both cases.
TEST_F(PumpTest, MovementWhileLeftHeld) {
    layer->push(logging_zone("A", 0, 0, 99, 99));
    enter(10, 10);
    button(1, true);
    run();
    log_.clear();
    motion(12, 13);
    turn();
    EXPECT_EQ(log_, (Log{"erase:A", "lmoved_down:A", "moved:A", "draw:A"}));
}

TEST_F(PumpTest, MotionRunIsOneTurnWithLastPosition) {
    layer->push(logging_zone("A", 0, 0, 99, 99));
    enter(1, 1);
    for (int i = 0; i < 50; i++)
        motion(2 + i, 3 + i);
    MOUSE m = turn();
    EXPECT_TRUE(queue.empty());
    // The last of the 50 motions has i = 49, which gives x = 2 + 49 = 51 and y = 3 + 49 = 52. The
    // positions before it are skipped, since all lie in A.
    EXPECT_EQ(m.x, 51);
    EXPECT_EQ(m.y, 52);
    EXPECT_EQ(log_, (Log{"erase:A", "lmoved_up:A", "moved:A", "draw:A"}));
}

// Motion that piled up behind a long operation goes zone by zone: each
// zone the pointer crossed sees it, in order, and a press after it lands
// where the last motion put the pointer.
TEST_F(PumpTest, AMotionRunStopsAtEveryZoneItCrosses) {
    layer->push(logging_zone("A", 0, 0, 49, 99));
    layer->push(logging_zone("B", 50, 0, 99, 99));
    layer->push(logging_zone("C", 100, 0, 149, 99));
    enter(1, 1);
    motion(10, 10);
    motion(20, 10);
    motion(60, 10);  // into B
    motion(70, 10);
    motion(120, 10);  // into C
    button(1, true);
    MOUSE m = turn();
    // The five motions take three turns: 10 and 20 merge in A, 60 and 70 in B, and 120 stands
    // alone in C. The press waits for a fourth turn and so lands in C.
    EXPECT_EQ(m.x, 20) << "the run in A ends before B";
    m = turn();
    EXPECT_EQ(m.x, 70);
    m = turn();
    EXPECT_EQ(m.x, 120);
    run();
    EXPECT_EQ(log_, (Log{"erase:A", "lmoved_up:A", "moved:A", "draw:A", "erase:A", "deact:A", "act:B",
                         "lmoved_up:B", "moved:B", "draw:B", "erase:B", "deact:B", "act:C", "lmoved_up:C",
                         "moved:C", "draw:C", "erase:C", "lpress:C", "draw:C"}));
}

// Clicks that waited in the queue behind a long operation come in one
// burst; the server's times, not the burst, say which make a double click.
TEST_F(PumpTest, QueuedClicksAreDoubleOnlyWhenTheServerTimesSaySo) {
    layer->push(logging_zone("A", 0, 0, 99, 99));
    enter(10, 10);
    struct CASE {
        // The second press comes 1100 ms after the first, then 200 ms after it, and last without a
        // server time. In the last case the test clock, which has not moved, makes it a double
        // click.
        unsigned long first, second;  // server times of the two presses, ms
        const char *second_call;
    };
    unsigned long base = 5000;
    for (const CASE &c : {CASE{0, 1100, "lpress:A"}, CASE{0, 200, "l2:A"}, CASE{0, 0, "l2:A"}}) {
        SCOPED_TRACE(c.second);
        // Moves each round ten seconds on, so that its times lie well after those of the round
        // before.
        base += 10000;
        button(1, true, c.first ? base + c.first : base);
        button(1, false, base + 50);
        button(1, true, c.second ? base + c.second : 0);
        button(1, false, base + c.second + 50);
        run();
        // The first press, its release, then what the second press was.
        std::vector<std::string> presses;
        // rfind with position 0 tests for a prefix. This keeps the single and double press entries
        // and drops releases and pointer drawing.
        for (const std::string &l : log_)
            if (l.rfind("lpress", 0) == 0 || l.rfind("l2", 0) == 0)
                presses.push_back(l);
        ASSERT_EQ(presses.size(), 2u) << ::testing::PrintToString(log_);
        EXPECT_EQ(presses[0], "lpress:A");
        EXPECT_EQ(presses[1], c.second_call);
        log_.clear();
        reset_event_pump();
        enter(10, 10);
    }
}

// With Control, "1" becomes 0x31 & 0x1f = 17, and "A" becomes 1 and then 327, the same code as for
// the byte 1. The two-byte "\x1bz" gives the code of "\x1a", "\xe9" must not turn negative, and
// empty text gives -1.
TEST_F(PumpTest, KeyTranslation) {
    struct {
        const char *text;
        int control;
        int code;
    } cases[] = {
        {"\x02", 1, 331}, {"\x06", 1, 333}, {"\x04", 1, 339}, {"\x0e", 1, 336}, {"\x10", 1, 328},
        {"\x01", 1, 327}, {"\x05", 1, 335}, {"\x1a", 1, 329}, {"\x1bz", 0, 329}, {"\x16", 1, 337},
        {"\r", 0, 10},    {"\n", 1, 10},    {"1", 1, 17},     {"a", 0, 'a'},    {"A", 1, 1 + 326},
        {"\xe9", 0, 0xe9}, {"", 0, -1},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(translate_key_text(c.text, (int)strlen(c.text), c.control), c.code);
    }
    // Starts from an empty buffer, so the 32 bytes of the loop fill it exactly. After that even
    // the byte 2, a complete sequence in the table above, yields no code.
    reset_key_lookup();
    for (int i = 0; i < 32; i++)
        scan_key_lookup('x');
    EXPECT_EQ(scan_key_lookup(2), -1) << "the typed-sequence buffer holds 32 bytes";
}

// Only three of the keys carry a code. "1" is masked to 17 because Control is down, "a" stays 'a'
// because Control was released before it, and Return's "\r" arrives as 10.
TEST_F(PumpTest, KeysReachCharReceivedWithControlMasking) {
    layer->push(logging_zone("A", 0, 0, 99, 99));
    enter(10, 10);
    key(XK_Shift_L, "");  // a modifier alone changes nothing
    key(XK_F5, "");       // no text: no key code
    key(XK_Control_L, "");
    key(XK_1, "1");
    key(XK_Control_L, "", false);
    key(XK_a, "a");
    key(XK_Return, "\r");
    run();
    EXPECT_EQ(keys, (std::vector<int>{17, 'a', 10}));
}

// The keyboard's cursor and editing keys give the codes of the Ctrl
// sequences, which keep working; keypad keys that type a digit (Num Lock
// on) give the digit.
TEST_F(PumpTest, CursorAndEditingKeysGiveTheirCodes) {
    // The text decides for the keypad: XK_KP_Left gives 331 when it types nothing and '4' when it
    // types "4". XK_Delete gives 339 although it types the byte 0x7f.
    struct {
        KeySym ks;
        const char *text;   // what the key types
        int code;
    } cases[] = {
        {XK_Left, "", 331},     {XK_Right, "", 333},    {XK_Up, "", 328},        {XK_Down, "", 336},
        {XK_Home, "", 327},     {XK_End, "", 335},      {XK_Prior, "", 329},     {XK_Next, "", 337},
        {XK_Delete, "\x7f", 339}, {XK_KP_Left, "", 331}, {XK_KP_Right, "", 333},  {XK_KP_Up, "", 328},
        {XK_KP_Down, "", 336},  {XK_KP_Home, "", 327},  {XK_KP_End, "", 335},    {XK_KP_Prior, "", 329},
        {XK_KP_Next, "", 337},  {XK_KP_Delete, "", 339}, {XK_KP_Left, "4", '4'}, {XK_KP_Delete, ".", '.'},
        {XK_BackSpace, "\b", 8}, {XK_a, "a", 'a'},
    };
    layer->push(logging_zone("A", 0, 0, 99, 99));
    enter(10, 10);
    // Filled in the order in which the keys are queued, since the final comparison checks the
    // order as well as the codes.
    std::vector<int> expected;
    for (auto &c : cases) {
        key(c.ks, c.text);
        expected.push_back(c.code);
    }
    // Held Control: the sequences still give their codes, and the keys
    // theirs.
    key(XK_Control_L, "");
    key(XK_b, "\x02");
    key(XK_Left, "");
    key(XK_d, "\x04");
    key(XK_Delete, "\x7f");
    key(XK_Control_L, "", false);
    // Ctrl-B and the Left key both give 331, Ctrl-D and the Delete key both 339; the Control key
    // itself adds no code.
    for (int c : {331, 331, 339, 339})
        expected.push_back(c);
    run();
    EXPECT_EQ(keys, expected);
}

// The keys type plain letters, so it is the Control press before them that turns them into dump
// commands. Between them they must call each dump hook once and pass nothing to the zone under the
// pointer.
TEST_F(PumpTest, DumpKeysNeverReachAZone) {
    layer->push(logging_zone("A", 0, 0, 99, 99));
    enter(10, 10);
    key(XK_Control_L, "");
    key(XK_l, "l");
    key(XK_t, "t");
    run();
    EXPECT_TRUE(keys.empty());
    EXPECT_EQ(dumps_screen, 1);
    EXPECT_EQ(dumps_window, 1);
}

TEST_F(PumpTest, PeriodicSnapshots) {
    char *old = launch_dir;
    // A heap copy, because it is freed at the end before the old pointer is put back.
    launch_dir = strdup(VELM_SOURCE_DIR "/data");
    int interval = 0;
    get_db_val("misc.snapshot_interval", interval);
    ASSERT_GT(interval, 0);

    layer->push(logging_zone("A", 0, 0, 99, 99));
    enter(10, 10);
    key(XK_Control_L, "");
    key(XK_u, "u");
    run();
    EXPECT_TRUE(keys.empty());
    EXPECT_TRUE(is_snapshot_on());
    EXPECT_EQ(dumps_window, 1) << "switching on dumps at once";
    // One tick short of the interval nothing is dumped; the single tick set next completes it.
    // Ticks therefore have to add up over turns.
    pending_ticks = interval - 1;
    turn();
    EXPECT_EQ(dumps_window, 1);
    pending_ticks = 1;
    turn();
    EXPECT_EQ(dumps_window, 2);
    // Control has not been released since the first "u", so this one is a command again and
    // switches the snapshots off.
    key(XK_u, "u");
    run();
    EXPECT_FALSE(is_snapshot_on());
    // Ten whole intervals pass without a dump once the snapshots are off.
    pending_ticks = 10 * interval;
    turn();
    EXPECT_EQ(dumps_window, 2);
    free(launch_dir);
    launch_dir = old;
}

TEST_F(PumpTest, ZoneDestroyedInItsOwnHandler) {
    ZONE *a = logging_zone("A", 0, 0, 99, 99);
    a->set_left_button_pressed(destroy_self);
    layer->push(a);
    ZONE_ARR *under = new ZONE_ARR();
    under->push(logging_zone("U", 0, 0, 99, 99));
    // Puts the second layer beneath the first, so U gets events only after A is gone.
    ZONE_ARR::insert_zone_layer(1, under);
    enter(10, 10);
    // The handle is taken while the zone exists. After the purge the pointer a must not be used,
    // whereas a handle can still be looked up and then gives null.
    int32_t handle = a->get_handle();
    button(1, true);
    motion(11, 11);  // a later event: same turn? no, the next turn
    turn();
    EXPECT_EQ(log_, (Log{"erase:A", "destroy:A"})) << "no later handler of the zone in that turn";
    EXPECT_NE(handle_to_zone(handle), nullptr) << "freed only at the start of the next turn";
    log_.clear();
    turn();
    EXPECT_EQ(handle_to_zone(handle), nullptr);
    // A is gone, so it gets neither an erase nor a deactivation. U is activated and sees the
    // motion as lmoved_down, because the left button was never released.
    EXPECT_EQ(log_, (Log{"act:U", "lmoved_down:U", "moved:U", "draw:U"}));
    delete under;
}

TEST_F(PumpTest, ExposureCopiesRectanglesFromTheFrameBuffer) {
    expose(0, 0, 10, 5, 2);
    expose(20, 20, 1, 1, 1);
    expose(5, 6, 7, 8, 0);
    turn();
    // The corners are inclusive: x 5 with width 7 ends at 5 + 7 - 1 = 11, and y 6 with height 8 at
    // 13. A single pixel has equal corners.
    EXPECT_EQ(refreshed, (std::vector<std::vector<int>>{{0, 0, 9, 4}, {20, 20, 20, 20}, {5, 6, 11, 13}}));
    EXPECT_TRUE(queue.empty()) << "a series is one turn";
    refreshed.clear();
    // A series broken by another event: the rest is repaired later.
    expose(0, 0, 2, 2, 1);
    motion(3, 3);
    expose(1, 1, 1, 1, 0);
    // The motion follows the first rectangle although its count promised one more. The turn must
    // repair what it has and not wait for the rest of the series.
    turn();
    EXPECT_EQ(refreshed.size(), 1u);
    run();
    EXPECT_EQ(refreshed.size(), 2u);
}

// An idle turn has to wait on the connection or the loop would use the processor without pause.
// Pending background work is the exception, as a wait would slow it down.
TEST_F(PumpTest, IdleWaitDoesNotSpin) {
    turn();
    ASSERT_EQ(waits.size(), 1u);
    EXPECT_EQ(waits[0], idle_wait_bound_ms()) << "nothing due: wait up to one tick";
    EXPECT_GE(waits[0], 1);
    waits.clear();
    background = 1;
    turn();
    EXPECT_TRUE(waits.empty()) << "background drawing runs back to back";
    background = 0;
    button(1, true);
    turn();
    // Drops anything recorded in the turn that handled the press, so that the next idle turn is
    // the one measured.
    waits.clear();
    turn();
    ASSERT_EQ(waits.size(), 1u);
    EXPECT_LT(waits[0], idle_wait_bound_ms() + 1);
    EXPECT_GT(waits[0], 0) << "a held button still waits on the connection";
}

// The shape is checked through the global mouse_ptr_and_blk after each turn, as the zone under the
// pointer and the left button change.
TEST_F(PumpTest, PointerShapeFollowsTheZoneUnderIt) {
    // This test uses the real drawing callbacks, which need a screen to draw on; the logging zones
    // of the other tests do not.
    init_memory_screen(200, 200);
    ZONE *a = new ZONE();
    a->set_region(0, 0, 99, 199);
    a->set_draw_mouse_ptr(draw_solid_mouse_ptr);
    a->set_erase_mouse_ptr(erase_solid_mouse_ptr);
    TASK receiver;
    // No draw or erase callback is set here; the context alone makes the pump choose the hand.
    ZONE *b = new ZONE();  // an object zone keeps the hand pointer
    b->set_region(100, 0, 150, 199);
    b->set_context(&receiver);
    layer->push(a);
    layer->push(b);

    motion(10, 10);
    turn();
    EXPECT_EQ(mouse_ptr_and_blk, mouse2);
    motion(120, 10);
    turn();
    EXPECT_EQ(mouse_ptr_and_blk, hand_pointer_2) << "changed in the turn the zone changed";
    EXPECT_EQ(mouse_ptr_x, 120);
    button(1, true);
    turn();
    EXPECT_EQ(mouse_ptr_and_blk, press_pointer_2) << "the pressed hand while the left button is held";
    button(1, false);
    // x = 180 lies right of both regions, which end at 99 and 150. The release is queued first, so
    // the button is already up when the pointer leaves b.
    motion(180, 10);  // over no zone
    run();
    EXPECT_FALSE(is_mouse_drawn()) << "no pointer is drawn over no zone";
    motion(20, 20);
    run();
    EXPECT_TRUE(is_mouse_drawn());
    EXPECT_EQ(mouse_ptr_and_blk, mouse2);
    // The last motion left a pointer drawn over a; it is erased so that no drawn pointer is
    // carried into a later test.
    erase_mouse();
}

}  // namespace
