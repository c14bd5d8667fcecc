// The text box on a memory screen: its text buffer, the key table, the
// "textbox" record in its three forms, the keyboard handed from box to box
// through the window, its drags, menu and connections.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <array>

#include "objects/edit_object.h"
#include "printing/prt_param.h"
#include "printing/rasteriser.h"
#include "shapes/group.h"
#include "shapes/line.h"
#include "shapes/rectangle_edit.h"
#include "shapes/curve.h"
#include "shapes_vchar_support.h"
#include "shapes/textbox.h"
#include "shapes/textbox_edit.h"
#include "settings/err_log.h"
#include "toolkit/menu.h"
#include "toolkit/zone.h"

namespace {

// The fixture shared by the text box tests. A box made by box() belongs to the test that asked for
// it, which deletes it itself or hands it to a list or group.
class TextboxTest : public VcharTest {
  protected:
    TEXTBOX_OBJECT *box(const char *text, int x1 = 10, int y1 = 10, int x2 = 120, int y2 = 60, DDEV *d = nullptr) {
        // The property is a local that is gone when box() returns, while the box lives on, so the
        // tests depend on the box holding a property of its own and not this address.
        TEXTBOX_PROPERTY p;
        p.set_colour(11);
        p.set_line_thickness(1);
        return new TEXTBOX_OBJECT("Textbox Object Valiation", d ? d : &ddev, 2, text, x1, y1, x2, y2, -1, &p, 1, 0);
    }
};

// "Textbox" takes 8 bytes with its terminator, so a capacity of 24 leaves room for 16 more
// characters. The sixteenth makes 23 + 1 = 24 and still fits; the seventeenth needs 25 and the
// buffer grows by 16 to 40.
TEST_F(TextboxTest, NullTextHoldsTextboxAndTheBufferGrowsAtTheSeventeenthCharacter) {
    TEXTBOX_OBJECT *b = box(nullptr);
    EXPECT_STREQ(b->get_text(), "Textbox");
    EXPECT_EQ(b->get_capacity(), 24);
    // Typing inserts at the cursor, so the cursor has to stand at the end for the box's text to
    // match a string that is only appended to.
    b->cursor_end();
    std::string typed = "Textbox";
    for (int i = 0; i < 16; i++) {
        b->write_char_to_textbox('a' + i);
        typed += (char)('a' + i);
    }
    EXPECT_EQ(b->get_capacity(), 24) << "23 characters and the terminator fit";
    EXPECT_EQ(b->get_text(), typed);
    b->write_char_to_textbox('Q');
    EXPECT_EQ(b->get_capacity(), 40);
    EXPECT_EQ(b->get_text(), typed + "Q");
    // The cursor has moved on with each character: 7 + 16 + 1 = 24, the end of the text.
    EXPECT_EQ(b->cursor_get(), 24);
    delete b;
}

// Each row gets a box of its own, so no row depends on the one before. Backspace and delete differ
// in what the cursor does: in "abc" at 1, code 8 removes 'a' and moves the cursor to 0, while 339
// removes 'b' and leaves it at 1.
TEST_F(TextboxTest, KeyTableAtStartMiddleAndEnd) {
    struct Case {
        const char *text;
        int cursor, code;
        const char *after;
        int cursor_after;
    } cases[] = {
        {"abc", 0, 8, "abc", 0},       // backspace at the start deletes nothing
        {"abc", 1, 8, "bc", 0},        // the character before the cursor goes
        {"abc", 3, 8, "ab", 2},
        {"abc", 0, 339, "bc", 0},      // delete: the rest moves left, nothing doubled
        {"abc", 1, 339, "ac", 1},
        {"abc", 2, 339, "ab", 2},
        {"abc", 3, 339, "abc", 3},     // at the end nothing at all
        {"", 0, 339, "", 0},
        {"", 0, 8, "", 0},
        {"abc", 3, 333, "abc", 3},     // right at the end
        {"abc", 1, 333, "abc", 2},
        {"abc", 1, 331, "abc", 0},     // left
        {"abc", 0, 331, "abc", 0},
        {"abc", 2, 392, "abc", 0},     // home and end, and Ctrl-A, Ctrl-E
        {"abc", 2, 327, "abc", 0},
        {"abc", 1, 393, "abc", 3},
        {"abc", 1, 335, "abc", 3},
        {"abc", 0, 'X', "Xabc", 1},    // inserting
        {"abc", 1, 'X', "aXbc", 2},
        {"abc", 3, 'X', "abcX", 4},
        {"abc", 3, 10, "abc\n", 4},    // Return: a line break
        {"abc", 1, 300, "abc", 1},     // codes of 256 or more are ignored
        {"abc", 1, 0, "abc", 1},       // a NUL would cut the text
        {"abc", 1, 27, "abc", 1},      // Escape on a box not typing
    };
    for (const Case &c : cases) {
        TEXTBOX_OBJECT *b = box(c.text);
        // The cursor is placed explicitly, so the rows do not depend on where a new box puts it.
        b->cursor_set(c.cursor);
        b->write_char_to_textbox(c.code);
        EXPECT_STREQ(b->get_text(), c.after) << '"' << c.text << "\" at " << c.cursor << " code " << c.code;
        EXPECT_EQ(b->cursor_get(), c.cursor_after) << '"' << c.text << "\" at " << c.cursor << " code " << c.code;
        delete b;
    }
}

// For a text of length n the positions 0 to n are valid, n being the place after the last
// character. Others are ignored and not clamped: 4 in "abc" leaves the cursor where it was instead
// of moving it to 3.
TEST_F(TextboxTest, CursorSetIgnoresPositionsOutsideTheText) {
    TEXTBOX_OBJECT *b = box("abc");
    for (int i : {-1, 4, 1000}) {
        // Going back to 2 each time makes clamping visible, since a clamped position would be 0 or
        // 3.
        b->cursor_set(2);
        b->cursor_set(i);
        EXPECT_EQ(b->cursor_get(), 2) << i;
    }
    b->cursor_set(3);
    EXPECT_EQ(b->cursor_get(), 3);
    delete b;
}

// Delete at position 0 shifts the rest left and keeps the cursor at 0, so eleven equal keystrokes
// use up the eleven characters of "hello world".
TEST_F(TextboxTest, DeletingEveryCharacterFromTheFrontLeavesNothingBehind) {
    TEXTBOX_OBJECT *b = box("hello world");
    b->cursor_set(0);
    for (int i = 0; i < 11; i++) b->write_char_to_textbox(339);
    EXPECT_STREQ(b->get_text(), "");
    delete b;
}

// ---------------------------------------------------------------- records
const std::string tp = "[textbox_property 11 2 0 ]";
// Its colour 18 differs from the 11 of the text property, which lets the tests tell which of the
// two a box's frame was given.
const std::string bg = "[text_background_property 18 1 1 ]";

// Builds a text record that states its length in bytes before the text; "ab" becomes "[!2 2", a
// line break, "ab", a line break and "]". Line breaks inside the text are counted too, so
// "ab\nMMMM" has the length 7.
std::string counted(const std::string &t) { return "[!2 " + std::to_string(t.size()) + "\n" + t + "\n]"; }

TEST_F(TextboxTest, RecordsOfEachVersionRead) {
    struct Case {
        const char *version;
        std::string body;
        bool reads;
        // Compared only in rows that read; the failing rows carry 0.
        int frame_type;  // the frame's property type
    } cases[] = {
        {"2.0", "[textbox 10 20 110 70 " + tp + " 2 " + counted("ab") + " ]", true, TEXTBOX_PROPERTY_TYPE},
        {"2.1", "[textbox 10 20 110 70 " + tp + " " + bg + " 2 " + counted("ab") + " ]", true,
         TEXT_BACKGROUND_PROPERTY_TYPE},
        {"2.2", "[textbox 10 20 110 70 " + tp + " " + bg + " 2 " + counted("ab") + " ]", true,
         TEXT_BACKGROUND_PROPERTY_TYPE},
        {"2.3", "[textbox 10 20 110 70 " + tp + " " + bg + " [glue_point_id 0 ] 2 " + counted("ab") + " ]", true,
         TEXT_BACKGROUND_PROPERTY_TYPE},
        {"2.4", "[textbox 10 20 110 70 " + tp + " " + bg + " [glue_point_id 0 ] 2 " + counted("ab") + " ]", true,
         TEXT_BACKGROUND_PROPERTY_TYPE},
        // A 2.2 record read by the 2.3 reader, and the reverse, fail.
        {"2.2", "[textbox 10 20 110 70 " + tp + " " + bg + " [glue_point_id 0 ] 2 " + counted("ab") + " ]", false, 0},
        {"2.4", "[textbox 10 20 110 70 " + tp + " " + bg + " 2 " + counted("ab") + " ]", false, 0},
        {"2.4", "[textbox 10 20 110 " + tp + " " + bg + " [glue_point_id 0 ] 2 " + counted("ab") + " ]", false, 0},
        {"2.4", "[textbox 10 20 110 70 " + tp + " " + bg + " [glue_point_id 0 ] 2 ]", false, 0},
        {"2.4", "[textbox 10 20 110 70 " + bg + " " + tp + " [glue_point_id 0 ] 2 " + counted("ab") + " ]", false, 0},
    };
    for (const Case &c : cases) {
        OBJECT_LIST *l = read_objects(document(c.version, c.body));
        if (!c.reads) {
            EXPECT_EQ(l, nullptr) << c.version << " " << c.body;
            // The list is expected to be null here, and deleting null does nothing; the delete
            // matters only if a bad record was read after all, as the expectation before it does
            // not stop the test.
            delete l;
            continue;
        }
        ASSERT_NE(l, nullptr) << c.version << " " << c.body;
        ASSERT_EQ(l->get_len(), 1);
        TEXTBOX_OBJECT *b = get_textbox_object(l->get(0));
        EXPECT_STREQ(b->get_text(), "ab");
        EXPECT_EQ(b->get_font_id(), 2);
        EXPECT_EQ(b->get_property()->get_type(), TEXTBOX_PROPERTY_TYPE);
        EXPECT_EQ(b->get_property()->get_colour(), 11);
        EXPECT_EQ(b->get_rectangle()->get_property()->get_type(), c.frame_type) << c.version;
        // A 2.0 record has no background property, so the frame takes the colour of the text
        // property, but in a separate object: a later change to the one must not show in the
        // other.
        if (c.frame_type == TEXTBOX_PROPERTY_TYPE) {
            EXPECT_EQ(b->get_rectangle()->get_property()->get_colour(), 11) << "a copy of the text property";
            EXPECT_NE(b->get_rectangle()->get_property(), b->get_property());
        } else {
            EXPECT_EQ(b->get_rectangle()->get_property()->get_colour(), 18);
        }
        // One value from each corner of the record's 10 20 110 70 shows that the four coordinates
        // were not taken in the wrong order.
        EXPECT_FLOAT_EQ(b->get_sx1(), 10);
        EXPECT_FLOAT_EQ(b->get_sy2(), 70);
        delete l;
    }
}

// A bad font id does not cost the user the document: the box is kept and gets font 2. The ids
// tried lie on both sides of the valid range.
TEST_F(TextboxTest, AFontIdOutsideTheListIsReportedAndBecomesFontTwo) {
    for (const char *id : {"99", "-1", "4"}) {
        OBJECT_LIST *l = read_objects(document(
            "2.4", "[textbox 10 20 110 70 " + tp + " " + bg + " [glue_point_id 0 ] " + id + " " + counted("x") + " ]"));
        ASSERT_NE(l, nullptr) << id << ": the document loads";
        EXPECT_EQ(get_textbox_object(l->get(0))->get_font_id(), 2) << id;
        delete l;
    }
}

// The text holds the characters that could end a quoted string or a record early, so it survives
// only if the writer and the reader agree on where the text stops.
TEST_F(TextboxTest, RoundTripsInBothFormsAndASecondSaveIsByteIdentical) {
    // A text with both quote characters, brackets and a line break.
    const char *text = "say \"it's\" [here]\nand there";
    for (DATA_FILE_TYPE form : {DATA_FILE_EXPORT, DATA_FILE_NATIVE}) {
        TEXTBOX_OBJECT *b = box(text, 10, 20, 120, 60);
        b->reregister_object();
        std::string first = save_objects({b}, form);
        ASSERT_FALSE(first.empty());
        OBJECT_LIST *l = read_objects(first);
        ASSERT_NE(l, nullptr);
        TEXTBOX_OBJECT *r = get_textbox_object(l->get(0));
        EXPECT_STREQ(r->get_text(), text);
        EXPECT_EQ(r->get_font_id(), 2);
        EXPECT_EQ(r->get_property()->get_colour(), 11);
        EXPECT_FLOAT_EQ(r->get_sx1(), 10);
        EXPECT_FLOAT_EQ(r->get_sy1(), 20);
        EXPECT_FLOAT_EQ(r->get_sx2(), 120);
        EXPECT_FLOAT_EQ(r->get_sy2(), 60);
        // Saving the object that was read, and comparing with the first save, also catches losses
        // in fields that the checks above do not name.
        EXPECT_EQ(save_objects({r}, form), first);
        // The property and glue keywords are searched for in the export form only.
        if (form == DATA_FILE_EXPORT) {
            EXPECT_NE(first.find("text_background_property"), std::string::npos);
            EXPECT_NE(first.find("glue_point_id"), std::string::npos);
        }
        delete l;
        delete b;
    }
}

// Saving does not keep the version a box was read from. The 2.0 record has neither a background
// nor a glue point id, yet both are written, so the box must have usable values for them after an
// old record is read.
TEST_F(TextboxTest, ABoxReadFromTwoPointZeroIsWrittenInTheNewestForm) {
    OBJECT_LIST *l = read_objects(document("2.0", "[textbox 10 20 110 70 " + tp + " 2 " + counted("ab") + " ]"));
    ASSERT_NE(l, nullptr);
    std::string again = save_objects({l->get(0)}, DATA_FILE_EXPORT);
    EXPECT_NE(again.find("text_background_property"), std::string::npos);
    EXPECT_NE(again.find("glue_point_id"), std::string::npos);
    delete l;
}

// ---------------------------------------------------------------- keyboard
// The window's side of the keyboard: a zone, the font field and the
// window's keyboard box, recorded.
struct FakeKeyboardWindow {
    // The zone is made with new because it is given up through destroy_zone and the purge that
    // follows, not by a delete or by going out of scope.
    ZONE &zone = *new ZONE();
    TEXTBOX_OBJECT *keyboard = nullptr;
    std::vector<int> fonts_shown;
    int changes = 0;
    // Member initialisers run before the constructor's body, so this copy holds the hooks as they
    // were before the body replaces them.
    TEXTBOX_WINDOW_HOOKS saved = textbox_window_hooks;
    // The pointer is only a handle: the hooks turn it back with of(). Code that used it as a real
    // DWIN, past the hooks, would read this struct's memory as something else.
    DWIN *as_dwin() { return reinterpret_cast<DWIN *>(this); }
    static FakeKeyboardWindow *of(DWIN *w) { return reinterpret_cast<FakeKeyboardWindow *>(w); }
    // The lambdas capture nothing and find their state through the window they are handed, so a
    // box reaches this object only if its device's dwin came from as_dwin().
    FakeKeyboardWindow() {
        textbox_window_hooks.zone = [](DWIN *w) { return &of(w)->zone; };
        textbox_window_hooks.display_font = [](DWIN *w, int id) { of(w)->fonts_shown.push_back(id); };
        textbox_window_hooks.keyboard_textbox = [](DWIN *w) { return of(w)->keyboard; };
        textbox_window_hooks.set_keyboard_textbox = [](DWIN *w, TEXTBOX_OBJECT *t) { of(w)->keyboard = t; };
        textbox_window_hooks.drawing_changed = [](DWIN *w) { of(w)->changes++; };
    }
    // Deleting a box that holds the keyboard calls the hooks, so such a box has to be deleted
    // before this object goes; after that the hooks no longer lead here.
    ~FakeKeyboardWindow() {
        textbox_window_hooks = saved;
        zone.destroy_zone();
        ZONE::purge_destroyed_zones();
    }
};

// Two places have to agree on who is typing: the window's keyboard box, and the parameter the zone
// hands on with each character. The test checks both after every change of hands.
TEST_F(TextboxTest, TheKeyboardIsTakenHandedOnAndGivenBack) {
    FakeKeyboardWindow win;
    // A copy of the shared device, so that only the boxes made with it see the fake window and
    // ddev stays as it was for other tests.
    DDEV d = ddev;
    d.dwin = win.as_dwin();
    TEXTBOX_OBJECT *a = box("first", 10, 10, 100, 40, &d);
    TEXTBOX_OBJECT *b = box("second", 10, 60, 100, 90, &d);

    a->send_connect_signal();  // "select object": typing starts
    EXPECT_EQ(win.keyboard, a);
    EXPECT_EQ(win.zone.get_char_received_param(), static_cast<void *>(a));
    EXPECT_TRUE(a->is_connected());
    EXPECT_TRUE(a->is_cursor_shown());
    ASSERT_FALSE(win.fonts_shown.empty());
    EXPECT_EQ(win.fonts_shown.back(), 2);

    a->write_char_to_textbox('!');
    EXPECT_EQ(win.changes, 1) << "a keystroke marks the drawing changed";
    a->cursor_set(0);
    for (int key : {331, 333, 392, 393, 327, 335}) a->write_char_to_textbox(key);
    // The last key of the loop, 335, left the cursor at the end, where Backspace would delete a
    // character and count as a change.
    a->cursor_set(0);
    a->write_char_to_textbox(8);
    EXPECT_EQ(win.changes, 1) << "moving the cursor, or Backspace at the start, changes nothing";

    b->send_connect_signal();  // the other box ends the first one's typing
    EXPECT_EQ(win.keyboard, b);
    EXPECT_EQ(win.zone.get_char_received_param(), static_cast<void *>(b));
    EXPECT_FALSE(a->is_connected());
    EXPECT_FALSE(a->is_cursor_shown());
    EXPECT_TRUE(b->is_connected());

    // A confirmed drag replaces the box: the copy takes the keyboard.
    TEXTBOX_OBJECT *c = new TEXTBOX_OBJECT("Textbox Object Valiation", b);
    // The hand-over has to come before the old box is deleted. Once c is the keyboard box,
    // deleting b leaves the window alone; without it b would still be the holder and its deletion
    // would end the typing.
    b->notify_replace(c);
    EXPECT_EQ(win.keyboard, c);
    EXPECT_EQ(win.zone.get_char_received_param(), static_cast<void *>(c));
    delete b;
    EXPECT_EQ(win.keyboard, c) << "the replaced box no longer holds it";

    // Escape ends typing.
    c->write_char_to_textbox(27);
    EXPECT_EQ(win.keyboard, nullptr);
    EXPECT_EQ(win.zone.get_char_received_param(), nullptr);
    EXPECT_FALSE(c->is_connected());
    // The font field is given -1 when no box is typing.
    EXPECT_EQ(win.fonts_shown.back(), -1);

    // A focused box deleted gives the zone back to the empty handler.
    c->send_connect_signal();
    EXPECT_EQ(win.keyboard, c);
    // The destructor has to clear both the window's box and the zone's parameter, or the next key
    // pressed would be sent to freed memory.
    delete c;
    EXPECT_EQ(win.keyboard, nullptr);
    EXPECT_EQ(win.zone.get_char_received_param(), nullptr);
    EXPECT_EQ(win.fonts_shown.back(), -1);
    delete a;
}

// The keyboard is let go whether or not a group is found at the point. As no group takes the box
// here, it still belongs to the test, which deletes it.
TEST_F(TextboxTest, AddingATypingBoxToAGroupGivesUpTheKeyboardFirst) {
    FakeKeyboardWindow win;
    DDEV d = ddev;
    d.dwin = win.as_dwin();
    TEXTBOX_OBJECT *a = box("first", 10, 10, 100, 40, &d);
    a->send_connect_signal();
    ASSERT_EQ(win.keyboard, a);
    a->add_to_group(50, 20);  // no group there: only the keyboard goes
    EXPECT_EQ(win.keyboard, nullptr);
    EXPECT_EQ(win.zone.get_char_received_param(), nullptr);
    delete a;
}

// ---------------------------------------------------------------- drags
TEST_F(TextboxTest, InteriorDragOffersTheConnectionToOthersCornerDragToNone) {
    FakeWindow w;
    w.install();
    TEXTBOX_OBJECT *b = box("text", 20, 20, 120, 80);
    b->reregister_object();
    // A line ending on the box's left edge.
    LINE_PROPERTY lp;
    LINE_OBJECT *l = new LINE_OBJECT("Line Object Valiation", &ddev, 0, 50, 20, 50, -1, &lp, 1, 0);
    l->reregister_object();
    // The box finds the objects connected to it through the window's list, so the line has to be
    // in it to be offered the move.
    w.objects = {b, l};
    struct Case {
        int x, y;
        // True where the drag moves the whole box and so must carry the line's end along: (70, 50)
        // is the middle of the box from (20, 20) to (120, 80). Two of the other points are corners
        // and (70, 20) lies on the top edge; there the line stays out.
        bool line_joins;
    } cases[] = {{70, 50, true}, {20, 20, false}, {120, 80, false}, {70, 20, false}};
    for (const Case &c : cases) {
        EDIT_OBJECT_LIST list(nullptr);
        EDIT_OBJECT_CONTEXT ctx(w.as_gph(), &list);
        b->build_object_list(&ctx, c.x, c.y);
        ASSERT_GE(list.get_len(), 1);
        EXPECT_EQ(list.get(0)->get_edit_object_type(), textbox_edit_object_edit_object_type);
        EXPECT_EQ(list.get_len() > 1, c.line_joins) << c.x << "," << c.y;
        // The same context and list are used again, so a box or line that did not notice it was
        // already taken would show up as extra edit objects.
        b->build_object_list(&ctx, c.x, c.y);
        EXPECT_EQ(list.get_len(), c.line_joins ? 2 : 1) << "the used flag keeps a box to one edit object";
        // Clears the used flags. If they were left set, the next point's list would stay empty, as
        // the box would count as taken already.
        w.not_used();
    }
}

TEST_F(TextboxTest, AConfirmedMoveKeepsTextFontCursorAndKeyboard) {
    FakeKeyboardWindow win;
    DDEV d = ddev;
    d.dwin = win.as_dwin();
    TEXTBOX_OBJECT *b = box("moving", 20, 20, 120, 80, &d);
    b->reregister_object();
    b->send_connect_signal();
    // Position 3 is neither the start nor the end of "moving", so the copy can only have it by
    // taking it over.
    b->cursor_set(3);
    EDIT_OBJECT_LIST list(nullptr);
    FakeWindow w;
    w.install();
    w.objects = {b};
    EDIT_OBJECT_CONTEXT ctx(w.as_gph(), &list);
    b->build_object_list(&ctx, 70, 50);
    ASSERT_EQ(list.get_len(), 1);
    // The drag began at (70, 50) and ends at (80, 60), a move by 10 each way, so the corner goes
    // from (20, 20) to (30, 30).
    GRAPHIC_OBJECT_CORE *n = list.get(0)->fix_object(80, 60, &d);
    ASSERT_NE(n, nullptr);
    TEXTBOX_OBJECT *m = get_textbox_object(n);
    EXPECT_STREQ(m->get_text(), "moving");
    EXPECT_EQ(m->cursor_get(), 3);
    EXPECT_EQ(m->get_x1(), 30);
    EXPECT_EQ(m->get_y1(), 30);
    EXPECT_TRUE(m->is_connected());
    EXPECT_EQ(list.get(0)->fix_object(80, 60, &d), nullptr) << "the frame's glued objects, none here";
    // fix_object only makes the copy, which is already marked as connected; the window's keyboard
    // moves from b to m here.
    b->notify_replace(m);
    EXPECT_EQ(win.keyboard, m);
    // The fake window's list must stop naming b before b is deleted.
    w.objects = {m};
    delete b;
    EXPECT_EQ(win.keyboard, m);
}

// The point given to the constructor stays as one corner and the point given to fix_object becomes
// the other: (30, 40) and (90, 100). The object is handed out once, and a second call returns
// null.
TEST_F(TextboxTest, TheCreationRubberBandMakesAPlainTextbox) {
    TEXTBOX_EDIT_OBJECT_NEW_OBJ e("Textbox Edit Object Valiation", &ddev, 30, 40, 12);
    EXPECT_EQ(e.get_edit_object_type(), textbox_edit_object_new_obj_edit_object_type);
    e.draw_alpha_object(90, 100);
    e.erase_alpha_object(90, 100);
    GRAPHIC_OBJECT_CORE *o = e.fix_object(90, 100, &ddev);
    ASSERT_NE(o, nullptr);
    TEXTBOX_OBJECT *b = get_textbox_object(o);
    EXPECT_STREQ(b->get_text(), "Textbox");
    EXPECT_EQ(b->get_font_id(), 2);
    EXPECT_EQ(b->get_id(), -1);
    EXPECT_TRUE(b->is_visible());
    EXPECT_FALSE(b->is_connected());
    EXPECT_EQ(b->get_x1(), 30);
    EXPECT_EQ(b->get_y2(), 100);
    EXPECT_EQ(e.fix_object(90, 100, &ddev), nullptr);
    delete b;
}

// The guard is compared with the text of the class being made, so the guard of another shape is
// refused as well. EXPECT_DEATH runs the call in a child process, which lets the test go on, and
// matches the message as spelled here.
TEST_F(TextboxTest, WrongGuardsStopTheProgram) {
    EXPECT_DEATH(new TEXTBOX_OBJECT("Rectangle Object Valiation", &ddev, 2, "x", 0, 0, 9, 9, -1, nullptr, 1, 0),
                 "invalid call to textbox object contructor");
    EXPECT_DEATH(new TEXTBOX_EDIT_OBJECT_NEW_OBJ("Textbox Object Valiation", &ddev, 0, 0, 1),
                 "invalid call to textbox edit object contructor");
}

// ---------------------------------------------------------------- menu
TEST_F(TextboxTest, MenuHasItsNineOptionsInOrder) {
    TEXTBOX_OBJECT *b = box("m");
    MENU_OPT *m = b->get_object_menu();
    ASSERT_NE(m, nullptr);
    // The cast to ROOT_MENU is valid only for a menu, so this has to stop the test if it fails.
    ASSERT_TRUE(m->is_menu());
    ROOT_MENU *r = static_cast<ROOT_MENU *>(m);
    EXPECT_STREQ(r->get_str(), "Textbox Object Menu");
    const char *expected[] = {"edit object", "select object", "change colour", "properties", "level",
                              "category",    "add to group",  "gather",        "delete object"};
    const MENU_DESC &desc = r->get_menu_desc();
    // An assertion and not an expectation, because the loop after it reads options 0 to 8 without
    // checking that they exist.
    ASSERT_EQ(desc.get_opt_cnt(), 9);
    for (int i = 0; i < 9; i++) EXPECT_STREQ(desc.get_opt(i)->get_str(), expected[i]) << i;
    delete_menu_tree(m);
    delete b;
}

}  // namespace

