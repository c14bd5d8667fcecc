// The root menu at the top right corner of the screen.
#ifndef VELM_EDITOR_ROOT_MENU_H
#define VELM_EDITOR_ROOT_MENU_H

class ROOT_MENU;

extern ROOT_MENU *root_menu;

// Builds the static menu tree and hands it to the menu code.
void build_root_menu();

// The drawing window and the bitmap-font selector are opened from here.
// Until they exist the options say so in the error log and nothing else
// happens.
void bit_mapped_font_selector_proc(void *);

#endif
