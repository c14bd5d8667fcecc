// The "custom_menu" record: CUSTOM_MENU::save and CUSTOM_MENU::load are
// defined with the document format, beside the reader they are wired into.
#ifndef VELM_OBJECTS_CUSTOM_MENU_RECORD_H
#define VELM_OBJECTS_CUSTOM_MENU_RECORD_H

// Installs the reader's loader of the "custom_menu" record.
void install_custom_menu_record_loader();

#endif