namespace {
TEST_F(TextboxTest, CorpusSeedsRead) {
    struct Case {
        // The second text ends in a line break, which must come through the read and not be
        // trimmed.
        const char *name, *text;
    } cases[] = {{"export_textbox.vlm", "say \"it's\"\n[here]"}, {"export_textbox_2_0.vlm", "ab\n"}};
    for (const Case &c : cases) {
        std::string here = __FILE__;
        // The corpus lies beside the shapes directory, so the path is cut at the last "/shapes/"
        // of this source file's own path. The test therefore needs the source tree where it was
        // when this was compiled.
        std::string doc = slurp(here.substr(0, here.rfind("/shapes/")) + "/objects/corpus/" + c.name);
        ASSERT_FALSE(doc.empty()) << c.name;
        OBJECT_LIST *l = read_objects(doc);
        ASSERT_NE(l, nullptr) << c.name;
        EXPECT_STREQ(get_textbox_object(l->get(0))->get_text(), c.text) << c.name;
        EXPECT_EQ(get_textbox_object(l->get(0))->get_font_id(), 2) << c.name;
        delete l;
    }
}
}  // namespace

namespace {
TEST_F(TextboxTest, AGlueIdOffTheFrameIsReportedAndNotJoined) {
    SHAPE_GLUE saved = shape_glue;
    // Static, so that the hook can read it without a capture, while the loop changes it from row
    // to row.
    static int on_frame;
    shape_glue.id = [](GLUE_OBJECT *) { return GLUE_POINT_ID(7); };
    shape_glue.test_rectangle = [](GLUE_OBJECT *, RECTANGLE_OBJECT *) { return on_frame; };
    TEXTBOX_OBJECT *b = box("glued");
    GLUE_OBJECT *probe = reinterpret_cast<GLUE_OBJECT *>(b);  // only handed to the hooks
    // The answer follows the position alone: the matching id 7 does not join a point that is off
    // the frame, and a box glued to 9 or to nothing still joins a point that is on it.
    struct Case {
        int glued_to, on, want;
    } cases[] = {{7, 1, 1}, {7, 0, 0}, {0, 1, 1}, {0, 0, 0}, {9, 1, 1}, {9, 0, 0}};
    for (const Case &c : cases) {
        b->set_glued_to(GLUE_POINT_ID(c.glued_to));
        on_frame = c.on;
        EXPECT_EQ(b->connected_to_glue_point(probe), c.want) << c.glued_to << " " << c.on;
        EXPECT_EQ(b->is_touched_by(probe), c.want) << c.glued_to << " " << c.on;
    }
    // The hooks are global, so the tests that run after this one would get the fake answers if
    // these were left in place.
    shape_glue = saved;
    delete b;
}
}  // namespace

