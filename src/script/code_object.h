// CODE_OBJECT and INST_CODE_OBJECT: text boxes that carry a table of script
// sections and one script value, their context.  A section runs against the
// objects the code object is connected to, which it sees through script
// variables; the text doubles as numbered and keyed data lines.
//
// Scripts name objects by 32-bit handles: 1 to 0xffff the 1-based position
// in the running window's list, above 0xffff an id of the handle registry
// (script/handles.h), 0 none.  A stale or made-up id is reported, never
// dereferenced.
#ifndef VELM_SCRIPT_CODE_OBJECT_H
#define VELM_SCRIPT_CODE_OBJECT_H

#include <cstdint>
#include <string>

#include "script/code_section.h"
#include "script/qel.h"
#include "shapes/textbox.h"

class TEXTBOX_PROPERTY;
class TEXT_BACKGROUND_PROPERTY;

class CODE_OBJECT : public TEXTBOX_OBJECT {
  public:
    static const uint32_t CODE_OBJECT_VALID_TAG = 0x12abdabcu;
    static const char CODE_OBJECT_GUARD[];   // "Code Object Valiation"

    // The connections of one code object: object handles, 0 for none.
    enum { MAX_CONNECTIONS = 16 };
    struct EXEC_PARAM {
        int32_t me, parent, source, target, source_parent, target_parent, connection_cnt;
        int32_t connector_arr[MAX_CONNECTIONS];
        int32_t source_arr[MAX_CONNECTIONS];
        int32_t source_parent_arr[MAX_CONNECTIONS];
        int32_t target_arr[MAX_CONNECTIONS];
        int32_t target_parent_arr[MAX_CONNECTIONS];
    };
    enum { EXEC_PARAM_STK_LEN = 16, EXEC_PARAM_CACHE_LEN = 128 };
    struct EXEC_PARAM_CACHE_ENTRY {
        CODE_OBJECT *object;
        EXEC_PARAM param;
    };

    CODE_OBJECT(const char *guard, CODE_OBJECT *source);
    CODE_OBJECT(const char *guard, DDEV *d, int font_id, const char *text, QEL::VARIABLE &context,
                CODE_SECTION_TABLE table, int x1, int y1, int x2, int y2, OBJ_ID id, PROPERTY *p, int visible,
                int connected);
    CODE_OBJECT(const char *guard, DDEV *d, int font_id, const char *text, QEL::VARIABLE &context,
                CODE_SECTION_TABLE table, RECTANGLE_OBJECT *frame, OBJ_ID id, PROPERTY *p, int visible,
                int connected);
    CODE_OBJECT(const char *guard, DDEV *d, int font_id, const char *text, QEL::VARIABLE &context,
                CODE_SECTION_TABLE table, float x1, float y1, float x2, float y2, TEXTBOX_PROPERTY *p,
                TEXT_BACKGROUND_PROPERTY *background, GLUE_POINT_LIST *glue_points);
    ~CODE_OBJECT() override;

    uint32_t get_code_tag() const { return code_tag; }

    // Overrides of the text box.
    MENU_OPT *get_object_menu() override;
    void notify_replace(GRAPHIC_OBJECT_CORE *n) override { TEXTBOX_OBJECT::notify_replace(n); }
    void *get_derived_object() override { return this; }
    void draw_object(int) override { draw(); }
    void erase_object(int) override { erase(); }
    void save_object(WRITE_OBJECT_LIST *w) override;
    GRAPHIC_OBJECT_CORE *clone_object() override;
    void send_connect_signal() override { TEXTBOX_OBJECT::send_connect_signal(); }
    void build_object_list(EDIT_OBJECT_CONTEXT *c, int x, int y) override { build_edit_object(c, x, y); }
    EDIT_OBJECT *make_edit_obj(int x, int y) override;
    void execute_object(char *command) override;
    void build_edit_object(EDIT_OBJECT_CONTEXT *c, int x, int y) override;
    void set_keyboard_focus() override { TEXTBOX_OBJECT::set_keyboard_focus(); }
    void unset_keyboard_focus() override { TEXTBOX_OBJECT::unset_keyboard_focus(); }
    void take_keyboard_focus() override { TEXTBOX_OBJECT::take_keyboard_focus(); }
    void change_properties(int x, int y) override;
    void change_catagory_list(int x, int y) override;
    void add_to_group(int x, int y) override;
    void gather_to_group(int x, int y) override;

