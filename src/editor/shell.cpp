/*
 * Starts the editor, runs its event loop and ends it. velm_main installs hooks and loaders, reads
 * velm.cfg, runs the start-up script, clears the screen and opens the title window, then feeds
 * mouse readings to main_loop_turn until signal_flag or exit_flg is set. A turn without a mouse
 * change goes to waiting background drawing, reached through two function pointers that may be
 * null.
 */
#include "editor/shell.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "editor/command_line.h"
#include "editor/dwin.h"
#include "editor/font_selector.h"
#include "editor/gph_obj.h"
#include "editor/init_velm.h"
#include "editor/object_colour.h"
#include "editor/root_menu.h"
#include "editor/status_display.h"
#include "editor/unsaved_question.h"
#include "objects/change_level_dialog.h"
#include "objects/custom_menu_record.h"
#include "objects/import_filter.h"
#include "objects/object_core.h"
#include "objects/glue_point_list.h"
#include "objects/object_list.h"
#include "objects/property.h"
#include "objects/property_dialog.h"
#include "objects/raster_records.h"
#include "objects/read_object_list.h"
#include "raster/box.h"
#include "raster/clip.h"
#include "raster/font.h"
#include "raster/palette.h"
#include "raster/screen.h"
#include "script/code_section.h"
#include "script/qel_ini.h"
#include "shapes/kinds.h"
#include "shapes/polygon_nside_dialog.h"
#include "shapes/vchar.h"
#include "settings/db.h"
#include "settings/err_log.h"
#include "settings/parser.h"
#include "toolkit/control_frame.h"
#include "script/code_object.h"
#include "toolkit/custom_menu.h"
#include "toolkit/mouse.h"
#include "toolkit/toolkit_hooks.h"
#include "toolkit/zone.h"

int signal_flag = 0;
int exit_flg = 0;
COMMENT *velm_cfg_comment = nullptr;
TASK root_task;
ZONE_ARR *root_zone_layer = nullptr;

int (*background_draw_pending)() = nullptr;
void (*background_draw_dispatch)() = nullptr;

namespace {

// Only the pointer position, the button states and the click counts make a
// turn a change turn.
bool mouse_changed(const MOUSE &a, const MOUSE &b) {
    // A change of key or zone alone leaves the turn idle.
    return a.x != b.x || a.y != b.y || a.left != b.left || a.right != b.right || a.middle != b.middle ||
           a.left_cnt != b.left_cnt || a.right_cnt != b.right_cnt || a.middle_cnt != b.middle_cnt;
}

void show_raw_mouse(const MOUSE &m) {
    static char line[128];
    snprintf(line, sizeof line, "\r%4d %3d   %3d %3d   %x %x %x  %x %x %x  %6x", m.x, m.y, m.left_x, m.left_y,
             (unsigned)m.left, (unsigned)m.right, (unsigned)m.middle, (unsigned)m.left_cnt, (unsigned)m.right_cnt,
             (unsigned)m.middle_cnt, (unsigned)m.zone);
    update_status_line(line);
}

// Tells the event pump not to sleep while background work waits.
int background_work_pending() {
    // Without a hook there is no work to wait for, so the pump may sleep.
    return background_draw_pending ? background_draw_pending() : 0;
}

} // namespace

// Unsaved changes of a drawing are not dropped without asking.
void exit_proc(void *) {
    // The flag is only tested between turns, so the turn that called this still runs to its end.
    if (DWIN::any_unsaved_window())
        UNSAVED_QUESTION::ask_before_exit();
    else
        exit_flg = 1;
}

void refresh_screen(void *) {
    CONTROL_FRAME::refresh_screen();
}

// Does nothing until a default font is selected. The text is copied and cut to 127 characters,
// while shown is static and carries over to the next call.
void update_status_line(const char *text) {
    static char shown[128];
    if (!default_font)
        return;
    char line[128];
    snprintf(line, sizeof line, "%s", text);
    default_font->write_stat_str(0, get_screen_ylen() - 16, line, shown);
}

void select_startup_default_font() {
    // The name comes back as an array that this function has to free; deleting null is harmless.
    char *name = nullptr;
    get_db_val("default_font.name", name);
    if (!name || !*name) {
        delete[] name;
        X_FATAL("invalid font name\n");
    }
    int id = BIT_MAPPED_FONT_LIST::all_fonts.get_id(name);
    if (id < 0) {
        x_report_error(__PRETTY_FUNCTION__, __LINE__, __FILE__, "could not find font '%s'\n", name);
        xabort(1);
    }
    default_font = BIT_MAPPED_FONT_LIST::all_fonts.get_font(id);
    delete[] name;
}

