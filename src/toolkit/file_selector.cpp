// The file selector: its layout, the directory lists it shows and what it
// does with the names and directories the user picks or types.
#include "toolkit/file_selector.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <unistd.h>
#include <vector>

#include "settings/db.h"
#include "settings/err_log.h"
#include "toolkit/button.h"
#include "toolkit/combobox.h"
#include "toolkit/dir_list.h"
#include "toolkit/listbox.h"
#include "toolkit/message_field.h"
#include "toolkit/text_field.h"
#include "toolkit/title_field.h"

namespace {

// Shows the process's working directory as two lists and turns a typed or picked text into a
// directory change, a new filter or a finished file name. The name field doubles as the filter:
// each reading of the lists joins its text to the working directory and replaces both lists
// together. Picking a type or directory, or confirming a text, therefore first sets the field and
// possibly the directory, then refreshes. The list callbacks read the directory themselves when no
// list is held yet. Typed and double-clicked names and the OK button meet in completed_func, which
// alone calls the receiver's completed task.
const struct {
    const char *label, *pattern;
} FILE_TYPES[FILE_SELECTOR::FILE_TYPE_CNT] = {
    {"all", "*"},     {"native", "*.vlm"}, {"BMP", "*.bmp"}, {"GIF", "*.gif"},   {"VLM", "*.vlm"},
    {"PBM", "*.pbm"}, {"PCX", "*.pcx"},    {"PGM", "*.pgm"}, {"PNG", "*.png"},   {"PPM", "*.ppm"},
    {"PS", "*.ps"},   {"TGA", "*.tga"},    {"TIFF", "*.tiff"}, {"VEC", "*.vec"},
};

const int BUTTON_W = 100, BUTTON_H = 32;

int key(const char *k) {
    int v;
    get_db_val(k, v);
    return v;
}

// The working directory, however long; false with errno set when it
// cannot be read (a deleted directory, one above that cannot be searched).
bool read_cwd(std::string &out) {
    // The buffer doubles from 256 bytes while getcwd reports ERANGE, so a path of 600 characters
    // is read on the third try, with 1024 bytes. Once the buffer has reached 1 MiB the loop gives
    // up, with ERANGE still in errno for the caller's message.
    std::vector<char> buf(256);
    for (;;) {
        if (getcwd(buf.data(), buf.size())) {
            out = buf.data();
            return true;
        }
        if (errno != ERANGE || buf.size() >= (1u << 20))
            return false;
        buf.resize(buf.size() * 2);
    }
}

// Ties each edge of a child to a reference edge of the frame for resizing. Earlier attributes are
// dropped first, so the four set here are the whole rule for the child.
void set_edges(CONTROL *c, int x1_ref, int y1_ref, int x2_ref, int y2_ref) {
    c->reset_resize_attributes();
    c->set_resize_attribute(make_resize_attribute(RA_X1, x1_ref));
    c->set_resize_attribute(make_resize_attribute(RA_Y1, y1_ref));
    c->set_resize_attribute(make_resize_attribute(RA_X2, x2_ref));
    c->set_resize_attribute(make_resize_attribute(RA_Y2, y2_ref));
}

}  // namespace

// ---------------------------------------------------------------- list data

FILE_SELECTOR::LISTBOX_DATA::LISTBOX_DATA(dir_item_struct *list) : cnt(0), arr(nullptr), buff(nullptr) {
    // Two passes: the first counts names and bytes, the second packs the names with their
    // terminators into one buffer and points arr at each. For "a.c" and "bc" the buffer takes 4 +
    // 3 = 7 bytes, with arr[0] at offset 0 and arr[1] at offset 4. An empty list still gets one
    // element in each array, with cnt 0.
    size_t total = 0;
    for (dir_item_struct *i = list; i; i = i->next) {
        cnt++;
        total += strlen(i->name) + 1;
    }
    arr = new (std::nothrow) char *[cnt > 0 ? cnt : 1];
    if (!arr)
        X_FATAL("could not allocate %d bytes for arr\n", (int)((cnt > 0 ? cnt : 1) * sizeof(char *)));
    buff = new (std::nothrow) char[total > 0 ? total : 1];
    if (!buff)
        X_FATAL("could not allocate %d bytes for buff\n", (int)(total > 0 ? total : 1));
    char *p = buff;
    int n = 0;
    for (dir_item_struct *i = list; i; i = i->next) {
        size_t len = strlen(i->name) + 1;
        memcpy(p, i->name, len);
        arr[n++] = p;
        p += len;
    }
    // The constructor takes over the list and frees it here, after the names are copied; the
    // caller must not use it again.
    delete_dir_list(list);
}

