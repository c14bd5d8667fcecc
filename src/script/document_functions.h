// The program's services to script libraries: plain functions on object
// handles (the program exports its symbols for them).  Position handles
// are resolved in the drawing window whose code object section runs.
#ifndef VELM_SCRIPT_DOCUMENT_FUNCTIONS_H
#define VELM_SCRIPT_DOCUMENT_FUNCTIONS_H

// Runs the named section of the code object of the handle.
void trigger(int handle, char *name);
// The colour of the object's property (0 for a handle that names none).
int get_colour(int handle);
// Sets the colour, erasing and redrawing the object in its window.
void set_colour(int handle, int colour);
// Draws or erases the object in its window; nothing outside a window.
void extern_draw(int handle);
void extern_erase(int handle);

#endif