// ---------------------------------------------------------------- the font's measures
// "normal" (font 0) at size 100: 'M' 25 pixels, a blank 20, 32 high, lines
// 44 apart; so the margins are 10 and 16.
namespace {
class TextboxMetrics : public TextboxTest {
  protected:
    void SetUp() override {
        TextboxTest::SetUp();
        // Some tests change the font size, to 200 or 30 for example, so each one has to start by
        // setting it to 100 again.
        VCHAR::scale_vchar(100);
    }
    // Like box(), but with font 0, whose measures the expected numbers are worked out from.
    TEXTBOX_OBJECT *box0(const char *text, int x1, int y1, int x2, int y2) {
        TEXTBOX_PROPERTY p;
        p.set_colour(11);
        p.set_line_thickness(1);
        return new TEXTBOX_OBJECT("Textbox Object Valiation", &ddev, 0, text, x1, y1, x2, y2, -1, &p, 1, 0);
    }
    // The box of the pixels that are not 0.
    static std::vector<int> ink() {
        // The bounds start inside out, so any pixel replaces them. A blank screen gives x2 = -1,
        // which callers use as the sign that nothing is drawn.
        int x1 = W, y1 = H, x2 = -1, y2 = -1;
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++)
                if (pix(x, y)) {
                    x1 = std::min(x1, x), y1 = std::min(y1, y), x2 = std::max(x2, x), y2 = std::max(y2, y);
                }
        return {x1, y1, x2, y2};
    }
};

