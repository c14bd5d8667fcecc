// GLUE_POINT_ID: the program-wide identity of a glue object, its registry
// and the translation of ids read from a document or cloned.
#ifndef VELM_OBJECTS_GLUE_POINT_ID_H
#define VELM_OBJECTS_GLUE_POINT_ID_H

#include <cstdint>

#include "objects/object_pool.h"

class GLUE_OBJECT;
class READ_OBJECT_LIST;
class WRITE_OBJECT_LIST;

class GLUE_POINT_ID {
  public:
    // A record's id is read as a new one, two for every line.
    VELM_POOLED_ALLOCATION
    enum { max_id = 16383, table_size = 16384 };

    GLUE_POINT_ID() = default;
    // An id as stored (in a file, by a shape); only 1 to 16383 can name a
    // glue object.
    explicit GLUE_POINT_ID(int v) : id(v) {}
    // A fresh id registered for g.
    explicit GLUE_POINT_ID(GLUE_OBJECT *g);

    // With an object: allocates and registers (when no id is left, says so
    // and the id stays 0); with null: releases.
    void set_glue_point(GLUE_OBJECT *g);
    int valid() const;
    int match(GLUE_OBJECT *g) const;
    GLUE_OBJECT *get_glue_point() const;
    int as_int() const { return id; }
    bool operator==(const GLUE_POINT_ID &o) const { return id == o.id; }
    bool operator!=(const GLUE_POINT_ID &o) const { return id != o.id; }

    // The "glue_point_id" record and its post-loader (a new GLUE_POINT_ID).
    void save(WRITE_OBJECT_LIST *w);
    static void *load(READ_OBJECT_LIST *r);

    // Translation: translation[old] = new for every glue object read or
    // cloned; an id outside 1 to 16383 records nothing and translates to 0,
    // and so does an id that two glue objects of one document carry.
    static void reset_xlat();
    void set_xlat(GLUE_POINT_ID new_id);
    void xlat_id();

    // A copy of objects brackets itself with these: the outermost copy
    // starts from an empty translation, nested ones share it.  A document
    // read brackets itself with begin_read and end_read: it starts from an
    // empty translation too, and copies made during it keep its entries.
    static void begin_copy();
    static void end_copy();
    static void begin_read();
    static void end_read();

    // How many ids are still free (a reader refuses a document that would
    // need more).
    static int ids_left();
    // Releases every id and empties the translation (tests and the fuzzer).
    static void reset_registry();

  private:
    void check_registered(GLUE_OBJECT *g) const;
    int32_t id = 0;
    static GLUE_OBJECT *registry[table_size];
    static int32_t xlat[table_size];
    static int next_candidate;
    static int allocation_count;
    static int copy_depth;
    static int read_depth;
};

// What the ids need of glue objects, installed by them; null entries skip
// the consistency check (id_of) or note the missing glue code in the error
// log.
struct GLUE_OBJECT_SERVICES {
    GLUE_POINT_ID (*id_of)(GLUE_OBJECT *) = nullptr;
};
extern GLUE_OBJECT_SERVICES glue_object_services;

#endif
