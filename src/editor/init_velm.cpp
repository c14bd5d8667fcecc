/*
 * Greets the user with a title window and then a terms window, each closed by its OK button. Both
 * are built in one order: the base constructor reads the geometry and makes the button,
 * select_font sets the font for the lines that follow, build_text and build_text2 stack those
 * lines downwards, and append_children hands everything to the frame. The first OK handler deletes
 * its window and launches the second; the second starts the status display and activates the root
 * menu.
 */
#include "editor/init_velm.h"

#include <cstdio>
#include <cstring>

#include "editor/status_display.h"
#include "raster/font.h"
#include "settings/db.h"
#include "settings/err_log.h"
#include "toolkit/button.h"
#include "toolkit/label_field.h"
#include "toolkit/menu.h"

const char *const init_velm_title_lines[3] = {"TOVAN", "V0.2.1", "Linux 2.0.x X11 ELF Executable"};

// The disclaimer of the terms window: eighteen lines, the ninth empty.
const char *const init_velm_terms_lines[18] = {
    "velm is offered free of charge and comes with no warranty of any",
    "kind, neither express nor implied. Nobody promises that it is fit",
    "for any particular purpose, that it works as described, or that",
    "it is free of faults.",
    "You use it entirely at your own risk: every risk as to how well it",
    "works and how well it performs rests with you. Should it turn out",
    "to be faulty, the cost of any repair, correction or lost work is",
    "yours alone.",
    "",
    "Neither the people who made velm nor anyone acting for them can be",
    "held liable for damage of any kind that comes from using it or from",
    "being unable to use it, lost or spoiled drawings and lost time",
    "included, whether the loss is yours or anyone else's. The same holds",
    "when velm fails to work together with other programs, and it holds",
    "even where such damage was foreseen or had been pointed out to them",
    "beforehand.",
    "Keep copies of the drawings that matter to you.",
    "Press OK to accept these terms and start working.",
};

INIT_VELM_BASE::INIT_VELM_BASE(const char *frame_name, TASK_MOUSE_FUNC ok)
    : CONTROL_FRAME(frame_name, CT_CONTROL_FRAME), ok_button(nullptr), font(nullptr) {
    // add_line and append_children both take the first null entry as the end of the text, so every
    // slot must be null before a line is built.
    for (auto &l : line)
        l = nullptr;
    int x1, y1, width, height, ok_x1, ok_y1, ok_width, ok_height;
    // The keys do not depend on frame_name, so both windows open at the same place and size.
    get_db_val("init_velm.x1", x1);
    get_db_val("init_velm.y1", y1);
    get_db_val("init_velm.width", width);
    get_db_val("init_velm.height", height);
    get_db_val("init_velm.ok_x1", ok_x1);
    get_db_val("init_velm.ok_y1", ok_y1);
    get_db_val("init_velm.ok_width", ok_width);
    get_db_val("init_velm.ok_height", ok_height);
    set_colour_properties(get_default_colour());
    // Corners are inclusive: x1 = 100 with a width of 400 gives x2 = 499.
    set_coord(x1, y1, x1 + width - 1, y1 + height - 1);
    set_border((_3D_TYPE_ENUM)5, 3);
    // The button's position is an offset from the frame's corner, so it follows when x1 or y1 is
    // set differently.
    ok_button = new BUTTON("ok_button", x1 + ok_x1, y1 + ok_y1, ok_width, ok_height, "OK", ok, this);
}

void INIT_VELM_BASE::select_font(const char *name) {
    int id = BIT_MAPPED_FONT_LIST::all_fonts.get_id(name);
    if (id < 0) {
        x_report_error(__PRETTY_FUNCTION__, __LINE__, __FILE__, "could not find font '%s'\n", name);
        xabort(1);
    }
    font = BIT_MAPPED_FONT_LIST::all_fonts.get_font(id);
}