// Each far side is the larger of the frame's corner and the near corner plus the text extent. Six
// 'M's are 6 * 25 + 10 = 160 wide, and 10 + 160 = 170 passes the frame's 120. Two lines are 89 +
// 16 = 105 high, and 10 + 105 = 115 passes 60.
TEST_F(TextboxMetrics, TheVisibleRectangleReachesOverTextThatOutgrowsTheFrame) {
    struct Case {
        const char *text;
        int x2, y2;           // the frame's far corner
        int tw, th;           // text extent with the margins
        int vx2, vy2;         // the visible rectangle's far corner
    } cases[] = {
        {"", 120, 60, 10, 16, 120, 60},          // an empty text: just the margins
        {"M", 120, 100, 35, 60, 120, 100},       // inside the frame
        {"MMMMMM", 120, 100, 160, 60, 170, 100},  // wider
        {"M\nM", 120, 60, 35, 105, 120, 115},    // taller: two lines
        {"MM\n", 120, 60, 60, 105, 120, 115},    // a trailing line break is a line
    };
    for (const Case &c : cases) {
        TEXTBOX_OBJECT *b = box0(c.text, 10, 10, c.x2, c.y2);
        EXPECT_EQ(b->get_text_width(), c.tw) << '"' << c.text << '"';
        EXPECT_EQ(b->get_text_height(), c.th) << '"' << c.text << '"';
        EXPECT_EQ(b->get_vx1(), 10);
        EXPECT_EQ(b->get_vy1(), 10);
        EXPECT_EQ(b->get_vx2(), c.vx2) << '"' << c.text << '"';
        EXPECT_EQ(b->get_vy2(), c.vy2) << '"' << c.text << '"';
        b->reregister_object();  // as the window does with a new object
        EXPECT_EQ(b->get_bx2(), c.x2) << "the bounding rectangle is the frame's";
        EXPECT_EQ(b->get_vx2(), c.vx2) << '"' << c.text << '"';
        delete b;
    }
}