FILE_SELECTOR::LISTBOX_DATA::~LISTBOX_DATA() {
    delete[] arr;
    delete[] buff;
}

// ---------------------------------------------------------------- dialog

FILE_SELECTOR::FILE_SELECTOR(const char *name, int x, int y, const char *title_text, const char *initial_name,
                             TASK_FUNC<FILE_SELECTOR *> completed_cb, TASK_FUNC<FILE_SELECTOR *> aborted_cb,
                             TASK *recv)
    : CONTROL_FRAME(name, CT_FILE_SELECTOR), completed(completed_cb), aborted(aborted_cb), receiver(recv),
      file_data(nullptr), dir_data(nullptr), file_selector_valid_word(0) {
    // The layout comes from the settings as offsets from the dialog's corner, so each child below
    // adds x and y to its own pair. Most children are given as position and size, the combobox as
    // two corners.
    const int width = key("file_sel.width"), height = key("file_sel.height");
    const int min_width = key("file_sel.min_width"), min_height = key("file_sel.min_height");
    const int title_x = key("file_sel.title_x"), title_y = key("file_sel.title_y");
    const int title_xlen = key("file_sel.title_xlen"), title_ylen = key("file_sel.title_ylen");
    const int fn_x = key("file_sel.fname_txtfld_x"), fn_y = key("file_sel.fname_txtfld_y");
    const int fn_xlen = key("file_sel.fname_txtfld_xlen"), fn_ylen = key("file_sel.fname_txtfld_ylen");
    const int cwd_x = key("file_sel.cwd_x"), cwd_y = key("file_sel.cwd_y");
    const int cwd_xlen = key("file_sel.cwd_xlen"), cwd_ylen = key("file_sel.cwd_ylen");
    const int msg_x = key("file_sel.msg_x"), msg_y = key("file_sel.msg_y");
    const int msg_xlen = key("file_sel.msg_xlen"), msg_ylen = key("file_sel.msg_ylen");
    const int cb_x1 = key("file_sel.combobox_x1"), cb_y1 = key("file_sel.combobox_y1");
    const int cb_x2 = key("file_sel.combobox_x2"), cb_y2 = key("file_sel.combobox_y2");
    const int fl_x = key("file_sel.filenames_listbox_x1"), fl_y = key("file_sel.filenames_listbox_y1");
    const int fl_xlen = key("file_sel.filenames_listbox_xlen"), fl_ylen = key("file_sel.filenames_listbox_ylen");
    const int dl_x = key("file_sel.directorynames_listbox_x1"), dl_y = key("file_sel.directorynames_listbox_y1");
    const int dl_xlen = key("file_sel.directorynames_listbox_xlen");
    const int dl_ylen = key("file_sel.directorynames_listbox_ylen");
    const int ok_x = key("file_sel.ok_button_x"), ok_y = key("file_sel.ok_button_y");
    const int cancel_x = key("file_sel.cancel_button_x"), cancel_y = key("file_sel.cancel_button_y");

    // Paired with pop_default_colour after the last child, so the children are built while the
    // pushed colour state is in force.
    push_default_colour();
    set_colour_properties(get_default_colour());
    // The corners are inclusive, hence the - 1: x = 10 with a width of 400 ends at 409.
    set_coord(x, y, x + width - 1, y + height - 1);
    set_border_required(BORDER_ALWAYS);
    set_border((_3D_TYPE_ENUM)96, 6);

    title = new TITLE_FIELD("title", x + title_x, y + title_y, title_xlen, title_ylen, title_text);
    set_edges(title, RA_REF_X1, RA_REF_Y1, RA_REF_X2, RA_REF_Y1);
    // The name, directory and message fields must exist before the list boxes: a list box that
    // asks for its item count while it is built runs prepare_file_selector_data, which reads or
    // writes all three.
    fname_textfield = new TEXT_FIELD("fname_textfield", x + fn_x, y + fn_y, fn_xlen, fn_ylen, 256, initial_name,
                                     task_func(&FILE_SELECTOR::completed_func),
                                     task_func(static_cast<void (FILE_SELECTOR::*)()>(&FILE_SELECTOR::aborted_func)),
                                     this);
    set_edges(fname_textfield, RA_REF_X1, RA_REF_Y1, RA_REF_X2, RA_REF_Y1);
    cwd_field = new MESSAGE_FIELD("cwd_field", x + cwd_x, y + cwd_y, cwd_xlen, cwd_ylen);
    set_edges(cwd_field, RA_REF_X1, RA_REF_Y1, RA_REF_X2, RA_REF_Y1);
    message = new MESSAGE_FIELD("message", x + msg_x, y + msg_y, msg_xlen, msg_ylen);
    set_edges(message, RA_REF_X1, RA_REF_Y2, RA_REF_X2, RA_REF_Y2);
    combobox = new COMBOBOX("combobox", x + cb_x1, y + cb_y1, x + cb_x2, y + cb_y2, 0,
                            task_func(&FILE_SELECTOR::combobox_log_func),
                            task_rfunc(&FILE_SELECTOR::get_combobox_opt_cnt_func),
                            task_rfunc(&FILE_SELECTOR::get_combobox_opt_func), this);
    set_edges(combobox, RA_REF_X1, RA_REF_Y2, RA_REF_X2, RA_REF_Y2);
    filenames_listbox = new LISTBOX("filenames_listbox", x + fl_x, y + fl_y, fl_xlen, fl_ylen,
                                    task_rfunc(&FILE_SELECTOR::get_filename_opt_cnt),
                                    task_rfunc(&FILE_SELECTOR::get_filename_opt),
                                    task_func(&FILE_SELECTOR::file_item_selected),
                                    task_func(&FILE_SELECTOR::file_item_selected_and_accepted), this, nullptr);
    set_edges(filenames_listbox, RA_REF_X1, RA_REF_Y1, RA_REF_FX2, RA_REF_Y2);
    // Accepting a directory does nothing more than choosing it.
    directorynames_listbox = new LISTBOX("directorynames_listbox", x + dl_x, y + dl_y, dl_xlen, dl_ylen,
                                         task_rfunc(&FILE_SELECTOR::get_dir_opt_cnt),
                                         task_rfunc(&FILE_SELECTOR::get_dir_opt),
                                         task_func(&FILE_SELECTOR::dir_item_selected), nullptr, this, nullptr);
    set_edges(directorynames_listbox, RA_REF_FX1, RA_REF_Y1, RA_REF_X2, RA_REF_Y2);
    ok_button = new BUTTON("ok_button", x + ok_x, y + ok_y, BUTTON_W, BUTTON_H, "OK",
                           task_func(static_cast<void (FILE_SELECTOR::*)(MOUSE *, MOUSE *)>(
                               &FILE_SELECTOR::ok_completed_func)),
                           this);
    // Both x edges refer to X1 and both y edges to Y2, unlike the lists, whose opposite edges have
    // different references. The cancel button follows the same rule.
    set_edges(ok_button, RA_REF_X1, RA_REF_Y2, RA_REF_X1, RA_REF_Y2);
    cancel_button = new BUTTON("cancel_button", x + cancel_x, y + cancel_y, BUTTON_W, BUTTON_H, "CANCEL",
                               task_func(static_cast<void (FILE_SELECTOR::*)(MOUSE *, MOUSE *)>(
                                   &FILE_SELECTOR::aborted_func)),
                               this);
    set_edges(cancel_button, RA_REF_X1, RA_REF_Y2, RA_REF_X1, RA_REF_Y2);

    append_control(title);
    append_control(fname_textfield);
    append_control(cwd_field);
    append_control(message);
    append_control(combobox);
    append_control(filenames_listbox);
    append_control(directorynames_listbox);
    append_control(ok_button);
    append_control(cancel_button);
    pop_default_colour();

    // A new dialog shows the pattern of the selected type, whatever the
    // initial name was.
    set_name(get_file_type_pattern(combobox->get_selected()));
    // Lists read while the children were built went by the initial name.
    delete file_data;
    delete dir_data;
    // With both pointers null, the next count or item callback reads the directory again, now by
    // the pattern set above.
    file_data = dir_data = nullptr;
    set_min_width(min_width);
    set_min_height(min_height);
    // Set last, so the checked cast accepts the dialog only once it is fully built.
    file_selector_valid_word = FILE_SELECTOR_VALID_WORD;
}

