// The colour change of a single object through the local colour selector.
#include "editor/object_colour.h"

#include "objects/object_core.h"
#include "toolkit/colour_selector.h"

namespace {

// The selector calls TASK members and the object core is none: this
// stands between them.  One is enough, since only one local selector is
// open at a time and a new one names its own object.
class OBJECT_COLOUR_CHOICE : public TASK {
  public:
    GRAPHIC_OBJECT_CORE *object = nullptr;
    void chosen(int colour) {
        if (object)
            object->change_object_colour_confirm(colour);
    }
};

OBJECT_COLOUR_CHOICE choice;

}  // namespace

void open_object_colour_selector(GRAPHIC_OBJECT_CORE *object, int x, int y) {
    if (!object)
        return;
    choice.object = object;
    LOCAL_COLOUR_SELECTOR::open("local_colour_selector", x, y, object->get_colour(),
                                task_func(&OBJECT_COLOUR_CHOICE::chosen), task_func(&OBJECT_COLOUR_CHOICE::chosen),
                                &choice);
}