TEST_F(TextboxMetrics, TypingFontChangesAndZoomsWidenWhatTheWindowRedraws) {
    TEXTBOX_OBJECT *b = box0("", 10, 10, 60, 100);
    ASSERT_EQ(b->get_vx2(), 60);
    for (int i = 0; i < 4; i++) b->write_char_to_textbox('M');
    // Four 'M's and the margin: 4 * 25 + 10 = 110, which from x = 10 reaches 120, past the frame's
    // 60. A window that redrew only the frame would miss part of the text.
    EXPECT_EQ(b->get_text_width(), 110);
    EXPECT_EQ(b->get_vx2(), 120) << "the typed text is inside the visible rectangle";
    b->write_char_to_textbox(10);
    EXPECT_EQ(b->get_text_height(), 89 + 16) << "Return adds a line";
    EXPECT_EQ(b->get_vy2(), 10 + 105);
    b->write_char_to_textbox(8);
    EXPECT_EQ(b->get_text_height(), 44 + 16);
    // "small" is a tenth of "normal": the change of font measures again.
    b->send_change_font_signal(1);
    EXPECT_LT(b->get_text_width(), 20);
    // The visible rectangle shrinks back as well, though not below the frame.
    EXPECT_EQ(b->get_vx2(), 60);
    b->send_change_font_signal(0);
    EXPECT_EQ(b->get_vx2(), 120);
    // A zoom to twice the size: measured at the new size.
    VCHAR::scale_vchar(200);
    // The box keeps its measured extent, so a new font size has no effect on it until the box is
    // scaled again. The margin grows with the font: 4 * 50 + 20.
    b->scale_object();
    EXPECT_EQ(b->get_text_width(), 200 + 20);
    delete b;
}

