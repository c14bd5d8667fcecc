// The glue point id registry and the id translation.
#include "objects/glue_point_id.h"

#include <cstring>

#include "objects/read_object_list.h"
#include "objects/write_object_list.h"
#include "settings/err_log.h"

GLUE_OBJECT_SERVICES glue_object_services;
GLUE_OBJECT *GLUE_POINT_ID::registry[GLUE_POINT_ID::table_size];
int32_t GLUE_POINT_ID::xlat[GLUE_POINT_ID::table_size];
int GLUE_POINT_ID::next_candidate = 1;
int GLUE_POINT_ID::allocation_count = 1;
int GLUE_POINT_ID::copy_depth = 0;
int GLUE_POINT_ID::read_depth = 0;

static bool in_range(int id) { return id >= 1 && id <= GLUE_POINT_ID::max_id; }

GLUE_POINT_ID::GLUE_POINT_ID(GLUE_OBJECT *g) { set_glue_point(g); }

void GLUE_POINT_ID::set_glue_point(GLUE_OBJECT *g) {
    if (g) {
        // With every id taken (a document's glue points and their copies
        // can fill the table) the glue object goes without one: it is glued
        // to nothing, and the program goes on.
        if (allocation_count > max_id) {
            X_REPORT("could not allocate GLUE_POINT_ID\n");
            id = 0;
            return;
        }
        for (;;) {
            if (next_candidate > max_id) next_candidate = 1;
            if (!registry[next_candidate]) break;
            next_candidate++;
        }
        allocation_count++;
        id = next_candidate;
        registry[id] = g;
        next_candidate++;
        return;
    }
    if (!in_range(id) || !registry[id]) X_FATAL("invalid glue_point_id\n");
    registry[id] = nullptr;
    allocation_count--;
    id = 0;
}

void GLUE_POINT_ID::check_registered(GLUE_OBJECT *g) const {
    if (g && glue_object_services.id_of && glue_object_services.id_of(g).id != id)
        X_FATAL("problem with glue point\n");
}

int GLUE_POINT_ID::valid() const {
    if (!in_range(id) || !registry[id]) return 0;
    check_registered(registry[id]);
    return 1;
}

int GLUE_POINT_ID::match(GLUE_OBJECT *g) const { return valid() && registry[id] == g; }

GLUE_OBJECT *GLUE_POINT_ID::get_glue_point() const { return valid() ? registry[id] : nullptr; }

void GLUE_POINT_ID::save(WRITE_OBJECT_LIST *w) {
    w->write_func_start("glue_point_id");
    w->write(id);
    w->write_func_end(1);
}

void *GLUE_POINT_ID::load(READ_OBJECT_LIST *r) {
    long v = r->pop_param_long();
    if (r->param_error()) return nullptr;
    // Any stored value is kept as it is; one outside the ids names nothing.
    return new GLUE_POINT_ID((int)(int32_t)v);
}

void GLUE_POINT_ID::reset_xlat() { memset(xlat, 0, sizeof xlat); }

// A document naming one id for two glue objects cannot say which of them
// its glued ends mean: such an id translates to 0 from then on.
static const int32_t ambiguous = -1;

void GLUE_POINT_ID::set_xlat(GLUE_POINT_ID new_id) {
    if (!in_range(id)) return;
    if (read_depth > 0 && copy_depth == 0 && xlat[id] != 0) {
        xlat[id] = ambiguous;
        return;
    }
    xlat[id] = new_id.id;
}

void GLUE_POINT_ID::xlat_id() {
    int32_t t = in_range(id) ? xlat[id] : 0;
    id = t == ambiguous ? 0 : t;
}

void GLUE_POINT_ID::begin_copy() {
    if (copy_depth++ == 0 && read_depth == 0) reset_xlat();
}

void GLUE_POINT_ID::end_copy() {
    if (copy_depth > 0) copy_depth--;
}

void GLUE_POINT_ID::begin_read() {
    // Every document starts from an empty translation, whoever reads it:
    // an entry left by an earlier read or copy would glue its ends to
    // strangers.
    if (read_depth++ == 0 && copy_depth == 0) reset_xlat();
}

void GLUE_POINT_ID::end_read() {
    if (read_depth > 0) read_depth--;
}

int GLUE_POINT_ID::ids_left() { return max_id - (allocation_count - 1); }

void GLUE_POINT_ID::reset_registry() {
    memset(registry, 0, sizeof registry);
    reset_xlat();
    next_candidate = 1;
    allocation_count = 1;
}