FILE_SELECTOR::~FILE_SELECTOR() {
    // Changed before anything is freed, so the checked cast no longer matches a dialog that is
    // being destroyed.
    file_selector_valid_word = FILE_SELECTOR_VALID_WORD + 1;
    delete file_data;
    delete dir_data;
}

const char *FILE_SELECTOR::get_file_type_label(int type) {
    return type >= 0 && type < FILE_TYPE_CNT ? FILE_TYPES[type].label : nullptr;
}

// The type number is the row of FILE_TYPES and also the combobox's option index, so the order of
// the rows matters to both. A number outside the table gives null, which combobox_log_func takes
// as nothing to do.
const char *FILE_SELECTOR::get_file_type_pattern(int type) {
    return type >= 0 && type < FILE_TYPE_CNT ? FILE_TYPES[type].pattern : nullptr;
}

const char *FILE_SELECTOR::get_filename() {
    return fname_textfield->get_str();
}

// Looks the control up by the name given in the constructor; the two strings must stay the same.
MESSAGE_FIELD *FILE_SELECTOR::get_message_field() {
    return get_message_field_control(get_control("message"));
}

// The text goes through "%s", so a percent sign in a file name is written as it is. Null empties
// the field.
void FILE_SELECTOR::set_name(const char *text) {
    fname_textfield->write("%s", text ? text : "");
}