TEST_F(TextboxMetrics, TheCursorBoxStandsBeforeTheCharacterAtTheCursor) {
    struct Case {
        long size;
        const char *text;
        int cursor;
        int cx, cw, ch;  // the cell: its x in the text, width and height
    } cases[] = {
        {100, "Mi", 0, 0, 25, 32},   // 25 wide: margin 3 (25 / 8)
        {100, "Mi", 1, 25, 5, 32},   // 'i' is 5 wide: margin 3
        {100, "Mi", 2, 30, 20, 32},  // at the end: a blank's cell
        {200, "Mi", 0, 0, 50, 64},   // 50 wide: margin 6, 64 high: 8
        {100, "M\n", 2, 0, 20, 32},  // after a line break: the next line
    };
    for (const Case &c : cases) {
        VCHAR::scale_vchar(c.size);
        // Blanks the screen, so that the ink measured is the cursor's and nothing left by the row
        // before.
        memory_screen(W, H, 0);
        TEXTBOX_OBJECT *b = box0(c.text, 4, 4, 200, 150);
        b->cursor_set(c.cursor);
        b->draw_cursor(0x800F);
        // The font's measures carry 10 fraction bits, which the shift drops. Half of them, rounded
        // up, is the margin: a blank of 20 gives (20 + 1) / 2 = 10, and a height of 32 gives 16.
        int x = 4 + (((VCHAR::get_vchar_width(0, ' ') >> 10) + 1) / 2);
        int y = 4 + (((VCHAR::get_vchar_height(0) >> 10) + 1) / 2) + (c.text[1] == '\n' ? 44 : 0);
        // The box reaches past the cell to the left and above only, by an eighth of the cell but
        // at least 3. For the first row x is 14, y is 20 and the margins are 3 and 4, so the ink
        // runs from (11, 16) to (38, 51).
        int mx = std::max(3, c.cw / 8), my = std::max(3, c.ch / 8);
        EXPECT_EQ(ink(), (std::vector<int>{x + c.cx - mx, y - my, x + c.cx + c.cw - 1, y + c.ch - 1}))
            << c.size << " \"" << c.text << "\" at " << c.cursor;
        b->draw_cursor(0x800F);
        EXPECT_EQ(ink()[2], -1) << "a second exclusive-or removes it";
        delete b;
    }
}