// The zone spans the whole screen and has root_task as context for the pointer drawing. It must be
// built after the start-up script has run, because the layer count decides where its layer goes.
void init_root_zone_layer() {
    ZONE *z = new ZONE();
    z->set_region(0, 0, get_screen_xlen() - 1, get_screen_ylen() - 1);
    z->set_context(&root_task);
    z->set_obj_draw_mouse_ptr(&TASK::draw_solid_mouse_ptr);
    z->set_obj_erase_mouse_ptr(&TASK::erase_solid_mouse_ptr);
    ZONE_ARR *layer = new ZONE_ARR();
    layer->push(z);
    // Forms the start-up script opened stay above the screen's own zone.
    if (ZONE_ARR::get_zone_layer_cnt() > 0)
        ZONE_ARR::insert_zone_layer(1, layer);
    else
        ZONE_ARR::push_zone_layer(layer);
    root_zone_layer = layer;
}

// Returns 1 for an idle turn, and a null reading counts as one. previous is replaced only on a
// change, so each reading is compared with the last one that differed. The status display is
// refreshed on idle turns too.
int main_loop_turn(const MOUSE *m, MOUSE &previous) {
    int idle = !m || !mouse_changed(*m, previous);
    if (!idle) {
        previous = *m;
        if (display_raw_mouse_status_flg)
            show_raw_mouse(previous);
    } else if (background_draw_pending && background_draw_pending() && background_draw_dispatch) {
        background_draw_dispatch();
    }
    if (main_status_display)
        STATUS_DISPLAY_FRAME::refresh(main_status_display);
    return idle;
}

int velm_main(int argc, char **argv, char **envp) {
    PARSER::SYMBOL_TABLE::set_arg(argc, argv);
    PARSER::SYMBOL_TABLE::set_envp(envp);
    QEL::set_args(argc, argv, envp);
    // argv[0] exists only when argc is above 0, hence the substitute name.
    set_launch_dir(argc > 0 ? argv[0] : "velm");
    launch_dir_len = (int)strlen(launch_dir) + 1;
    parse_command_line(argc, argv);

    toolkit_hooks.background_pending = background_work_pending;
    install_dwin_hooks();
    object_core_services.change_object_colour = open_object_colour_selector;

    init_err_log("err_log");
    init_screen();
    SCREEN_PALETTE::init_palette_entries();
    install_raster_record_loaders();
    install_import_record_loaders();
    install_property_loaders();
    install_glue_loaders();
    install_property_dialogs();
    install_shape_loaders();
    install_polygon_nside_dialog();
    DEFAULT_PROPERTY::default_property = DEFAULT_PROPERTY::init_default_property();
    init_vector_font();
    dwin_vchar_font_name = [](int id) { return VCHAR::get_font_name(vchar_font_id(id)); };
    dwin_vchar_scale = [](int scale) { VCHAR::scale_vchar(scale); };
    install_font_selector();
    install_custom_menu_record_loader();
    install_change_level_dialog();
    install_code_section_record_loaders();
    install_code_objects();
    install_dwin_code_hooks();
    install_dwin_param_record_loader();
    // The record loaders are installed above so that they are in place for this read. The returned
    // list itself is not needed and is deleted at once; the comment is fetched afterwards.
    delete READ_OBJECT_LIST::read_object_list("velm.cfg", nullptr);
    velm_cfg_comment = READ_OBJECT_LIST::get_comment();
    select_startup_default_font();
    check_vector_font_fallbacks();
    SCREEN_PALETTE::colour_override();
    QEL::process_qel_ini();

    // What the flags printed goes out first; a stream's buffering may only
    // be changed while nothing is pending in it.
    fflush(stdout);
    fflush(stderr);
    setvbuf(stdin, nullptr, _IONBF, 0);
    setvbuf(stdout, nullptr, _IONBF, 0);
    setvbuf(stderr, nullptr, _IONBF, 0);
    static const char newlines[26] = "\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n";
    // write bypasses the stdio buffers, so the flush above also keeps earlier output ahead of
    // these newlines. The count of 25 leaves out the closing null of the array.
    if (write(1, newlines, 25) < 0) {
        // standard output closed: nothing to tell
    }
    // A clip region left over from start-up would keep the clearing from reaching the whole
    // screen.
    reset_clip_region();
    reset_solid_box(0, 0, get_screen_xlen() - 1, get_screen_ylen() - 1);
    // The clearing wiped the forms the start-up script opened.
    if (CONTROL_FRAME::get_count() > 0)
        CONTROL_FRAME::refresh_screen();
    init_root_zone_layer();
    // The menu is handed over before any window opens, since the OK button of the terms window
    // activates it.
    build_root_menu();
    INIT_VELM::launch_init_velm();
    // A signal noted during start-up is forgotten here and does not end the loop before its first
    // turn.
    signal_flag = 0;
    fputs("SIGINT not caught by app under Linux\n", stderr);

    MOUSE previous;
    // The first reading is compared with these zeros, so a pointer anywhere but at 0, 0 makes the
    // first turn a change.
    memset(&previous, 0, sizeof previous);
    previous.key = -1;
    while (signal_flag == 0 && exit_flg == 0)
        main_loop_turn(ZONE::read_mouse(), previous);
    restore_video_mode();
    // Set after the loop has ended and before static destructors run on leaving main.
    default_property_delete_allowed = 1;
    return 0;
}
