// The owning, growable list of graphic objects.
#include "objects/object_list.h"

#include <new>

#include "objects/glue_point_id.h"
#include "settings/err_log.h"

// Keeps an array of pointers to graphic objects and deletes those still held when the list is
// destroyed. Slots below len may be null: extract leaves such a hole, and squeeze closes them.
// append and insert_item call extend when len reaches capacity. swap and insert_item also give the
// objects they move an id equal to their new index.
OBJECT_LIST::OBJECT_LIST() {}

OBJECT_LIST::OBJECT_LIST(OBJECT_LIST *source) { copy_from(nullptr, source); }

OBJECT_LIST::OBJECT_LIST(DDEV *frame, OBJECT_LIST *source) { copy_from(frame, source); }

void OBJECT_LIST::copy_from(DDEV *frame, OBJECT_LIST *source) {
    if (!source || source->capacity == 0) return;
    // The glued ends of the copies must find the copies' glue points, not
    // those of an earlier copy: the outermost copy translates afresh.
    GLUE_POINT_ID::begin_copy();
    // The copy takes the source's whole capacity, not just its len. Null slots stay null, so each
    // clone keeps its original's index.
    extend(source->capacity);
    for (int i = 0; i < source->len; i++) {
        GRAPHIC_OBJECT_CORE *o = source->slots[i];
        GRAPHIC_OBJECT_CORE *c = o ? o->clone_object() : nullptr;
        if (c && frame) c->set_ddev(frame);
        slots[i] = c;
        len = i + 1;
    }
    // Only when every clone is made do their glue points get fresh ids.
    for (int i = 0; i < len; i++)
        if (slots[i]) slots[i]->xlat_cloned_glue_point();
    GLUE_POINT_ID::end_copy();
}

OBJECT_LIST::~OBJECT_LIST() {
    for (int i = 0; i < len; i++) delete slots[i];
    delete[] slots;
}

void OBJECT_LIST::extend(int n) {
    // n is added to the present capacity; it is not a new total. A sum outside 1 to 2^28 - 1 is as
    // fatal as a failed allocation.
    long ncap = (long)capacity + n;
    GRAPHIC_OBJECT_CORE **s = ncap > 0 && ncap < (1L << 28) ? new (std::nothrow) GRAPHIC_OBJECT_CORE *[ncap]() : nullptr;
    if (!s) X_FATAL("could not allocate %d GRAPHIC_OBJECT_CORE pointers\n", (int)ncap);
    for (int i = 0; i < len; i++) s[i] = slots[i];
    delete[] slots;
    slots = s;
    capacity = (int32_t)ncap;
}

void OBJECT_LIST::check_index(int i) const {
    if (i < 0 || i >= len) X_FATAL("invalid index\n");
}

GRAPHIC_OBJECT_CORE *OBJECT_LIST::get(int i) const {
    check_index(i);
    return slots[i];
}

void OBJECT_LIST::set(int i, GRAPHIC_OBJECT_CORE *object) {
    check_index(i);
    // Putting back the object already in the slot must not delete it.
    if (slots[i] != object) delete slots[i];
    slots[i] = object;
}

void OBJECT_LIST::swap(int i, int j) {
    if (i < 0 || i >= len) X_FATAL("invalid indx1\n");
    if (j < 0 || j >= len) X_FATAL("invalid indx2\n");
    GRAPHIC_OBJECT_CORE *t = slots[i];
    slots[i] = slots[j];
    slots[j] = t;
    if (slots[i]) {
        slots[i]->reset_id();
        slots[i]->set_id(i);
    }
    if (slots[j] && i != j) {
        slots[j]->reset_id();
        slots[j]->set_id(j);
    }
}

void OBJECT_LIST::delete_item(int i) {
    check_index(i);
    delete slots[i];
    for (int k = i; k < len - 1; k++) slots[k] = slots[k + 1];
    slots[--len] = nullptr;
}

GRAPHIC_OBJECT_CORE *OBJECT_LIST::extract(int i) {
    check_index(i);
    GRAPHIC_OBJECT_CORE *o = slots[i];
    // The caller now owns the object. len is unchanged, so later objects keep their indexes until
    // squeeze.
    slots[i] = nullptr;
    return o;
}

// A full list grows by half again (at least 16 slots), so that appending
// n objects costs n moves, not n^2 / 32.
int OBJECT_LIST::growth() const { return capacity < 32 ? 16 : (capacity / 2 > (1 << 26) ? (1 << 26) : capacity / 2); }

void OBJECT_LIST::append(GRAPHIC_OBJECT_CORE *object) {
    // From an empty list the capacity runs 16, 32, 48, 72, 108.
    if (len == capacity) extend(growth());
    slots[len++] = object;
}

void OBJECT_LIST::insert_item(GRAPHIC_OBJECT_CORE *object, int i) {
    if (i < 0 || i > len) X_FATAL("invalid index\n");
    if (len == capacity) extend(growth());
    // Works from the top down so that no pointer is overwritten before it is moved. With len 3 and
    // i = 1, slot 2 goes to 3, then slot 1 to 2.
    for (int k = len; k > i; k--) {
        slots[k] = slots[k - 1];
        if (slots[k]) {
            slots[k]->reset_id();
            slots[k]->set_id(k);
        }
    }
    len++;
    slots[i] = object;
    if (object) {
        object->reset_id();
        object->set_id(i);
    }
}

int OBJECT_LIST::squeeze() {
    // Objects slide down in order: A, null, B, null becomes A, B and 2 is returned.
    int out = 0;
    for (int i = 0; i < len; i++)
        if (slots[i]) slots[out++] = slots[i];
    int removed = len - out;
    for (int i = out; i < len; i++) slots[i] = nullptr;
    len = out;
    return removed;
}

void OBJECT_LIST::reset_len() {
    for (int i = 0; i < len; i++) {
        delete slots[i];
        slots[i] = nullptr;
    }
    len = 0;
}

void OBJECT_LIST::set_ddev(DDEV *frame) {
    for (int i = 0; i < len; i++)
        if (slots[i]) slots[i]->set_ddev(frame);
}