// What typing leaves on the screen is what drawing the new text afresh
// shows: at stroke size and with bitmap glyphs.
TEST_F(TextboxMetrics, TypedTextOnTheScreenEqualsTheTextDrawnAfresh) {
    // The keys go in order to one box. In the fourth row, 339 removes the 'X', 393 moves to the
    // end and 'C' is added there, giving "ABC".
    struct Case {
        long size;
        const char *start;
        int cursor;
        std::vector<int> keys;
        const char *result;
    } cases[] = {
        {100, "AC", 1, {'B'}, "ABC"},
        {100, "ABX", 3, {8, 'C'}, "ABC"},
        {100, "AB", 2, {10, 'C', 'D'}, "AB\nCD"},
        {100, "XAB", 0, {339, 393, 'C'}, "ABC"},
        {30, "wide text", 4, {8, 'x', 'y'}, "widxy text"},  // 9.6 pixels high: bitmap glyphs
    };
    for (const Case &c : cases) {
        VCHAR::scale_vchar(c.size);
        memory_screen(W, H, 0);
        TEXTBOX_OBJECT *b = box0(c.start, 4, 4, 200, 150);
        // The old text has to be on the screen first, since the test is about what the keystrokes
        // change in an existing drawing.
        b->draw_object(b->get_colour());
        b->cursor_set(c.cursor);
        // With the cursor shown, each key also has to take it away and put it back without leaving
        // marks; it is switched off again before the snapshot so that it does not count as a
        // difference.
        b->cursor_on();
        for (int k : c.keys) b->write_char_to_textbox(k);
        b->cursor_off();
        EXPECT_STREQ(b->get_text(), c.result);
        std::vector<unsigned char> typed = snapshot();
        memory_screen(W, H, 0);
        // The same frame, font and size as the typed box, so that any pixel that differs comes
        // from the way the text got there.
        TEXTBOX_OBJECT *fresh = box0(c.result, 4, 4, 200, 150);
        fresh->draw_object(fresh->get_colour());
        std::vector<unsigned char> drawn = snapshot();
        int differ = 0;
        for (size_t i = 0; i < typed.size(); i++) differ += typed[i] != drawn[i];
        EXPECT_EQ(differ, 0) << c.size << " \"" << c.start << "\" to \"" << c.result << "\"";
        delete fresh;
        delete b;
    }
}
}  // namespace

// ---------------------------------------------------------------- printing
namespace {
// The strokes a page would print.
class LINE_RECORD : public NULL_PRT_PARAM {
  public:
    explicit LINE_RECORD(RASTERISER *r) : NULL_PRT_PARAM(r, 0, 0, 1.0f, 1.0f, 0.5f, 0.5f, 1, 8.0f, 10.0f, 1) {}
    void draw_line(float x1, float y1, float x2, float y2, int colour, int) override {
        // Keeps only strokes in colour 11, which the test gives to the text; the counts of five
        // rely on this filter.
        if (colour == 11) lines.push_back({x1, y1, x2, y2});
    }
    std::vector<std::array<float, 4>> lines;
};

// A box prints its text at the frame's corner plus the margins, in
// document units; inside a group at the group's placement of the frame,
// the text at the size it has outside.
TEST_F(TextboxMetrics, ABoxInAGroupPrintsItsTextWhereTheGroupPlacesIt) {
    DDEV d;
    // At 100 pixels to the unit, the frame's corner at 100 is 1.00 in the document and the margins
    // of 10 and 16 pixels are 0.10 and 0.16, which gives the 1.10 and 1.16 expected below.
    d.scale = 100;
    RASTER_C8 r;
    LINE_RECORD alone(&r), grouped(&r);
    TEXTBOX_PROPERTY p;
    p.set_colour(11);
    p.set_line_thickness(1);
    TEXTBOX_OBJECT *b = new TEXTBOX_OBJECT("Textbox Object Valiation", &d, 0, "A", 100, 100, 300, 200, -1, &p, 1, 0);
    b->reregister_object();
    // Printed before the box joins the group, as the reference that the grouped print is compared
    // with.
    b->pdraw_object(&alone);
    ASSERT_EQ(alone.lines.size(), 5u) << "the five strokes of 'A'";
    // The first stroke starts at (0.03, 0.16) of the cell, 1.04 times the
    // table's (the cell is a pixel wider than the widest advance).
    const float k = (0.25f + 0.01f) / 0.25f;
    // With k = 0.26 / 0.25 = 1.04 the stroke starts at 1.10 + 0.0312 = 1.1312 across and 1.16 +
    // 0.1664 = 1.3264 down.
    EXPECT_NEAR(alone.lines[0][0], 1.10f + 0.03f * k, 1e-4);
    EXPECT_NEAR(alone.lines[0][1], 1.16f + 0.16f * k, 1e-4);

    OBJECT_LIST *members = new OBJECT_LIST();
    members->append(b);
    GROUP_OBJECT *g = new GROUP_OBJECT("Group Object Valiation", &d, 50, 50, 450, 350, members, -1);
    g->pdraw_object(&grouped);
    ASSERT_EQ(grouped.lines.size(), 5u);
    // Compares both ends of every stroke, so a shift and a change of size are both caught. The
    // tolerance of 0.002 units is a fifth of a pixel at this scale.
    for (size_t i = 0; i < 5; i++)
        for (int j = 0; j < 4; j++)
            EXPECT_NEAR(grouped.lines[i][j], alone.lines[i][j], 2e-3) << "stroke " << i << " value " << j;
    // The box went to the group through its member list, so it is not deleted separately.
    delete g;
}
}  // namespace