    // Marks the box as having its edit object in the list being built (the
    // frame builds its own edit object after); 0 when it already had one.
    int mark_used() {
        if (used)
            return 0;
        used = 1;
        return 1;
    }
    // Edit objects of a grabbed code object.
    void build_code_edge_list(GRAPHIC_OBJECT_CORE *me, EDIT_OBJECT_CONTEXT *c, int x, int y);

    // Sections and context.
    CODE_SECTION_TABLE get_code_section_table() const { return table; }
    QEL::VARIABLE &get_context() { return context; }
    void trigger_code_section(char *name);
    void launch_trigger_dialog(int x, int y);
    void launch_edit_section_dialog(int x, int y);
    MENU_OPT *build_custom_menu();
    void exec_custom_menu_opt(char *name) { trigger_code_section(name); }

    // The run time.
    void execute_section(char const *name);
    void execute_section(int index);
    void generate_code() { execute_section("generate"); }
    void run_code();
    void run_repeat_code();
    // Takes the ticks elapsed since the last "run_repeat" off the time-out:
    // true when the section is due, the interval then added to what is left.
    bool take_repeat_ticks(long elapsed);
    void draw();
    void erase();
    int get_repeat_interval() const { return repeat_interval; }
    void set_repeat_interval(int t) { repeat_interval = t; }
    int get_timeout() const { return timeout; }
    void set_timeout(int t) { timeout = t; }
    static void reset_exec_param_cache();
    // The handle by which scripts name this object now.
    int32_t get_handle();

    // Data lines of the text.  A line past the last is reached by padding
    // with empty lines, up to line MAX_DATA_LINE: a text of more lines than
    // that is more than any drawing shows.
    static const int MAX_DATA_LINE = 65535;
    const char *get_data(int line);
    void set_data(int line, char const *text);
    const char *get_keyed_data(char const *key);
    void set_keyed_data(char const *key, char const *value);
    // The same on plain texts: the index of the first line that begins
    // with key and "=" (-1 none); a line (empty past the end); the text
    // with a line replaced, padded or appended.
    static int find_data(const char *text, const char *key);
    static std::string get_data(const char *text, int line);
    static std::string set_data(const char *text, int line, const char *new_line);

    // Connections, worked out once and cached.
    void setup_source_and_target(EXEC_PARAM *p);
    static void load_qel_variables(const EXEC_PARAM *p);
    int check_exec_param_cache(EXEC_PARAM *p);
    void cache_exec_param(const EXEC_PARAM *p);

    // The run stack and cache (record 0 is never used).
    static EXEC_PARAM exec_param_stk[EXEC_PARAM_STK_LEN];
    static int exec_param_stk_ptr;
    // The cache starts with 128 entries and grows when a drawing has more
    // code objects with connections than it holds, rather than being
    // emptied on every pass over such a drawing.
    static EXEC_PARAM_CACHE_ENTRY *exec_param_cache;
    static int exec_param_cache_len;
    static int exec_param_cache_capacity;
    // The window whose code object section runs (none before the first run).
    static DWIN *running_window;

    static void *load_code(READ_OBJECT_LIST *r);
    static void *load_inst_code(READ_OBJECT_LIST *r);

  protected:
    // The copy, checked to be of the kind of the class being built.
    CODE_OBJECT(const char *guard, CODE_OBJECT *source, GRAPHIC_OBJECT_TYPE expected);
    // The record's fields after the keyword (shared by both classes).
    void save_fields(WRITE_OBJECT_LIST *w);
    void check_copy_kind(GRAPHIC_OBJECT_TYPE expected);

  private:
    long repeat_tick_counter = -1;   // the clock's per-caller counter
    int cache_slot = -1;             // where its cache entry was put last
    int32_t repeat_interval = 0;
    int32_t timeout = 0;
    CODE_SECTION_TABLE table;
    QEL::VARIABLE context;
    uint32_t code_tag = 0;
};

