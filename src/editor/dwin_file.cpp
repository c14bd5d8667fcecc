// The drawing window's file commands: load, save, export, print and the
// document comment.
#include <string>
#include <vector>

#include "editor/comment_dialog.h"
#include "editor/dwin.h"
#include "objects/glue_point_id.h"
#include "objects/read_object_list.h"
#include "objects/write_object_list.h"
#include "printing/printer_dialog.h"
#include "raster/clip.h"
#include "script/document_text.h"
#include "settings/err_log.h"
#include "toolkit/file_selector.h"
#include "toolkit/message_field.h"
#include "toolkit/title_field.h"

void DWIN::keep_dialog(CONTROL_FRAME *d) {
    adopt_dialog(d);
    d->draw();
}

void DWIN::close_dialog(CONTROL_FRAME *d) {
    release_dialog(d);
    delete d;
}

// ---------------------------------------------------------------- selectors

void DWIN::load_dialog_launch() {
    keep_dialog(new FILE_SELECTOR("file_selector", 50, 50, "load", "", task_func(&DWIN::load_dialog_completed),
                                  task_func(&DWIN::load_dialog_aborted), this));
}

void DWIN::save_dialog_launch() {
    keep_dialog(new FILE_SELECTOR("file_selector", 50, 50, "save", title ? title->get_title() : "",
                                  task_func(&DWIN::save_dialog_completed), task_func(&DWIN::save_dialog_aborted),
                                  this));
}

void DWIN::export_dialog_launch() {
    keep_dialog(new FILE_SELECTOR("file_selector", 50, 50, "export", "", task_func(&DWIN::export_dialog_completed),
                                  task_func(&DWIN::export_dialog_aborted), this));
}

void DWIN::load_dialog_aborted(FILE_SELECTOR *s) { close_dialog(s); }
void DWIN::save_dialog_aborted(FILE_SELECTOR *s) { close_dialog(s); }
void DWIN::export_dialog_aborted(FILE_SELECTOR *s) { close_dialog(s); }

// ---------------------------------------------------------------- load

int DWIN::load_document(const char *name) {
    OBJECT_LIST *list = read_document(name);
    if (!list)
        return -1;
    place_document(list);
    return 0;
}

OBJECT_LIST *DWIN::read_document(const char *name) {
    GLUE_POINT_ID::reset_xlat();
    // The reader keeps nothing of a failed read, so the drawing and the
    // window's tables change only once the whole document has been read.
    OBJECT_LIST *list = READ_OBJECT_LIST::read_object_list(name, this);
    if (list)
        set_comment(READ_OBJECT_LIST::get_comment());
    return list;
}

void DWIN::place_document(OBJECT_LIST *list) {
    int had_objects = gph_obj.get_len() > 0;
    push_clip_region();
    // Taken out in order, each slot left empty: a large document moves
    // into the window in one pass.
    for (int i = 0; i < list->get_len(); i++) {
        GRAPHIC_OBJECT_CORE *o = list->extract(i);
        if (!o)
            continue;
        o->fix_loaded_glue_point_id();
        o->reset_id();
        gph_obj.append(o);
        o->dwin_draw();
    }
    pop_clip_region();
    delete list;
    // A document added to a drawing makes a new one that was never saved;
    // one loaded into an empty window is the file as it stands.
    set_drawing_changed(had_objects ? 1 : 0);
    set_window_dirty();
}

void DWIN::load_dialog_completed(FILE_SELECTOR *s) {
    std::string name = s->get_filename();
    // A failed read changes nothing, the window's title (the name a later
    // Save proposes) included.
    REPORT_CAPTURE why;
    OBJECT_LIST *list = read_document(name.c_str());
    if (!list) {
        if (MESSAGE_FIELD *m = s->get_message_field())
            m->write("error reading from file '%s'%s%s", name.c_str(), why.first().empty() ? "" : ": ",
                     why.first().c_str());
        return;
    }
    // The selector goes first: objects drawn beneath it would be covered
    // again by the picture it saved, and so would the title.
    close_dialog(s);
    if (title)
        title->set_title(name.c_str());
    place_document(list);
    // The document's own start: its "load" section, when it has one.
    char load[] = "load";
    QEL::DOCUMENT_TEXT_SCOPE document_text("section", load, name.c_str());
    trigger_code_section(load);
}

