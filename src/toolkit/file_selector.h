// FILE_SELECTOR: the dialog through which the program asks for a file
// name.  It works in the process's working directory: choosing a directory
// changes the working directory of the whole program.  Accepting a plain
// file name hands the dialog to the caller's completed callback, which
// reads the name and deletes the dialog (or writes an error into its
// message field and leaves it open).
#ifndef VELM_TOOLKIT_FILE_SELECTOR_H
#define VELM_TOOLKIT_FILE_SELECTOR_H

#include <string>

#include "toolkit/control_frame.h"

struct dir_item_struct;
class BUTTON;
class COMBOBOX;
class LISTBOX;
class MESSAGE_FIELD;
class TEXT_FIELD;
class TITLE_FIELD;

class FILE_SELECTOR : public CONTROL_FRAME {
  public:
    static const uint32_t FILE_SELECTOR_VALID_WORD = 0x332612CA;
    static const int FILE_TYPE_CNT = 14;
    // The longest full path a name may give (a longer one is refused).
    static const int MAX_PATH_LEN = 4095;

    // The names of one list: an array of pointers into one buffer holding
    // every name, each ended by a zero byte.
    class LISTBOX_DATA {
      public:
        // Copies the entries and frees the list.
        explicit LISTBOX_DATA(dir_item_struct *list);
        ~LISTBOX_DATA();
        LISTBOX_DATA(const LISTBOX_DATA &) = delete;
        LISTBOX_DATA &operator=(const LISTBOX_DATA &) = delete;
        int get_cnt() const { return cnt; }
        char *get(int i) const { return i >= 0 && i < cnt ? arr[i] : nullptr; }

      private:
        int cnt;
        char **arr;
        char *buff;
    };

    FILE_SELECTOR(const char *name, int x, int y, const char *title, const char *initial_name,
                  TASK_FUNC<FILE_SELECTOR *> completed, TASK_FUNC<FILE_SELECTOR *> aborted, TASK *receiver);
    ~FILE_SELECTOR() override;

    void init_control_frame() override {}
    void *get_derived_object() override { return this; }

    // The name field's current text.
    const char *get_filename();
    MESSAGE_FIELD *get_message_field();
    // Reads the working directory again and refreshes both lists.
    void refresh_file_selector();
    // The working directory as last read ("" when it could not be read).
    const char *get_cwd() const { return cwd.c_str(); }

    // The controls' callbacks.
    void ok_completed_func(MOUSE *current, MOUSE *previous);
    void ok_completed_func();
    void completed_func(char *text);
    void aborted_func(MOUSE *current, MOUSE *previous);
    void aborted_func();
    void file_item_selected(int index, int column);
    void file_item_selected_and_accepted(int index, int column);
    void dir_item_selected(int index, int column);
    void combobox_log_func(int type);
    // The lists' and the combo box's data.
    int get_filename_opt_cnt();
    char *get_filename_opt(int index);
    int get_dir_opt_cnt();
    char *get_dir_opt(int index);
    int get_combobox_opt_cnt_func();
    char *get_combobox_opt_func(int index);

    // The file types: label and pattern; null outside 0 to 13.
    static const char *get_file_type_label(int type);
    static const char *get_file_type_pattern(int type);

    TEXT_FIELD *get_name_field() const { return fname_textfield; }
    LISTBOX *get_file_listbox() const { return filenames_listbox; }
    LISTBOX *get_dir_listbox() const { return directorynames_listbox; }
    COMBOBOX *get_combobox() const { return combobox; }
    MESSAGE_FIELD *get_cwd_field() const { return cwd_field; }

    uint32_t get_file_selector_valid_word() const { return file_selector_valid_word; }

  private:
    // Reads the working directory and both lists (the old lists stay when
    // the directory cannot be read).
    void prepare_file_selector_data();
    void set_name(const char *text);
    void show_chdir_error(int err);

    TASK_FUNC<FILE_SELECTOR *> completed;
    TASK_FUNC<FILE_SELECTOR *> aborted;
    TASK *receiver;
    std::string cwd;
    TEXT_FIELD *fname_textfield;
    LISTBOX *filenames_listbox;
    LISTBOX *directorynames_listbox;
    TITLE_FIELD *title;
    MESSAGE_FIELD *cwd_field;
    MESSAGE_FIELD *message;
    BUTTON *ok_button;
    BUTTON *cancel_button;
    COMBOBOX *combobox;
    LISTBOX_DATA *file_data;
    LISTBOX_DATA *dir_data;
    uint32_t file_selector_valid_word;
};

FILE_SELECTOR *get_file_selector_control(CONTROL *c);
FILE_SELECTOR *get_file_selector_control(void *p);

#endif
