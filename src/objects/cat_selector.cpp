// The category editor: its layout, the category tree it shows, the
// commands on the edited list and the live reports of every change.
#include "objects/cat_selector.h"

#include <cstring>
#include <vector>

#include "objects/line_end.h"
#include "objects/property.h"
#include "objects/property_dialog.h"
#include "raster/block.h"
#include "raster/box.h"
#include "raster/clip.h"
#include "raster/thick_line.h"
#include "settings/db.h"
#include "settings/err_log.h"
#include "toolkit/button.h"
#include "toolkit/checkbox.h"
#include "toolkit/group_control.h"
#include "toolkit/listbox.h"
#include "toolkit/message_field.h"
#include "toolkit/text_field.h"
#include "toolkit/title_field.h"
#include "toolkit/widget_images.h"

// Redraws one drawing window for the RESULT button. While it is null, result_func reports that and
// refreshes no window.
void (*cat_selector_refresh_window)(CONTROL_FRAME *) = nullptr;

namespace {

const int BUTTON_W = 100, BUTTON_H = 32;
// Category names are tokens of this type (CATAGORY_LIST::append).
const TOKEN_TYPE CATAGORY_TOKEN_TYPE = 2;

// Reads one layout number from the settings: key("width") looks up "cat_sel.width". The buffer
// leaves 55 characters for the item after the prefix.
int key(const char *item) {
    char k[64];
    snprintf(k, sizeof k, "cat_sel.%s", item);
    int v;
    get_db_val(k, v);
    return v;
}

// The old attributes are dropped first, so that just these four rules decide how the control
// follows its parent.
void set_edges(CONTROL *c, int x1_ref, int y1_ref, int x2_ref, int y2_ref) {
    c->reset_resize_attributes();
    c->set_resize_attribute(make_resize_attribute(RA_X1, x1_ref));
    c->set_resize_attribute(make_resize_attribute(RA_Y1, y1_ref));
    c->set_resize_attribute(make_resize_attribute(RA_X2, x2_ref));
    c->set_resize_attribute(make_resize_attribute(RA_Y2, y2_ref));
}

// Null is copied as an empty string, so the result can be used without a test; the caller frees it
// with delete[].
char *copy_text(const char *s) {
    size_t n = strlen(s ? s : "") + 1;
    char *c = new char[n];
    memcpy(c, s ? s : "", n);
    return c;
}

// The kind check boxes, in the frame's order.
struct KIND_BOX {
    const char *name;
    // The box's bit in the kind mask. The bits are distinct, so one long holds the state of the
    // whole frame, and their values do not depend on the order of the rows.
    long bit;
    const char *x_key, *y_key;
    // Addresses of the image pointers, not the images: they are followed only when the constructor
    // builds the boxes, so the images may be loaded after this table is initialised.
    SCRN_BLK **up, **down;
};
const KIND_BOX kind_boxes[] = {
    {"line_property_radio_button", 1, "opt10_x", "opt10_y", &line_icon_up, &line_icon_down},
    {"rectangle_property_radio_button", 32, "opt11_x", "opt11_y", &rectangle_icon_up, &rectangle_icon_down},
    {"circle_property_radio_button", 16, "opt12_x", "opt12_y", &circle_icon_up, &circle_icon_down},
    {"curve_property_radio_button", 2, "opt13_x", "opt13_y", &curve_icon_up, &curve_icon_down},
    {"textbox_property_radio_button", 8, "opt14_x", "opt14_y", &text_icon_up, &text_icon_down},
    {"text_background_property_radio_button", 2048, "opt14b_x", "opt14b_y", &text_background_icon_up,
     &text_background_icon_down},
    {"arc_property_radio_button", 4, "opt15_x", "opt15_y", &arc_icon_up, &arc_icon_down},
    {"polygon_property_radio_button", 128, "opt16_x", "opt16_y", &polygon_icon_up, &polygon_icon_down},
    {"elipse_property_radio_button", 64, "opt17_x", "opt17_y", &elipse_icon_up, &elipse_icon_down},
    {"glue_property_radio_button", 1024, "opt18_x", "opt18_y", &glue_icon_up, &glue_icon_down},
    {"group_property_radio_button", 4096, "opt19_x", "opt19_y", &group_background_icon_up,
     &group_background_icon_down},
};
const int KIND_BOXES = (int)(sizeof kind_boxes / sizeof kind_boxes[0]);

// The rows of the effective-property list.
struct EFFECTIVE_ROW {
    // 1 for kinds whose inside can be filled; the others are drawn as a line with its line ends.
    int filled;
    ACTIVE_PROPERTY_ID id;
    SCRN_BLK **icon;
};
// A row's place here is its row number in the listbox, and the id is what is asked of
// EFFECTIVE_PROPERTY for it.
const EFFECTIVE_ROW effective_rows[CAT_SELECTOR::EFFECTIVE_ROWS] = {
    {1, 5, &rectangle_icon}, {1, 4, &circle_icon}, {1, 6, &elipse_icon},
    {1, 7, &polygon_icon},   {0, 0, &line_icon},   {0, 1, &curve_icon},
    {0, 2, &arc_icon},       {0, 3, &text_icon},   {1, 11, &text_background_icon},
    {1, 10, &glue_icon},     {1, 12, &group_background_icon},
};

// Keys that must be defined though nothing is placed by them.
const char *const unused_keys[] = {"opt20_x", "opt20_y", "opt21_x", "opt21_y", "opt22_x", "opt22_y", "opt23_x",
                                   "opt23_y", "opt24_x", "opt24_y", "opt25_x", "opt25_y", "opt26_x", "opt26_y",
                                   "opt27_x", "opt27_y"};

// The category list of a category's property; null for a name without one.
CATAGORY_LIST *list_of_catagory(const char *name) {
    // The name is brought to its validated form before the lookup, and the token's index then
    // finds the property.
    TOKEN t = TOKEN::get_token(CATAGORY_LIST::validate_catagory_name(name), CATAGORY_TOKEN_TYPE);
    if (t == undefined_tok)
        return nullptr;
    PROPERTY *p = CATAGORY_LIST::CATAGORY_ITEM::property_list().get_property(t.get_indx());
    return p ? p->get_catagory_list() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- trees

CAT_SELECTOR::AVAILABLE_TREE::~AVAILABLE_TREE() { delete[] entries; }

// Every index is checked against len, not capacity, so slots that were allocated but not yet
// filled cannot be reached.
CAT_SELECTOR::AVAILABLE_TREE::ENTRY &CAT_SELECTOR::AVAILABLE_TREE::at(int i) const {
    if (i < 0 || i >= len)
        X_FATAL("invalid indx = %d\n", i);
    return entries[i];
}

// Grows by 128 entries at a time and moves them to a new array, so a reference obtained from at
// does not survive an append. Callers keep the returned index instead.
int CAT_SELECTOR::AVAILABLE_TREE::append(TOKEN name, int level) {
    if (len >= capacity) {
        ENTRY *n = new ENTRY[capacity + 128];
        for (int i = 0; i < len; i++)
            n[i] = entries[i];
        delete[] entries;
        entries = n;
        capacity += 128;
    }
    entries[len] = ENTRY{name, level, 0, 0};
    return len++;
}

CAT_SELECTOR::AVAILABLE_DISPLAY_TREE::~AVAILABLE_DISPLAY_TREE() { delete[] rows; }

// A row holds the index of a tree entry, not a copy of it, so the rows are good only for the tree
// they were built from.
void CAT_SELECTOR::AVAILABLE_DISPLAY_TREE::append(int entry) {
    if (len >= capacity) {
        int *n = new int[capacity + 128];
        for (int i = 0; i < len; i++)
            n[i] = rows[i];
        delete[] rows;
        rows = n;
        capacity += 128;
    }
    rows[len++] = entry;
}

// Turns a row on the screen into a tree index; the two differ as soon as a closed category hides
// entries above the row.
int CAT_SELECTOR::AVAILABLE_DISPLAY_TREE::map_indx(int row) const {
    if (row < 0 || row >= len)
        X_FATAL("invalid indx = %d\n", row);
    return rows[row];
}

void CAT_SELECTOR::build_available_tree(CATAGORY_LIST *list) {
    // Resetting drops the old entries together with their expanded marks, so a rebuilt tree starts
    // fully closed.
    tree.reset();
    build(list, 0);
}

// 1 when the list has entries (or is cut off), which marks its category
// as one with children.
int CAT_SELECTOR::build(CATAGORY_LIST *list, int depth) {
    if (!list || list->get_len() == 0)
        return 0;
    // A list that is already on the path from the root is a cycle and is not entered again. If A
    // holds B and B holds A, the tree gets A, B and A at levels 0, 1 and 2, and the last A is
    // marked as having children but gets none.
    for (int k = 0; k < depth; k++)
        if (path[k] == list)
            return 1;
    // Deeper than the path holds: reported once and cut, as a cycle is.
    if (depth > TREE_DEPTH) {
        // The counter belongs to the editor, so each editor reports this once however many
        // branches are cut.
        if (!tree_overflow_told++)
            X_REPORT("catagory stack overflow\n");
        return 1;
    }
    path[depth] = list;
    for (int i = 0; i < list->get_len(); i++) {
        // The entry is added before its children, which then follow it directly at the next level;
        // build_available_display_tree relies on this order.
        int e = tree.append(list->get_name_token(i), depth);
        PROPERTY *p = list->get_property(i);
        // The recursion may move the array, but the index e still names the same entry afterwards.
        tree.indicate_has_children(e, build(p ? p->get_catagory_list() : nullptr, depth + 1));
    }
    return 1;
}

// One pass over the tree is enough because parents come before their children. With A (level 0,
// expanded), B (level 1, closed), C (level 2) and D (level 0), open[0] shows B, the closed B sets
// open[1] to 0 and hides C, and D is shown as a top entry: the rows are A, B and D.
void CAT_SELECTOR::build_available_display_tree() {
    display.reset();
    // open[n]: the last entry seen at level n is visible and expanded.
    std::vector<char> open;
    for (int i = 0; i < tree.get_len(); i++) {
        int level = tree.get_level(i);
        if ((int)open.size() < level + 1)
            open.resize(level + 1, 0);
        int visible = level == 0 || open[level - 1];
        if (visible)
            display.append(i);
        // An expanded entry under a closed one counts as closed here, which keeps its whole
        // subtree hidden. Its own mark stays in the tree and takes effect again when the parent is
        // opened.
        open[level] = visible && tree.is_expanded(i);
    }
}

// ---------------------------------------------------------------- construction

CAT_SELECTOR::CAT_SELECTOR(const char *name, int x, int y, const char *title_text, CATAGORY_LIST *list,
                           TASK_FUNC<CATAGORY_LIST *> completed_cb, TASK_FUNC<> aborted_cb, TASK *recv)
    : CONTROL_FRAME(name, CT_CAT_SELECTOR), completed(completed_cb), aborted(aborted_cb), receiver(recv),
      root(list), top(0), loaded(nullptr), line_offset(0), line_len(0), trace_overflow_told(0), tree_overflow_told(0), property_dialog(nullptr),
      title(nullptr), message(nullptr), catname_textfield(nullptr), active_listbox(nullptr),
      available_listbox(nullptr), route_listbox(nullptr), status_listbox(nullptr), kind_frame(nullptr),
      cat_selector_valid_word(0) {
    // Unused slots must be null, as the destructor calls delete[] on the whole array.
    for (char *&n : names)
        n = nullptr;
    for (CATAGORY_LIST *&p : path)
        p = nullptr;
    const int width = key("width"), height = key("height");
    const int msg_x = key("msg_x"), msg_y = key("msg_y"), msg_xlen = key("msg_xlen"), msg_ylen = key("msg_ylen");
    const int title_x = key("title_x"), title_y = key("title_y");
    const int title_xlen = key("title_xlen"), title_ylen = key("title_ylen");
    const int tf_x = key("textfield_x"), tf_y = key("textfield_y");
    const int tf_xlen = key("textfield_xlen"), tf_ylen = key("textfield_ylen");
    const int l1_x = key("listbox1_x"), l1_y = key("listbox1_y");
    const int l1_xlen = key("listbox1_xlen"), l1_ylen = key("listbox1_ylen");
    const int l2_x = key("listbox2_x"), l2_y = key("listbox2_y");
    const int l2_xlen = key("listbox2_xlen"), l2_ylen = key("listbox2_ylen");
    const int l3_x = key("listbox3_x"), l3_y = key("listbox3_y");
    const int l3_xlen = key("listbox3_xlen"), l3_ylen = key("listbox3_ylen");
    const int st_x = key("stat_x"), st_y = key("stat_y"), st_xlen = key("stat_xlen"), st_ylen = key("stat_ylen");
    const int prop_x = key("property_x"), prop_y = key("property_y");
    line_offset = key("line_offset");
    line_len = key("line_len");
    for (const char *k : unused_keys)
        key(k);
    // Slot 0 stands for the root list and is never popped; the route listbox starts from slot 1.
    names[0] = copy_text(".");

    // A first dialog for the default property holds the place until a category is loaded;
    // activate_property replaces it at the same position.
    property_dialog = new PROPERTY_DIALOG("active_property_dialog", x + prop_x, y + prop_y,
                                          DEFAULT_PROPERTY::default_property ? DEFAULT_PROPERTY::default_property
                                                                             : nullptr,
                                          0);
    set_edges(property_dialog, RA_REF_X1, RA_REF_Y2, RA_REF_X1, RA_REF_Y2);

    push_default_colour();
    set_colour_properties(get_default_colour());
    set_coord(x, y, x + width - 1, y + height - 1);
    set_border_required(BORDER_ALWAYS);
    set_border((_3D_TYPE_ENUM)96, 6);

    title = new TITLE_FIELD("title", x + title_x, y + title_y, title_xlen, title_ylen, title_text ? title_text : "");
    set_edges(title, RA_REF_X1, RA_REF_Y1, RA_REF_X2, RA_REF_Y1);
    message = new MESSAGE_FIELD("message", x + msg_x, y + msg_y, msg_xlen, msg_ylen);
    set_edges(message, RA_REF_X1, RA_REF_Y2, RA_REF_X2, RA_REF_Y2);
    // Finishing the text acts like the ADD button. The cast picks the aborted_func without
    // parameters from the two overloads.
    catname_textfield = new TEXT_FIELD("catname_textfield", x + tf_x, y + tf_y, tf_xlen, tf_ylen, 256, "",
                                       task_func(&CAT_SELECTOR::textfield_completed_func),
                                       task_func(static_cast<void (CAT_SELECTOR::*)()>(&CAT_SELECTOR::aborted_func)),
                                       this);
    set_edges(catname_textfield, RA_REF_X1, RA_REF_Y1, RA_REF_X2, RA_REF_Y1);

    // The order matters: the group built below takes its corners from entry 2 (ADD) and entry 1
    // (CANCEL).
    struct {
        const char *name, *text, *kx, *ky;
        void (CAT_SELECTOR::*f)(MOUSE *, MOUSE *);
    } buttons[] = {
        {"ok_button", "OK", "ok_button_x", "ok_button_y", &CAT_SELECTOR::ok_completed_func},
        {"cancel_button", "CANCEL", "cancel_button_x", "cancel_button_y", &CAT_SELECTOR::aborted_func},
        {"add_button", "ADD", "add_button_x", "add_button_y", &CAT_SELECTOR::add_func},
        {"delete_button", "DELETE", "delete_button_x", "delete_button_y", &CAT_SELECTOR::delete_func},
        {"up_button", "UP", "up_button_x", "up_button_y", &CAT_SELECTOR::up_func},
        {"down_button", "DOWN", "down_button_x", "down_button_y", &CAT_SELECTOR::down_func},
        {"enter_button", "ENTER", "enter_button_x", "enter_button_y", &CAT_SELECTOR::enter_func},
        {"exit_button", "EXIT", "exit_button_x", "exit_button_y", &CAT_SELECTOR::exit_func},
        {"result_button", "RESULT", "result_button_x", "result_button_y", &CAT_SELECTOR::result_func},
    };
    // The length here and in the loop must match the number of rows in the table above.
    BUTTON *made[9];
    for (int i = 0; i < 9; i++) {
        made[i] = new BUTTON(buttons[i].name, x + key(buttons[i].kx), y + key(buttons[i].ky), BUTTON_W, BUTTON_H,
                             buttons[i].text, task_func(buttons[i].f), this);
        set_edges(made[i], RA_REF_FX1, RA_REF_FY1, RA_REF_FX2, RA_REF_FY2);
    }

    // The listbox is given tasks for the row count, a row's text and its selection mark. They
    // answer from the current list, so entering or leaving a category needs no new listbox.
    active_listbox = new LISTBOX("active_listbox", x + l1_x, y + l1_y, l1_xlen, l1_ylen,
                                 task_rfunc(&CAT_SELECTOR::get_active_opt_cnt),
                                 task_rfunc(&CAT_SELECTOR::get_active_opt),
                                 task_rfunc(&CAT_SELECTOR::get_active_opt_sel),
                                 task_func(&CAT_SELECTOR::cat_active_item_selected),
                                 task_func(&CAT_SELECTOR::nothing_selected), this, nullptr);
    set_edges(active_listbox, RA_REF_FX1, RA_REF_FY1, RA_REF_FX2, RA_REF_FY2);
    // Both trees are built before the listbox whose tasks read them.
    build_available_tree(&CATAGORY_LIST::all_catagories());
    build_available_display_tree();
    available_listbox = new LISTBOX("available_listbox", x + l2_x, y + l2_y, l2_xlen, l2_ylen,
                                    task_rfunc(&CAT_SELECTOR::get_available_opt_cnt),
                                    task_rfunc(&CAT_SELECTOR::get_available_opt),
                                    task_rfunc(&CAT_SELECTOR::get_available_opt_sel),
                                    task_func(&CAT_SELECTOR::cat_available_item_selected),
                                    task_func(&CAT_SELECTOR::cat_available_item_selected_and_accepted), this,
                                    new LISTBOX::FIELD_DESC(1, 18));
    set_edges(available_listbox, RA_REF_FX1, RA_REF_FY1, RA_REF_FX2, RA_REF_FY2);
    // The route is for display: both of its selection tasks do nothing.
    route_listbox = new LISTBOX("route_listbox", x + l3_x, y + l3_y, l3_xlen, l3_ylen,
                                task_rfunc(&CAT_SELECTOR::get_route_opt_cnt), task_rfunc(&CAT_SELECTOR::get_route_opt),
                                task_func(&CAT_SELECTOR::nothing_selected), task_func(&CAT_SELECTOR::nothing_selected),
                                this, nullptr);
    set_edges(route_listbox, RA_REF_FX1, RA_REF_FY1, RA_REF_FX2, RA_REF_FY2);
    // This listbox gets a task that draws its rows, since they show icons and sample lines instead
    // of text.
    status_listbox = new LISTBOX("active_type_property_listbox", x + st_x, y + st_y, st_xlen, st_ylen, 32,
                                 task_rfunc(&CAT_SELECTOR::get_effective_property_status_opt_cnt),
                                 task_func(&CAT_SELECTOR::draw_effective_property_status_opt),
                                 task_func(&CAT_SELECTOR::nothing_selected), task_func(&CAT_SELECTOR::nothing_selected),
                                 this, nullptr);
    set_edges(status_listbox, RA_REF_X1, RA_REF_Y1, RA_REF_X1, RA_REF_Y2);

    // The extra slot holds the null that ends the array.
    CHECKBOX *boxes[KIND_BOXES + 1];
    for (int i = 0; i < KIND_BOXES; i++)
        boxes[i] = new CHECKBOX(kind_boxes[i].name, x + key(kind_boxes[i].x_key), y + key(kind_boxes[i].y_key),
                                *kind_boxes[i].up, *kind_boxes[i].down, kind_boxes[i].bit, 0);
    boxes[KIND_BOXES] = nullptr;
    kind_frame = new CHECKBOX_FRAME("active_property_radio_button_frame",
                                    static_cast<CHECKBOX_LOG_FUNC>(&CAT_SELECTOR::log_mask_change_func), this, boxes);
    set_edges(kind_frame, RA_REF_X1, RA_REF_Y2, RA_REF_X2, RA_REF_Y2);

    append_control(title);
    append_control(message);
    append_control(property_dialog);
    append_control(catname_textfield);
    // The buttons' group spans from ADD's top-left corner to CANCEL's
    // bottom-right one.
    GROUP_CONTROL *button_frame = new GROUP_CONTROL("button_frame");
    button_frame->set_coord(made[2]->get_x1(), made[2]->get_y1(), made[1]->get_x2(), made[1]->get_y2());
    for (BUTTON *b : made)
        button_frame->append_control(b);
    set_edges(button_frame, RA_REF_FX1, RA_REF_Y1, RA_REF_X2, RA_REF_Y2);
    append_control(button_frame);
    GROUP_CONTROL *hierarchy = new GROUP_CONTROL("property_hierarchy_frame");
    hierarchy->set_coord(route_listbox->get_x1(), route_listbox->get_y1(), available_listbox->get_x2(),
                         available_listbox->get_y2());
    hierarchy->append_control(active_listbox);
    hierarchy->append_control(available_listbox);
    hierarchy->append_control(route_listbox);
    set_edges(hierarchy, RA_REF_X1, RA_REF_Y1, RA_REF_FX2, RA_REF_Y2);
    append_control(hierarchy);
    append_control(kind_frame);
    append_control(status_listbox);
    pop_default_colour();
    // Set last, so that the checked casts below accept the editor only once it is complete.
    cat_selector_valid_word = CAT_SELECTOR_VALID_WORD;
}

CAT_SELECTOR::~CAT_SELECTOR() {
    // A wrong word from here on makes a checked cast refuse an editor that is being destroyed.
    cat_selector_valid_word = CAT_SELECTOR_VALID_WORD + 1;
    for (char *&n : names) {
        delete[] n;
        n = nullptr;
    }
    delete[] loaded;
    loaded = nullptr;
}

// The border is left to the frame's move and resize zones.
void CAT_SELECTOR::init_control_frame() {
    ZONE *z = new ZONE();
    // The inset of 6 on every side is the border width set in the constructor; change the two
    // together.
    z->set_region(x1 + 6, y1 + 6, x2 - 6, y2 - 6);
    z->set_context(static_cast<TASK *>(this));
    append_zone(z);
}

// ---------------------------------------------------------------- stack

const char *CAT_SELECTOR::get_stack_name(int i) const { return i >= 0 && i <= top ? names[i] : nullptr; }

// The entered lists are found again from their names each time, since a
// change of a category's property replaces the property that holds them.
CATAGORY_LIST *CAT_SELECTOR::get_current_list() {
    // Null comes back when the entered category no longer has a list, which is why callers test
    // the result.
    if (top == 0)
        return root;
    return list_of_catagory(names[top]);
}

// The name is copied, as the caller's pointer may belong to the text field. The last usable slot
// is ACTIVE_STACK_SIZE - 1; enter_func tests this beforehand, so a user cannot reach the fatal
// error.
void CAT_SELECTOR::push_active_cat_list(const char *name) {
    if (top >= ACTIVE_STACK_SIZE - 1)
        X_FATAL("active catagory stack overflow\n");
    names[++top] = copy_text(name);
}

void CAT_SELECTOR::pop_active_cat_list() {
    if (top <= 0)
        X_FATAL("active catagory stack underflow\n");
    delete[] names[top];
    names[top--] = nullptr;
}

// ---------------------------------------------------------------- list data

const char *CAT_SELECTOR::get_catname() const { return catname_textfield->get_control_text(); }

void CAT_SELECTOR::set_catname(const char *name) {
    // The name goes in as an argument, not as the format, so a percent sign in it is shown as it
    // is.
    catname_textfield->write("%s", name ? name : "");
    if (catname_textfield->is_visible())
        catname_textfield->refresh();
}

int CAT_SELECTOR::get_active_opt_cnt() {
    CATAGORY_LIST *l = get_current_list();
    return l ? l->get_len() : 0;
}

char *CAT_SELECTOR::get_active_opt(int i) {
    CATAGORY_LIST *l = get_current_list();
    if (!l || i < 0 || i >= l->get_len())
        return nullptr;
    return const_cast<char *>(l->get_name(i));
}

// The selection is not stored: a row is selected when its name equals the text field. The
// available list uses the same test, so both lists mark the same category, and set_catname must
// come before they are redrawn.
int CAT_SELECTOR::get_active_opt_sel(int i) {
    const char *n = get_active_opt(i);
    return n && strcmp(n, get_catname()) == 0;
}

int CAT_SELECTOR::get_available_opt_cnt() { return display.get_len(); }

char *CAT_SELECTOR::get_available_opt(int row) {
    if (row < 0 || row >= display.get_len())
        return nullptr;
    int e = display.map_indx(row);
    // The row starts with its mark and is then indented by level: a closed category with children
    // at level 1 reads "+ .. name", one without children at level 2 reads "  .. .. name".
    opt_text = !tree.has_children(e) ? "  " : tree.is_expanded(e) ? "- " : "+ ";
    for (int k = 0; k < tree.get_level(e); k++)
        opt_text += ".. ";
    opt_text += tree.get_name(e).get_str();
    // The pointer leads into the member opt_text and is good until the next row is asked for.
    return &opt_text[0];
}

int CAT_SELECTOR::get_available_opt_sel(int row) {
    if (row < 0 || row >= display.get_len())
        return 0;
    return strcmp(tree.get_name(display.map_indx(row)).get_str(), get_catname()) == 0;
}

int CAT_SELECTOR::get_route_opt_cnt() { return top; }

// The root's slot is skipped: with two lists entered, rows 0 and 1 are names[1] and names[2].
char *CAT_SELECTOR::get_route_opt(int i) { return i >= 0 && i < top ? names[i + 1] : nullptr; }

// ---------------------------------------------------------------- drawing

void CAT_SELECTOR::redraw_list(LISTBOX *l) {
    if (l && l->is_visible())
        l->refresh();
}

void CAT_SELECTOR::redraw_lists() {
    redraw_list(active_listbox);
    redraw_list(available_listbox);
}

void CAT_SELECTOR::refresh_status() { redraw_list(status_listbox); }

// For use after the edited list has changed or another list has become current; the available list
// is not touched.
void CAT_SELECTOR::refresh_cat_selector() {
    if (active_listbox->is_visible())
        active_listbox->reset();
    if (route_listbox->is_visible())
        route_listbox->reset();
    refresh_status();
}

void CAT_SELECTOR::draw_effective_property_status_opt(int row, int ax1, int ay1, int ax2, int ay2,
                                                      COLOUR_PROPERTIES *) {
    if (row < 0 || row >= EFFECTIVE_ROWS)
        return;
    const EFFECTIVE_ROW &r = effective_rows[row];
    SCRN_BLK *icon = *r.icon;
    push_clip_region(ax1, ay1, ax2, ay2);
    reset_xlat_colour_tbl();
    // The effective properties are worked out again for each row from the current list, so a row
    // shows the latest change without any cache to invalidate.
    EFFECTIVE_PROPERTY e;
    e.refresh(get_current_list());
    PROPERTY *p = e.get_property(r.id);
    int w = icon->xlen, h = icon->ylen;
    // The sample starts behind the icon: with ax1 = 10, an icon 32 wide and a line_offset of 4 it
    // begins at 46.
    int a = ax1 + w + line_offset;
    int colour = p->get_colour(), thickness = p->get_line_thickness();
    set_xlat_colour_tbl(254, colour);
    // Entry 254 takes the property's colour, and 253, used for kinds that can be filled, takes
    // either the same colour or 26. As the sample box is also drawn in 26, an unfilled icon
    // matches the background of its sample.
    if (r.filled)
        set_xlat_colour_tbl(253, p->is_filled() ? colour : 26);
    put_xlat_block(ax1, ay1, icon);
    draw_solid_box(a, ay1, a + line_len, ay1 + h, 26);
    int ym = ay1 + h / 2;
    // A filled property shows its colour in the icon and leaves the sample box empty; otherwise
    // the line shows colour and thickness.
    if (!r.filled || !p->is_filled())
        draw_line(a, ym, a + line_len, ym, colour, thickness);
    if (!r.filled) {
        LINE_END_PROPERTY *ends = p->get_line_end_property();
        // The two calls pass the same points in opposite order, so that the start and the end of
        // the line face away from each other.
        if (ends && ends->get_line_start())
            ends->get_line_start()->draw_object(a + line_len, ym, a, ym, colour);
        if (ends && ends->get_line_end())
            ends->get_line_end()->draw_object(a, ym, a + line_len, ym, colour);
    }
    reset_xlat_colour_tbl();
    pop_clip_region();
}

// ---------------------------------------------------------------- selecting

void CAT_SELECTOR::activate_property(PROPERTY *p) {
    if (!p)
        return;
    // The position is read before the old dialog is deleted, because the new one takes its place.
    int px = property_dialog->get_x1(), py = property_dialog->get_y1();
    // The dialog leaves the frame's controls before it is deleted; otherwise the frame would keep
    // a pointer to it.
    remove_control(property_dialog);
    delete property_dialog;
    property_dialog = nullptr;
    // The dialog is given notify_property_change as its task, which is how edits in it reach the
    // category named by loaded.
    CONTROL_FRAME *f = p->invoke_property_dialog(px, py, task_func(&CAT_SELECTOR::notify_property_change), this,
                                                 nullptr);
    property_dialog = f ? get_property_dialog_control(static_cast<CONTROL *>(f)) : nullptr;
    // A dialog that closes by itself would leave the editor without one.
    if (!property_dialog || property_dialog->is_self_destruct()) {
        delete property_dialog;
        property_dialog = new PROPERTY_DIALOG("property_dialog", px, py, p, 0);
    }
    // The replacement is a new control, so it needs the same resize rules as the dialog built in
    // the constructor.
    set_edges(property_dialog, RA_REF_X1, RA_REF_Y2, RA_REF_X1, RA_REF_Y2);
    append_control(property_dialog);
    if (is_visible())
        property_dialog->draw();
}

// A name without a category (read from a document without its record)
// has no property to show: the dialog keeps what it showed, and so that
// no change of it lands on this name, nothing is loaded.
void CAT_SELECTOR::load_catagory(const char *name, PROPERTY *p, ACTIVE_PROPERTY_MASK mask) {
    delete[] loaded;
    // Set before the new dialog is made, so that a report from it finds the right category.
    loaded = p ? copy_text(name) : nullptr;
    activate_property(p);
    kind_frame->set_value((long)mask);
}

void CAT_SELECTOR::cat_active_item_selected(int i, int) {
    CATAGORY_LIST *l = get_current_list();
    if (!l || i < 0 || i >= l->get_len()) {
        message->write("cat %d '%s'", i, "<<NULL>>");
        return;
    }
    // The copy stays good whatever the calls below do to the list.
    char *name = copy_text(l->get_name(i));
    message->write("cat %d '%s'", i, name);
    set_catname(name);
    // Property and mask come from the entry in the edited list, whereas a choice in the available
    // list takes them from all_catagories.
    load_catagory(name, l->get_property(i), l->get_mask(i));
    delete[] name;
    redraw_lists();
}

void CAT_SELECTOR::cat_available_item_selected(int row, int field) {
    if (row < 0 || row >= display.get_len()) {
        message->write("cat %d '%s'", row, "<<NULL>>");
        return;
    }
    // The row is turned into a tree index, which is also the number shown in the message.
    int e = display.map_indx(row);
    const char *name = tree.get_name(e).get_str();
    message->write("cat %d '%s'", e, name);
    // A click in field 0 opens or closes the category; any later field selects it and loads its
    // property.
    if (field >= 1) {
        set_catname(name);
        CATAGORY_LIST &all = CATAGORY_LIST::all_catagories();
        load_catagory(name, all.get_property(name), all.get_mask(name));
        redraw_list(active_listbox);
    } else {
        tree.make_expanded(e, !tree.is_expanded(e));
        // Only the rows are rebuilt. The tree itself stays, and with it the expanded marks of the
        // other entries.
        build_available_display_tree();
    }
    redraw_list(available_listbox);
}

void CAT_SELECTOR::cat_available_item_selected_and_accepted(int row, int) {
    if (row < 0 || row >= display.get_len()) {
        message->write("cat %d '%s'", row, "<<NULL>>");
        return;
    }
    int e = display.map_indx(row);
    const char *name = tree.get_name(e).get_str();
    message->write("cat %d '%s'", e, name);
    set_catname(name);
    CATAGORY_LIST *l = get_current_list();
    CATAGORY_LIST &all = CATAGORY_LIST::all_catagories();
    // A name already in the list is not added twice. A new entry starts with the property and mask
    // the category has in all_catagories.
    if (l && l->get_id(name) < 0)
        l->append(name, all.get_property(name), all.get_mask(name));
    refresh_cat_selector();
}

// ---------------------------------------------------------------- commands

void CAT_SELECTOR::textfield_completed_func(char *) { add_func(nullptr, nullptr); }

void CAT_SELECTOR::add_func(MOUSE *, MOUSE *) {
    char *name = copy_text(get_catname());
    // A name that is empty after validation is ignored without a message.
    if (!*CATAGORY_LIST::validate_catagory_name(name)) {
        delete[] name;
        return;
    }
    CATAGORY_LIST &all = CATAGORY_LIST::all_catagories();
    // The category is created first, since the lookups that follow read its property and mask from
    // all_catagories.
    all.create(name);
    load_catagory(name, all.get_property(name), all.get_mask(name));
    CATAGORY_LIST *l = get_current_list();
    // Adding a name that is already in the list loads it into the dialog but leaves the list as it
    // is.
    if (l && l->get_id(name) < 0)
        l->append(name, all.get_property(name), all.get_mask(name));
    delete[] name;
    refresh_cat_selector();
}

void CAT_SELECTOR::delete_func(MOUSE *, MOUSE *) {
    CATAGORY_LIST *l = get_current_list();
    // Just the edited list is asked to drop the name; all_catagories is not changed here. Without
    // a match nothing is redrawn.
    if (l && l->delete_obj(get_catname()))
        refresh_cat_selector();
}

void CAT_SELECTOR::up_func(MOUSE *, MOUSE *) {
    CATAGORY_LIST *l = get_current_list();
    if (l && l->move_up(get_catname()))
        refresh_cat_selector();
}

void CAT_SELECTOR::down_func(MOUSE *, MOUSE *) {
    CATAGORY_LIST *l = get_current_list();
    if (l && l->move_down(get_catname()))
        refresh_cat_selector();
}

void CAT_SELECTOR::enter_func(MOUSE *, MOUSE *) {
    // Returning here on a full stack keeps push_active_cat_list from raising its fatal error.
    if (top >= ACTIVE_STACK_SIZE - 1)
        return;
    CATAGORY_LIST *l = get_current_list();
    const char *name = get_catname();
    // A category can be entered only if it is in the current list and has a list of its own, so
    // that get_current_list finds one after the push.
    if (!l || l->get_id(name) < 0 || !list_of_catagory(name))
        return;
    push_active_cat_list(CATAGORY_LIST::validate_catagory_name(name));
    refresh_cat_selector();
}

void CAT_SELECTOR::exit_func(MOUSE *, MOUSE *) {
    if (top <= 0)
        return;
    pop_active_cat_list();
    refresh_cat_selector();
}

void CAT_SELECTOR::result_func(MOUSE *, MOUSE *) {
    // Windows are asked for by number, 1, 2, 3 and so on, until one is not found: with two windows
    // the loop ends at n = 3.
    for (int n = 1;; n++) {
        CONTROL_FRAME *f = CONTROL_FRAME::find_control_frame("dwin", n);
        if (!f)
            break;
        if (!cat_selector_refresh_window) {
            X_REPORT("no drawing window can be refreshed\n");
            break;
        }
        cat_selector_refresh_window(f);
    }
    refresh_status();
}

void CAT_SELECTOR::ok_completed_func(MOUSE *, MOUSE *) { completed_func(); }

// The editor is gone before the caller hears of the end: the caller may
// open another at once.
void CAT_SELECTOR::completed_func() {
    while (top > 0)
        pop_active_cat_list();
    // Has to run before the delete, as it uses the editor's own path array.
    trace_tree(root);
    // The members needed for the call are copied out, since nothing of the editor may be read
    // after the delete.
    TASK_FUNC<CATAGORY_LIST *> cb = completed;
    TASK *rcv = receiver;
    CATAGORY_LIST *list = root;
    delete this;
    call_task<CATAGORY_LIST *>(rcv, cb, list);
}

void CAT_SELECTOR::aborted_func(MOUSE *, MOUSE *) { aborted_func(); }

void CAT_SELECTOR::aborted_func() {
    // Copied for the same reason as in completed_func. The list is neither traced nor handed over
    // here, and changes reported while the editor was open are not taken back.
    TASK_FUNC<> cb = aborted;
    TASK *rcv = receiver;
    delete this;
    call_task<>(rcv, cb);
}

// ---------------------------------------------------------------- live changes

// A change goes to the category the dialog was loaded for, whatever the
// name field holds by now; the category keeps its own list of categories,
// which the dialog's copy may no longer show.
void CAT_SELECTOR::notify_property_change(PROPERTY *p) {
    if (!loaded || !p)
        return;
    CATAGORY_LIST &all = CATAGORY_LIST::all_catagories();
    int i = all.get_id(loaded);
    if (i < 0)
        return;
    PROPERTY *held = all.get_property(i);
    // The dialog may hand back a different object from the one held. It gets the held category
    // list before it takes over, or the subcategories would be lost; if both are the same object
    // there is nothing to carry over.
    if (held && held != p)
        p->change_catagory_list(held->get_catagory_list());
    all.set_property(i, p);
    refresh_status();
    trace_tree(root);
    // Live reports use the same task as OK, but the editor stays open. A receiver that must tell
    // them apart has to find out whether the editor still exists.
    call_task<CATAGORY_LIST *>(receiver, completed, root);
}

void CAT_SELECTOR::log_mask_change_func(long mask) {
    CATAGORY_LIST *l = get_current_list();
    if (!loaded || !l)
        return;
    // The mask is set on the entry in the current list, so nothing happens if the loaded category
    // is not in that list, for example when it was picked from the available tree.
    int i = l->get_id(loaded);
    if (i < 0)
        return;
    l->set_mask(i, (ACTIVE_PROPERTY_MASK)mask);
    refresh_status();
    trace_tree(root);
    call_task<CATAGORY_LIST *>(receiver, completed, root);
}

void CAT_SELECTOR::trace_tree(CATAGORY_LIST *list) { trace(list, 0); }

// Writes the property and mask of each entry into all_catagories and then goes down into the
// entries' own lists. It shares the path array with build; the two never run inside one another,
// and each fills the array from slot 0.
void CAT_SELECTOR::trace(CATAGORY_LIST *list, int depth) {
    if (!list)
        return;
    // Deeper than the path holds: reported once and cut, as a cycle is.
    if (depth >= TRACE_DEPTH) {
        if (!trace_overflow_told++)
            X_REPORT("recursion stack overflow\n");
        return;
    }
    // Only lists on the present path are compared: one reached through two branches is traced
    // twice, while one that contains itself stops here.
    for (int k = 0; k < depth; k++)
        if (path[k] == list)
            return;
    path[depth] = list;
    CATAGORY_LIST &all = CATAGORY_LIST::all_catagories();
    for (int i = 0; i < list->get_len(); i++) {
        PROPERTY *p = list->get_property(i);
        if (p)
            all.modify(list->get_name(i), p, list->get_mask(i));
        else
            all.create(list->get_name(i));
    }
    // A second loop, so that the whole list is written before any list below it. A category that
    // occurs again further down is therefore written again later, from that entry.
    for (int i = 0; i < list->get_len(); i++) {
        PROPERTY *p = list->get_property(i);
        if (p)
            trace(p->get_catagory_list(), depth + 1);
    }
}

CAT_SELECTOR *get_cat_selector_control(CONTROL *c) {
    WIDGET_CHECKED_CAST(CAT_SELECTOR, c, get_cat_selector_valid_word, CAT_SELECTOR::CAT_SELECTOR_VALID_WORD,
                        "invalid CAT_SELECTOR\n");
}

CAT_SELECTOR *get_cat_selector_control(void *p) {
    // The cast from void * adjusts nothing, so the pointer must have been a CONTROL * when it was
    // turned into void *.
    WIDGET_CHECKED_CAST(CAT_SELECTOR, static_cast<CONTROL *>(p), get_cat_selector_valid_word,
                        CAT_SELECTOR::CAT_SELECTOR_VALID_WORD, "invalid CAT_SELECTOR\n");
}

// ---------------------------------------------------------------- an object's categories

namespace {

// Holds the copy an editor works on and hands every report to the owner;
// it goes with the editor.
class CATAGORY_EDITOR_CLIENT : public TASK {
  public:
    // The editor changes this copy, not the caller's list; the caller gets the results through the
    // callback.
    CATAGORY_EDITOR_CLIENT(CATAGORY_LIST *l, TASK_FUNC<CATAGORY_LIST *> cb, TASK *rcv)
        : copy(*l), callback(cb), receiver(rcv) {}
    // The editor has gone before its last report (OK).
    void completed(CATAGORY_LIST *l) {
        // Asked before the callback runs, because the callback may open another editor, which
        // could be given the same address as the old one.
        bool last = !editor_open();
        call_task<CATAGORY_LIST *>(receiver, callback, l);
        // The delete comes after the callback, as the list passed to it is the copy held in this
        // object.
        if (last)
            delete this;
    }
    // After a cancel the caller is not called; the copy just goes.
    void aborted() { delete this; }
    bool editor_open() {
        // The pointer is compared but never followed, so the test also works after the editor has
        // been deleted.
        for (int i = 0; i < CONTROL_FRAME::get_count(); i++)
            if (CONTROL_FRAME::get_control_frame(i) == editor)
                return true;
        return false;
    }
    CATAGORY_LIST copy;
    TASK_FUNC<CATAGORY_LIST *> callback;
    TASK *receiver;
    CONTROL_FRAME *editor = nullptr;
};

}  // namespace

CAT_SELECTOR *open_catagory_editor(CATAGORY_LIST *list, TASK_FUNC<CATAGORY_LIST *> callback, TASK *receiver) {
    // A null list is edited as an empty one. This local object is needed only until the client has
    // made its copy.
    CATAGORY_LIST empty;
    CATAGORY_EDITOR_CLIENT *c = new CATAGORY_EDITOR_CLIENT(list ? list : &empty, callback, receiver);
    CAT_SELECTOR *s = new CAT_SELECTOR("cat_selector", 0, 0, "Category Update", &c->copy,
                                       task_func(&CATAGORY_EDITOR_CLIENT::completed),
                                       task_func(&CATAGORY_EDITOR_CLIENT::aborted), c);
    // Must be set before any report can arrive: with a null editor, editor_open would return false
    // and completed would delete the client while the editor still uses its list.
    c->editor = s;
    s->draw();
    // The editor deletes itself on OK or CANCEL, so the caller must not use this pointer after
    // that.
    return s;
}
