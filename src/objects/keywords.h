// The keyword table of the document format and the loader registration.
//
// Every record of a document begins with one of these keywords.  In export
// files the keyword is written by name, in native files as the two-digit
// hexadecimal index of its row.  The order of the rows is part of the file
// format and must never change.
#ifndef VELM_OBJECTS_KEYWORDS_H
#define VELM_OBJECTS_KEYWORDS_H

class READ_OBJECT_LIST;

// The form of a document: plain text, compressed, or an input macro (the
// record text that an import produces).
enum DATA_FILE_TYPE { DATA_FILE_EXPORT = 1, DATA_FILE_NATIVE = 2, DATA_FILE_MACRO = 3 };

// A loader takes the reader and returns the record's value (an object, a
// palette, a text, ...) or null.  A pre-loader may return LOADER_NO_VALUE
// to push nothing.
typedef void *(*RECORD_LOADER)(READ_OBJECT_LIST *);
// Frees a value that nobody took (a failed read, a value of the wrong kind).
typedef void (*RECORD_DISCARD)(void *);

#define LOADER_NO_VALUE ((void *)-1)

// What a record's value is, so that the reader can free values nobody took
// and keep anything but graphic objects out of the object list.
enum RECORD_VALUE_KIND {
    RECORD_VALUE_NONE = 0,    // the loader works by side effect and returns null
    RECORD_VALUE_OBJECT = 1,  // a GRAPHIC_OBJECT_CORE, deleted through its destructor
    RECORD_VALUE_TEXT = 2,    // a char array allocated with new[]
    RECORD_VALUE_BLOCK = 3,   // a SCRN_BLK allocated with malloc
    RECORD_VALUE_OTHER = 4,   // freed by the row's discard function (leaked when none)
};

struct LOAD_DESC {
    const char *keyword;
    RECORD_LOADER pre_loader;
    RECORD_LOADER post_loader;
    RECORD_VALUE_KIND value_kind;
    RECORD_DISCARD discard;
};

enum {
    KW_PARAMS = 0,        // "!0"
    KW_SCRN_BLK = 1,      // "!1"
    KW_TEXT = 2,          // "!2"
    KW_VTEXT = 3,         // "!3"
    KW_MACRO_PARAM = 4,   // "!!"
    KW_LINE = 5,
    KW_RECTANGLE = 6,
    KW_CIRCLE = 7,
    KW_ELIPSE = 8,
    KW_CURVE = 9,
    KW_TEXTBOX = 10,
    KW_POLYGON = 11,
    KW_ARC = 12,
    KW_IMAGE = 13,
    KW_IMPORT_IMAGE = 14,
    KW_GROUP = 15,
    KW_USER_PALETTE = 16,
    KW_DEFAULT_USER_PALETTE = 17,
    KW_SYSTEM_PALETTE = 18,
    KW_CAT = 19,
    KW_CATAGORY_LIST = 20,
    KW_LINE_PROPERTY = 21,
    KW_GLUE_PROPERTY = 33,
    KW_LINE_END = 34,
    KW_FONT = 35,
    KW_GLUE = 36,
    KW_GLUE_POINT_LIST = 37,
    KW_GLUE_POINT = 38,
    KW_COMMENT = 39,
    KW_GLUE_POINT_ID = 42,
    KW_CODE = 43,
    KW_CODE_SECTION = 44,
    KW_CODE_SECTION_TABLE = 45,
    KW_DWIN_PARAM = 46,
    KW_INST_CODE = 47,
    KW_DEFINE_CODE_SECTION_TABLE = 48,
    KW_CODE_SECTION_TABLE_LIST = 49,
    KW_CUSTOM_MENU = 50,
    KW_PROC_TABLE = 51,
    KW_COUNT = 52
};

// The table, indexed by keyword index.
extern LOAD_DESC load_desc_tbl[KW_COUNT];

// The index of a keyword, -1 when it is not in the table.
int find_keyword(const char *keyword);

// The subsystems that own record kinds install their loaders here at
// start-up (before the first document is read).  Null leaves a loader out.
// The value kind of the row is part of the table and is kept.  A record
// whose loader is not installed yet is recognised, reported ("no loader
// installed for record '%s'") and fails the read, so that nothing of a
// document is silently lost.
void install_record_loader(const char *keyword, RECORD_LOADER pre_loader, RECORD_LOADER post_loader,
                           RECORD_DISCARD discard = nullptr);

// Frees a value of the given keyword as its row says.
void discard_record_value(int keyword, void *value);

#endif