// A read object keeps the property its record built; the parts made from
// it (a curve's control lines, a text box's frame with the background
// property) keep properties of their own, equal to what was read.
TEST_F(TextboxTest, ReadObjectsAndTheirPartsHoldPropertiesOfTheirOwn) {
    CURVE_PROPERTY cp;
    cp.set_colour(9);
    // Hides the record string of the same name for the length of this test.
    TEXTBOX_PROPERTY tp;
    tp.set_colour(5);
    TEXT_BACKGROUND_PROPERTY bp;
    bp.set_colour(12);
    bp.make_filled(1);
    for (DATA_FILE_TYPE form : {DATA_FILE_EXPORT, DATA_FILE_NATIVE}) {
        // Both objects live on the stack, so saving must only read them and not take them over.
        CURVE_OBJECT c(CURVE_OBJECT::CURVE_OBJECT_GUARD, &ddev, 0.f, 0.f, 10.f, 20.f, 30.f, 20.f, 40.f, 0.f, &cp, nullptr);
        TEXTBOX_OBJECT t(TEXTBOX_OBJECT::TEXTBOX_OBJECT_GUARD, &ddev, 2, "ab", 5.f, 5.f, 50.f, 30.f, &tp, &bp, nullptr);
        OBJECT_LIST *back = read_objects(save_objects({&c, &t}, form));
        ASSERT_NE(back, nullptr) << "form " << form;
        ASSERT_EQ(back->get_len(), 2);
        CURVE_OBJECT *bc = get_curve_object(back->get(0));
        TEXTBOX_OBJECT *bt = get_textbox_object(back->get(1));
        // These pointers come from get_property, which gives each object a property it can change
        // alone. Through read_property a curve and its control lines show one shared property, so
        // the two calls cannot be swapped here.
        PROPERTY *own[] = {bc->get_property(), bc->get_ctl_line1()->get_property(), bc->get_ctl_line2()->get_property(),
                           bt->get_property(), bt->get_rectangle()->get_property()};
        int colour[] = {9, 9, 9, 5, 12};
        for (int i = 0; i < 5; i++) {
            ASSERT_NE(own[i], nullptr) << i;
            EXPECT_EQ(own[i]->get_colour(), colour[i]) << "form " << form << " property " << i;
            // Looks at each pair once, ten in all for five properties.
            for (int j = 0; j < i; j++) EXPECT_NE(own[i], own[j]) << "properties " << j << " and " << i;
        }
        EXPECT_TRUE(own[4]->is_filled());
        // A write to the curve's property must not reach its control line, which still has the 9
        // it was read with.
        bc->get_property()->set_colour(3);
        EXPECT_EQ(bc->get_ctl_line1()->get_property()->get_colour(), 9);
        delete back;
    }
}

// A text box read, of either record form or in a group, stands on the
// screen as it does once scaled again in its frame, at any zoom and origin
// of the window: its frame, its text measured, its boxes and its drawing.
TEST_F(TextboxMetrics, ABoxReadIsScaledAsItsFrameWouldScaleIt) {
    TEXTBOX_OBJECT *member = box0("MM\nM", 150, 20, 230, 90);
    member->reregister_object();
    OBJECT_LIST *members = new OBJECT_LIST();
    members->append(member);
    GROUP_OBJECT *g = new GROUP_OBJECT(GROUP_OBJECT::GROUP_OBJECT_GUARD, &ddev, 145, 15, 235, 95, members, -1);
    std::string grouped = save_objects({g}, DATA_FILE_EXPORT);
    // The group's text is already in the string, so the objects can go; the member box goes with
    // its group.
    delete g;
    const std::string docs[] = {
        document("2.0", "[textbox 10.5 20.25 110.75 70.5 " + tp + " 0 " + counted("ab\nMMMM") + " ]"),
        document("2.4", "[textbox 30.3 40.6 60.1 50.9 " + tp + " " + bg + " [glue_point_id 0 ] 0 " +
                            counted("MMM\n\nM") + " ]"),
        grouped};
    // Returns everything that scaling decides: the bounding and visible rectangles, the text
    // extent, the frame's rectangle and the pixels. The screen is cleared first, because otherwise
    // the second drawing would lie over the first and hide a difference.
    auto view = [](TEXTBOX_OBJECT *b) {
        RECTANGLE_OBJECT *f = b->get_rectangle();
        std::vector<int> v = {b->get_bx1(), b->get_by1(), b->get_bx2(), b->get_by2(), b->get_vx1(),
                              b->get_vy1(), b->get_vx2(), b->get_vy2(), b->get_text_width(), b->get_text_height(),
                              f->get_bx1(), f->get_by1(), f->get_bx2(), f->get_by2()};
        memset(screen_base, 0, size_t(W) * H);
        b->draw_object(6);
        return std::make_pair(v, std::vector<unsigned char>(screen_base, screen_base + size_t(W) * H));
    };
    // Each round has its own copy of the frame, and the objects read with its address are deleted
    // before the round ends.
    for (DDEV frame : reading_frames()) {
        for (size_t d = 0; d < 3; d++) {
            OBJECT_LIST *back = read_objects_in(docs[d], &frame);
            ASSERT_NE(back, nullptr) << d;
            ASSERT_EQ(back->get_len(), 1) << d;
            // In the third document the box is the member of a group, so it has to be taken out of
            // the group's list.
            TEXTBOX_OBJECT *b = d < 2 ? get_textbox_object(back->get(0))
                                      : get_textbox_object(get_group_object(back->get(0))->get_members()->get(0));
            // Has to be taken before scale_object, which would replace the values the reader left.
            auto as_read = view(b);
            // Two blank screens would also compare equal, so for the plain zoom and the first
            // document the test makes sure that something was drawn.
            if (frame.scale == 1 && d == 0) {
                EXPECT_NE(as_read.second, std::vector<unsigned char>(as_read.second.size(), 0));
            }
            b->scale_object();
            EXPECT_TRUE(as_read == view(b)) << "scale " << frame.scale << ", document " << d;
            delete back;
        }
    }
}
