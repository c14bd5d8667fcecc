// The root menu at the top right corner of the screen.
#ifndef VELM_EDITOR_ROOT_MENU_H
#define VELM_EDITOR_ROOT_MENU_H

class ROOT_MENU;

// The static menu tree, built when the program is loaded: no title,
// position 710, 0, and one fast submenu "menu" with the program's commands.
// It is an object of the type the menu code looks for under this name.
extern ROOT_MENU root_menu;

// Hands the tree to the menu code (MENU::activate_root_menu shows it).
void build_root_menu();

#endif