class INST_CODE_OBJECT : public CODE_OBJECT {
  public:
    static const uint32_t INST_CODE_OBJECT_VALID_TAG = 0x12bdeabcu;
    static const char INST_CODE_OBJECT_GUARD[];   // "Inst Code Object Valiation"

    INST_CODE_OBJECT(const char *guard, INST_CODE_OBJECT *source);
    INST_CODE_OBJECT(const char *guard, DDEV *d, int font_id, const char *text, QEL::VARIABLE &context,
                     CODE_SECTION_TABLE table, int x1, int y1, int x2, int y2, OBJ_ID id, PROPERTY *p, int visible,
                     int connected);
    INST_CODE_OBJECT(const char *guard, DDEV *d, int font_id, const char *text, QEL::VARIABLE &context,
                     CODE_SECTION_TABLE table, RECTANGLE_OBJECT *frame, OBJ_ID id, PROPERTY *p, int visible,
                     int connected);
    INST_CODE_OBJECT(const char *guard, DDEV *d, int font_id, const char *text, QEL::VARIABLE &context,
                     CODE_SECTION_TABLE table, float x1, float y1, float x2, float y2, TEXTBOX_PROPERTY *p,
                     TEXT_BACKGROUND_PROPERTY *background, GLUE_POINT_LIST *glue_points);
    ~INST_CODE_OBJECT() override;

    uint32_t get_inst_code_tag() const { return inst_code_tag; }

    MENU_OPT *get_object_menu() override;
    void *get_derived_object() override { return this; }
    void save_object(WRITE_OBJECT_LIST *w) override;
    GRAPHIC_OBJECT_CORE *clone_object() override;
    void build_object_list(EDIT_OBJECT_CONTEXT *c, int x, int y) override { build_edit_object(c, x, y); }
    EDIT_OBJECT *make_edit_obj(int x, int y) override;
    void build_edit_object(EDIT_OBJECT_CONTEXT *c, int x, int y) override;

  private:
    uint32_t inst_code_tag = 0;
};

// The checked casts (fatal on a wrong object).
CODE_OBJECT *get_code_object(GRAPHIC_OBJECT_CORE *o);
CODE_OBJECT *get_code_object(void *p);
INST_CODE_OBJECT *get_inst_code_object(GRAPHIC_OBJECT_CORE *o);
INST_CODE_OBJECT *get_inst_code_object(void *p);
// The same without stopping: none (reported) for an object that is not a
// code object.
CODE_OBJECT *as_code_object(GRAPHIC_OBJECT_CORE *o, const char *message);

// Object handles.  get_object reports a handle that names no object
// ("invalid handle 0x%x", "invalid indx %d") and gives none.
GRAPHIC_OBJECT_CORE *get_object(int handle);
int32_t get_object_handle(GRAPHIC_OBJECT_CORE *o);

// The window services the code objects need from the drawing window and
// the script built-ins that change the windows' shared tables.  The window
// installs them; until it does each notes in err_log that it is missing.
struct CODE_OBJECT_WINDOW_HOOKS {
    void (*add_code_section)(const char *name, const char *text) = nullptr;
    void (*add_proc)(const char *name, const char *text) = nullptr;
    void (*add_custom_menu_opt)(const char *name) = nullptr;
    // Pushes the window's clip region (popped with pop_clip_region).
    void (*push_clip_region)(DWIN *) = nullptr;
    // Keeps a dialog that calls back into an object of the window.
    void (*adopt_dialog)(DWIN *, CONTROL_FRAME *) = nullptr;
    // The name of the document the window holds (none when not known).
    const char *(*document_name)(DWIN *) = nullptr;
};
extern CODE_OBJECT_WINDOW_HOOKS code_object_window_hooks;

// Forgets the cached connections of a code object that goes away.
void forget_cached_code_object(CODE_OBJECT *o);

// Installs the two record loaders, the handle forgetting of deleted objects
// and the document built-ins.
void install_code_objects();

#endif
