// The colour change of a single object: the local colour selector opened
// for it, whose choice recolours the object.
#ifndef VELM_EDITOR_OBJECT_COLOUR_H
#define VELM_EDITOR_OBJECT_COLOUR_H

class GRAPHIC_OBJECT_CORE;

// The object core's change_object_colour service: opens the selector
// "local_colour_selector" with its corner at (x, y) showing the object's
// colour; a left or right choice gives the object that colour.
void open_object_colour_selector(GRAPHIC_OBJECT_CORE *object, int x, int y);

#endif