void INIT_VELM_BASE::add_line(const char *text, float spacing, int extra, bool centred) {
    int i = 0;
    // A text that finds all 49 slots taken is dropped without a message.
    while (i < MAX_LINES && line[i])
        ++i;
    if (i == MAX_LINES)
        return;
    FONT *f = font ? font : default_font;
    char name[32];
    snprintf(name, sizeof name, "label_%d", i);
    // The step down uses the height of the font selected now, cut to whole pixels: a line at 100,
    // height 13 and spacing 1.2 put the next at 115. The first line ignores spacing and has only
    // extra below the frame's top.
    int y = i == 0 ? get_y1() : line[i - 1]->get_y1() + (int)(spacing * f->get_height());
    y += extra;
    // The width is taken as characters times font width, which fits fonts of fixed width. With x1
    // = 100, x2 = 499 and 20 characters of 6 pixels, x becomes 100 + (399 - 120) / 2 = 239.
    int x = centred ? get_x1() + ((get_x2() - get_x1()) - f->get_width() * (int)strlen(text)) / 2 : get_x1() + 20;
    line[i] = new LABEL_FIELD(name, x, y, text, f);
}

void INIT_VELM_BASE::build_text(const char *text, float spacing, int extra) {
    add_line(text, spacing, extra, true);
}

void INIT_VELM_BASE::build_text2(const char *text, float spacing, int extra) {
    add_line(text, spacing, extra, false);
}

// Has to follow the last build call, since a line added later would not reach the frame.
void INIT_VELM_BASE::append_children() {
    append_control(ok_button);
    for (int i = 0; i < MAX_LINES && line[i]; ++i)
        append_control(line[i]);
}

INIT_VELM::INIT_VELM() : INIT_VELM_BASE("init_velm", task_func(&INIT_VELM::ok_pressed)) {
    select_font("system");
    build_text(init_velm_title_lines[0], 1.5f, 20);
    build_text(init_velm_title_lines[1], 1.2f, 0);
    build_text(init_velm_title_lines[2], 1.2f, 0);
    // An empty text still takes a slot, and the next line is placed from it, which leaves the gap.
    build_text("", 1.2f, 0);
    build_text("velm, an editor for diagrams of vector objects", 1.2f, 0);
    select_font("fnt0_6x13");
    build_text("", 1.0f, 0);
    build_text("All rights to this program remain with its makers.", 1.0f, 0);
    build_text("You may use it, and pass on complete and unchanged copies of it", 1.0f, 0);
    build_text("together with this notice, to anyone, free of charge.", 1.0f, 0);
    build_text("", 1.0f, 0);
    build_text("Copies are to be had from whoever passed this one on to you.", 1.0f, 0);
    append_children();
}

void INIT_VELM::launch_init_velm() {
    INIT_VELM *w = new INIT_VELM();
    w->draw();
}

void INIT_VELM::ok_pressed(MOUSE *, MOUSE *) {
    // Nothing of this object may be touched after the delete; the launch that follows is static
    // and needs none.
    delete this;
    INIT2_VELM::launch_init_velm();
}

INIT2_VELM::INIT2_VELM() : INIT_VELM_BASE("INIT2_VELM", task_func(&INIT2_VELM::ok_pressed)) {
    select_font("system");
    build_text("TERMS AND CONDITIONS", 0.0f, 20);
    build_text("====================", 1.0f, 0);
    build_text2("", 1.0f, 0);
    select_font("fnt0_6x13");
    // With the three lines above, this makes 21 of the 49 slots.
    for (const char *text : init_velm_terms_lines)
        build_text2(text, 1.0f, 0);
    append_children();
}

void INIT2_VELM::launch_init_velm() {
    INIT2_VELM *w = new INIT2_VELM();
    w->draw();
}

void INIT2_VELM::ok_pressed(MOUSE *, MOUSE *) {
    delete this;
    init_main_status_display();
    MENU::activate_root_menu();
}
