// The import filter table: the extensions of pictures in foreign formats
// and the commands that turn them into a document for the reader, and the
// wiring of imports and PNG pictures into the document reader.
#ifndef VELM_OBJECTS_IMPORT_FILTER_H
#define VELM_OBJECTS_IMPORT_FILTER_H

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

class DWIN;
class INPUT_MACRO;

// A row: an extension and its command, null when the file is read as it is.
// A command is one or more stages joined by " | "; each stage is a program
// name and its arguments separated by blanks, where "%s" stands for the
// path (one argument whatever it holds) and "%h" for the height in pixels
// of the picture area the picture is read for.  pbmtovlm and ppmtovlm run
// from the launch directory, every other program is looked up in PATH.
struct IMPORT_FILTER {
    const char *extension;
    const char *command;
};

const int filter_count = 11;
extern const IMPORT_FILTER filter_list[filter_count];

// The row whose extension equals the path's text from its last "."
// (without regard to case); -1 when the path has no "." or no row matches.
int get_filter_id(const char *path);

// The argument vectors of a row's command for a path and a height.
std::vector<std::vector<std::string>> filter_stages(int id, const char *path, int height);

// Opens the input of a path for the window: the output of its import
// command (*is_pipe 1), or the file itself for reading in binary.  Null
// when it cannot be opened or the command cannot start (reported).
FILE *open_filter(const char *path, DWIN *window, int *is_pipe);
// Closes what open_filter opened; for a command, waits for every stage.
// 0 on success, -1 when a stage failed or the file did not close
// (reported, naming the command).
int close_filter(FILE *fp, int is_pipe);

// The height in pixels of a drawing window's picture area: the drawing
// window installs it.  The default notes in the log that there is none and
// gives 0, which refuses the import.
extern int (*dwin_picture_height)(DWIN *);

// Opens a PNG picture as an input macro for the window (the reader's
// input_macro_hooks): from its file or from memory.  Null when the picture
// cannot be read (reported).
INPUT_MACRO *open_png_macro(const char *path, DWIN *window);
INPUT_MACRO *open_png_macro_memory(const unsigned char *data, size_t n, const char *name, DWIN *window);

// Wires the import into the document reader: the filter hooks, the input
// macro hooks and the "!!" record.
void install_import_record_loaders();

#endif