// ---------------------------------------------------------------- save and export

int DWIN::write_document(const char *name, int type) {
    WRITE_OBJECT_LIST w(name, (DATA_FILE_TYPE)type, comment);
    if (!w.file_error()) {
        write_header(&w);
        save_dwin_code_section_table(&w);
        for (int i = 0; i < gph_obj.get_len(); i++)
            if (GRAPHIC_OBJECT_CORE *o = gph_obj.get(i))
                o->save_object(&w);
    }
    // Only a document completed and put in place counts.
    return w.finish() ? -1 : 0;
}

void DWIN::save_dialog_completed(FILE_SELECTOR *s) {
    std::string name = s->get_filename();
    if (write_document(name.c_str(), DATA_FILE_NATIVE) != 0) {
        if (MESSAGE_FIELD *m = s->get_message_field())
            m->write("error writing to file '%s'", name.c_str());
        return;
    }
    drawing_changed = 0;
    close_dialog(s);
    if (title)
        title->set_title(name.c_str());
}

void DWIN::export_dialog_completed(FILE_SELECTOR *s) {
    std::string name = s->get_filename();
    if (write_document(name.c_str(), DATA_FILE_EXPORT) != 0) {
        if (MESSAGE_FIELD *m = s->get_message_field())
            m->write("error writing to file '%s'", name.c_str());
        return;
    }
    close_dialog(s);
}

// ---------------------------------------------------------------- print

void DWIN::print_dialog_launch() {
    if (printer_dialog) {
        printer_dialog->set_frame_focus();
        return;
    }
    printer_dialog = new PRINTER_DIALOG("printer_dialog", 50, 50, "printer dialog title", get_obj_list(),
                                        get_dwin_scale(), get_dwin_aspect_ratio(), get_dwin_x_viewport_centre(),
                                        get_dwin_y_viewport_centre(), task_func(&DWIN::print_dialog_completed),
                                        task_func(&DWIN::print_dialog_aborted), this);
    keep_dialog(printer_dialog);
}

// The dialog closes itself; the window only forgets it.
void DWIN::print_dialog_completed() {
    release_dialog(printer_dialog);
    printer_dialog = nullptr;
}
void DWIN::print_dialog_aborted() {
    release_dialog(printer_dialog);
    printer_dialog = nullptr;
}

// ---------------------------------------------------------------- comment

void DWIN::comment_dialog_launch() {
    // One comment dialog per window: its answer names no dialog.
    for (CONTROL_FRAME *d : dialogs)
        if (d->get_control_frame_type() == CT_COMMENT_DIALOG) {
            d->set_frame_focus();
            return;
        }
    std::string first = comment && comment->get_len() > 0 && comment->get(0) ? comment->get(0) : "";
    keep_dialog(new COMMENT_DIALOG("comment_dialog", 50, 50, &first[0], task_func(&DWIN::comment_dialog_completed),
                                   this));
}

void DWIN::comment_dialog_completed(char *text) {
    // The dialog closes itself after this call.
    for (CONTROL_FRAME *d : std::vector<CONTROL_FRAME *>(dialogs))
        if (d->get_control_frame_type() == CT_COMMENT_DIALOG)
            release_dialog(d);
    const char *t = text ? text : "";
    set_drawing_changed(1);
    if (!comment || comment->get_len() < 2) {
        bool blank = true;
        for (const char *p = t; *p; p++)
            if (*p != ' ' && *p != '\t')
                blank = false;
        if (blank) {
            set_comment(nullptr);
            return;
        }
        if (!comment)
            comment = new COMMENT();
        if (comment->get_len() == 0) {
            comment->append(t);
            return;
        }
    }
    comment->set(0, t);
}
