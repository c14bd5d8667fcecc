/*
 * Defines the root menu as a static tree whose entries call plain functions, and publishes its
 * address for the menu code.
 */
#include "editor/root_menu.h"

#include "editor/dwin.h"
#include "editor/shell.h"
#include "settings/db.h"
#include "settings/err_log.h"
#include "toolkit/bit_mapped_font_selector.h"
#include "toolkit/menu.h"

ROOT_MENU root_menu(nullptr, 710, 0,
                    new FAST_NEXT_MENU("menu", new EXEC_FUNC("open draw window", DWIN::launch_dwin, nullptr),
                                       new EXEC_FUNC("refresh screen", refresh_screen, nullptr),
                                       new EXEC_FUNC("reload setup", load_setup, nullptr),
                                       new EXEC_FUNC("bit mapped fonts", bit_mapped_font_selector_proc, nullptr),
                                       new EXEC_FUNC("exit", exit_proc, nullptr)));

// Must run before MENU::activate_root_menu is reached; velm_main calls it before opening the first
// start-up window.
void build_root_menu() {
    MENU::root_menu_desc = &root_menu;
}