void FILE_SELECTOR::show_chdir_error(int err) {
    message->write("ERROR %d: 'NO READ ACESS'", err);
}

void FILE_SELECTOR::prepare_file_selector_data() {
    if (!read_cwd(cwd)) {
        // A directory that went away or one of its parents that cannot be
        // searched: said in the dialog, which keeps what it showed.
        int err = errno;
        cwd.clear();
        message->write("error %d detected while trying to get current working directory", err);
        cwd_field->write("%s", "");
        return;
    }
    cwd_field->write("%s", cwd.c_str());
    const char *pattern = fname_textfield->get_str();
    if (!pattern || !*pattern)
        pattern = "*";
    std::string path = cwd + "/" + pattern;
    dir_contents_struct list = create_dir_list(path.c_str());
    if (!list.valid) {
        X_REPORT("error trying to get dir_list\n");
        return;
    }
    // Strings handed out from the old lists end here; a caller that needs one across a refresh
    // must copy it first.
    delete file_data;
    delete dir_data;
    file_data = new LISTBOX_DATA(list.files);
    dir_data = new LISTBOX_DATA(list.dirs);
}

// The data is read before the list boxes are reset, so that they ask for the new counts and names.
// The two fields are drawn only while visible.
void FILE_SELECTOR::refresh_file_selector() {
    prepare_file_selector_data();
    if (fname_textfield->is_visible())
        fname_textfield->refresh();
    if (cwd_field->is_visible())
        cwd_field->draw_control();
    filenames_listbox->reset();
    directorynames_listbox->reset();
}

void FILE_SELECTOR::ok_completed_func(MOUSE *, MOUSE *) {
    ok_completed_func();
}

void FILE_SELECTOR::ok_completed_func() {
    // The name field's own buffer changes on the way.
    std::string text = fname_textfield->get_str();
    // completed_func takes a writable char *, and &text[0] gives one that is terminated and
    // independent of the field.
    completed_func(&text[0]);
}

// Resolves the text against the working directory, then either enters a directory, applies a
// filter or reports a file. With "/home/u" current, "pics/a.bmp" becomes "/home/u/pics/a.bmp"; its
// directory is entered and "a.bmp" remains in the field. An empty text becomes "/home/u/", a
// directory, so it only lists everything there.
void FILE_SELECTOR::completed_func(char *text) {
    // Copied because text may be the name field's buffer, which set_name overwrites below.
    std::string typed = text ? text : "";
    std::string full;
    if (path_is_absolute(typed.c_str())) {
        full = typed;
    } else {
        // Read afresh, since chdir may have moved the process since the lists were last read.
        if (!read_cwd(cwd)) {
            message->write("error %d detected while trying to get current working directory", errno);
            return;
        }
        full = cwd;
        // The root directory already ends in a slash, so "/" and "a.bmp" give "/a.bmp".
        if (!full.empty() && full.back() != '/' && full.back() != '\\')
            full += "/";
        full += typed;
    }
    // Checked before any chdir, so a text that is too long leaves directory, field and lists as
    // they were. A path of exactly MAX_PATH_LEN characters passes.
    if ((int)full.size() > MAX_PATH_LEN) {
        message->write("path of %d characters too long (at most %d)", (int)full.size(), MAX_PATH_LEN);
        return;
    }
    if (path_is_dir(full.c_str())) {
        if (chdir(full.c_str()) != 0) {
            show_chdir_error(errno);
            return;
        }
        // The typed directory name would otherwise act as the filter inside that directory.
        set_name("*");
        message->write("dir '%s'", full.c_str());
        refresh_file_selector();
        return;
    }
    // break_down_filename works on the buffer in place, so it gets a terminated copy of its own.
    std::vector<char> rest(full.begin(), full.end());
    rest.push_back(0);
    int err = break_down_filename(rest.data());
    if (err) {
        // The leading directory could not be entered: the rest would name a
        // file of the wrong directory.
        show_chdir_error(err);
        return;
    }
    set_name(rest.data());
    refresh_file_selector();
    // A text that pure_filename rejects has done its work as a filter, and the dialog goes on. For
    // a file, the working directory is by now the file's own, so the receiver can use the bare
    // name from get_filename. The task comes last; no member is touched after it, here or in
    // ok_completed_func.
    if (pure_filename(rest.data()))
        call_task<FILE_SELECTOR *>(receiver, completed, this);
}

