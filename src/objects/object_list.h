// The owning, growable list of graphic objects.
#ifndef VELM_OBJECTS_OBJECT_LIST_H
#define VELM_OBJECTS_OBJECT_LIST_H

#include <cstdint>

#include "objects/object_core.h"

// Owns graphic objects through an array of pointers that grows on demand. Objects handed to set,
// append or insert_item are deleted with the list unless extract takes them out first. Copying is
// disabled, since two lists would then delete the same objects; the cloning constructors serve
// instead.
class OBJECT_LIST {
  public:
    VELM_POOLED_ALLOCATION
    OBJECT_LIST();
    explicit OBJECT_LIST(OBJECT_LIST *source);       // clones every object
    OBJECT_LIST(DDEV *frame, OBJECT_LIST *source);   // clones, moved into frame
    OBJECT_LIST(const OBJECT_LIST &) = delete;
    OBJECT_LIST &operator=(const OBJECT_LIST &) = delete;
    virtual ~OBJECT_LIST();

    void extend(int n);
    int growth() const;
    int get_len() const { return len; }
    int get_capacity() const { return capacity; }
    GRAPHIC_OBJECT_CORE *get(int i) const;
    void set(int i, GRAPHIC_OBJECT_CORE *object);
    void swap(int i, int j);
    void delete_item(int i);
    GRAPHIC_OBJECT_CORE *extract(int i);
    void append(GRAPHIC_OBJECT_CORE *object);
    void insert_item(GRAPHIC_OBJECT_CORE *object, int i);
    int squeeze();
    void reset_len();
    void set_ddev(DDEV *frame);

  private:
    void copy_from(DDEV *frame, OBJECT_LIST *source);
    void check_index(int i) const;

    // Slots from len up to capacity are allocated but not in use; index checks go by len.
    int32_t len = 0;
    int32_t capacity = 0;
    GRAPHIC_OBJECT_CORE **slots = nullptr;
};

#endif
