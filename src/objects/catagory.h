// Categories: named sets of drawing attributes that objects belong to,
// the program-wide table of their properties and masks, the registry of
// all categories and the resolution of effective attributes.
#ifndef VELM_OBJECTS_CATAGORY_H
#define VELM_OBJECTS_CATAGORY_H

#include <cstdint>

#include "objects/token.h"

class PROPERTY;
class DEFAULT_PROPERTY;
class CUSTOM_MENU;
class READ_OBJECT_LIST;
class WRITE_OBJECT_LIST;

// The kind an attribute set applies to (0 line ... 12 group background;
// 13 is reached by no kind) and a set of them, id i being bit 1 << i.
typedef int ACTIVE_PROPERTY_ID;
typedef uint32_t ACTIVE_PROPERTY_MASK;
enum { ACTIVE_PROPERTY_ID_COUNT = 14 };

class CATAGORY_LIST {
  public:
    // The property and mask of every category name, indexed by the name
    // token's index.  It owns clones of what it is given.
    class PROPERTY_LIST {
      public:
        PROPERTY_LIST() = default;
        ~PROPERTY_LIST();
        PROPERTY_LIST(const PROPERTY_LIST &) = delete;
        PROPERTY_LIST &operator=(const PROPERTY_LIST &) = delete;
        int get_len() const { return len; }
        void set_property(int indx, PROPERTY *p);
        // Null for a name that has no property (never set, or past the
        // table: names read from a document need no "cat" record).
        PROPERTY *get_property(int indx);
        void set_mask(int indx, ACTIVE_PROPERTY_MASK m);
        // 0 for a name that has no entry.
        ACTIVE_PROPERTY_MASK get_mask(int indx);
        // Empties the table (tests and the fuzzer).
        void reset();

      private:
        void grow_to(int indx);
        int len = 0;
        int capacity = 0;
        PROPERTY **properties = nullptr;
        ACTIVE_PROPERTY_MASK *masks = nullptr;
    };

    class CATAGORY_ITEM {
      public:
        CATAGORY_ITEM();
        CATAGORY_ITEM(TOKEN name, PROPERTY *p, ACTIVE_PROPERTY_MASK m);
        ~CATAGORY_ITEM();
        TOKEN get_name() const { return name; }
        void set_name(TOKEN t) { name = t; }
        PROPERTY *get_property();
        void set_property(PROPERTY *p);
        ACTIVE_PROPERTY_MASK get_mask();
        void set_mask(ACTIVE_PROPERTY_MASK m);
        // The shared table, made on first use.
        static PROPERTY_LIST &property_list();

      private:
        friend class CATAGORY_LIST;
        TOKEN name;
        uint32_t validity;
    };

    CATAGORY_LIST() = default;
    CATAGORY_LIST(const CATAGORY_LIST &other);
    CATAGORY_LIST &operator=(const CATAGORY_LIST &) = delete;
    ~CATAGORY_LIST();
    void copy(CATAGORY_LIST *other);

    int get_len() const { return len; }
    TOKEN get_name_token(int i);
    const char *get_name(int i);
    PROPERTY *get_property(int i);
    void set_property(int i, PROPERTY *p);
    ACTIVE_PROPERTY_MASK get_mask(int i);
    void set_mask(int i, ACTIVE_PROPERTY_MASK m);
    PROPERTY *get_property(const char *name);
    ACTIVE_PROPERTY_MASK get_mask(const char *name);

    // The normalised form of a category name, in a buffer shared by all
    // calls and valid until the next one.
    static const char *validate_catagory_name(const char *name);
    int get_id(TOKEN t);
    int get_id(const char *name);

    void extend(int n);
    int append(TOKEN t, PROPERTY *p, ACTIVE_PROPERTY_MASK m);
    int append(const char *name, PROPERTY *p, ACTIVE_PROPERTY_MASK m);
    int create(const char *name);
    int create(const char *name, PROPERTY *p, ACTIVE_PROPERTY_MASK m);
    int modify(const char *name, PROPERTY *p, ACTIVE_PROPERTY_MASK m);
    int delete_obj(const char *name);
    int move_up(const char *name);
    int move_down(const char *name);
    void cat_union(CATAGORY_LIST *other);
    CATAGORY_LIST *cat_diff(CATAGORY_LIST *other);
    void modify(CATAGORY_LIST *added, CATAGORY_LIST *removed, CATAGORY_LIST *order);
    CUSTOM_MENU *build_custom_menu();

    // The "catagory_list" record of this list.
    void save(WRITE_OBJECT_LIST *w);
    // Its post-loader: a new list (the caller's).
    static void *load(READ_OBJECT_LIST *r);
    // One "cat" record of the registry item i, and the reading of one.
    void save_full(WRITE_OBJECT_LIST *w, int i);
    void load_full(READ_OBJECT_LIST *r);
    // Every category of the registry as "cat" records (document header).
    static void save_all_catagories(WRITE_OBJECT_LIST *w);
    // The post-loader of "cat"; the record yields no value.
    static void *load_all_catagories(READ_OBJECT_LIST *r);

    // Every category the program knows, in order (made on first use).
    static CATAGORY_LIST &all_catagories();
    // Empties the registry, the property table and the category names of
    // the token table.  Tests and the fuzzer only, when no list is alive
    // but the registry.
    static void reset_all_catagory_tables();

  private:
    void remove_at(int i);
    int len = 0;
    int capacity = 0;
    CATAGORY_ITEM *items = nullptr;
};

// Builds the menu of the categories marked "menu option": the custom menu
// code installs it.  Null: no menu (noted in the error log).
extern CUSTOM_MENU *(*catagory_custom_menu_builder)(int n, const char *const *names);

class EFFECTIVE_PROPERTY {
  public:
    EFFECTIVE_PROPERTY();
    ~EFFECTIVE_PROPERTY();
    EFFECTIVE_PROPERTY(const EFFECTIVE_PROPERTY &) = delete;
    EFFECTIVE_PROPERTY &operator=(const EFFECTIVE_PROPERTY &) = delete;

    PROPERTY *get_property(ACTIVE_PROPERTY_ID id);
    static ACTIVE_PROPERTY_MASK map(ACTIVE_PROPERTY_ID id);
    // The property a list gives an object of that property type (the
    // caller's; null for an empty list).
    PROPERTY *get_property(CATAGORY_LIST *l, int type);
    // A new DEFAULT_PROPERTY resolved from l for every kind (the caller's).
    DEFAULT_PROPERTY *combine_all_properties(CATAGORY_LIST *l);
    void refresh(CATAGORY_LIST *l);
    static void set_well_defined(PROPERTY *to, PROPERTY *from);

    // The walk in progress; deeper than this it is cut.
    enum { max_depth = 100 };
    static CATAGORY_LIST *stk[max_depth];

  private:
    void get_property(CATAGORY_LIST *l, ACTIVE_PROPERTY_MASK mask, PROPERTY *out, int depth);
    void refresh(CATAGORY_LIST *l, int depth);
    PROPERTY *slots[ACTIVE_PROPERTY_ID_COUNT];
};

#endif