void FILE_SELECTOR::aborted_func(MOUSE *, MOUSE *) {
    aborted_func();
}

// The working directory is not set back: it stays where the browsing led.
void FILE_SELECTOR::aborted_func() {
    call_task<FILE_SELECTOR *>(receiver, aborted, this);
}

// Puts the name in the field without a refresh, so the list keeps its other entries instead of
// being filtered down to the chosen one. An index without an entry leaves the field alone.
void FILE_SELECTOR::file_item_selected(int index, int) {
    char *n = get_filename_opt(index);
    message->write("file %d '%s'", index, n ? n : "<<NULL>>");
    if (n)
        set_name(n);
}

void FILE_SELECTOR::file_item_selected_and_accepted(int index, int column) {
    // Must come first, because ok_completed_func takes its text from the name field.
    file_item_selected(index, column);
    ok_completed_func();
}

void FILE_SELECTOR::dir_item_selected(int index, int) {
    char *n = get_dir_opt(index);
    if (!n)
        return;
    std::string dir = n;
    // List entries are relative to the working directory, so the chdir needs no full path. When it
    // fails, field and lists stay unchanged.
    if (chdir(dir.c_str()) != 0) {
        show_chdir_error(errno);
        return;
    }
    message->write("dir %d '%s'", index, dir.c_str());
    // A file name is taken out of the field during the refresh and put back: with "a.vlm" typed,
    // picking "pics" lists all of pics and leaves "a.vlm" ready to confirm. Any other text stays
    // and filters the new directory.
    std::string kept = fname_textfield->get_str();
    if (pure_filename(kept.c_str()) && !kept.empty()) {
        // The lists show everything there, and the name stays for saving.
        set_name("");
        refresh_file_selector();
        set_name(kept.c_str());
        // refresh_file_selector has already drawn the field while it was empty, so it is drawn
        // once more with the name.
        if (fname_textfield->is_visible())
            fname_textfield->refresh();
    } else {
        refresh_file_selector();
    }
}

void FILE_SELECTOR::combobox_log_func(int type) {
    const char *pattern = get_file_type_pattern(type);
    if (!pattern)
        return;
    message->write("type %d '%s'", type, pattern);
    // Must precede the refresh, which takes its filter from the field; a name typed there is
    // replaced. Type 2, for instance, sets "*.bmp".
    set_name(pattern);
    refresh_file_selector();
}

int FILE_SELECTOR::get_filename_opt_cnt() {
    // Reads on first use. One read fills both lists, so the directory callbacks then find theirs
    // ready. If it fails the pointer stays null, the count is 0, and the next call tries again.
    if (!file_data)
        prepare_file_selector_data();
    return file_data ? file_data->get_cnt() : 0;
}

char *FILE_SELECTOR::get_filename_opt(int index) {
    if (!file_data)
        prepare_file_selector_data();
    return file_data ? file_data->get(index) : nullptr;
}

int FILE_SELECTOR::get_dir_opt_cnt() {
    if (!dir_data)
        prepare_file_selector_data();
    return dir_data ? dir_data->get_cnt() : 0;
}

char *FILE_SELECTOR::get_dir_opt(int index) {
    if (!dir_data)
        prepare_file_selector_data();
    return dir_data ? dir_data->get(index) : nullptr;
}

int FILE_SELECTOR::get_combobox_opt_cnt_func() {
    return FILE_TYPE_CNT;
}

char *FILE_SELECTOR::get_combobox_opt_func(int index) {
    // The callback's type asks for char *, but the label is a string literal and must not be
    // written to.
    return const_cast<char *>(get_file_type_label(index));
}

FILE_SELECTOR *get_file_selector_control(CONTROL *c) {
    WIDGET_CHECKED_CAST(FILE_SELECTOR, c, get_file_selector_valid_word, FILE_SELECTOR::FILE_SELECTOR_VALID_WORD,
                        "invalid FILE_SELECTOR\n");
}

FILE_SELECTOR *get_file_selector_control(void *p) {
    // The cast from void * adjusts nothing, so p must have been stored as a CONTROL *.
    return get_file_selector_control(static_cast<CONTROL *>(p));
}
