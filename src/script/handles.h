// Script handles: 32-bit ids by which scripts, forms and script libraries
// name program objects (graphic objects, forms, controls).  Ids come from a
// registry, start at 0x10000 and are never reused, so an id that outlived
// its object is recognised as stale instead of being dereferenced.
#ifndef VELM_SCRIPT_HANDLES_H
#define VELM_SCRIPT_HANDLES_H

#include <cstdint>

namespace QEL {

enum HANDLE_KIND { HANDLE_ANY = 0, HANDLE_OBJECT = 1, HANDLE_FORM = 2, HANDLE_CONTROL = 3 };

constexpr uint32_t FIRST_HANDLE = 0x10000;

// The id of an object, registering it under the kind on first call (the
// same object keeps its id).  0 for no object, or when the ids ran out.
uint32_t register_handle(void *object, int kind);
// The object of an id of that kind (HANDLE_ANY: any kind); an unknown,
// stale or mistyped id is reported ("invalid handle 0x%x\n") and gives none.
void *lookup_handle(uint32_t id, int kind);
// The same without the report (for tests of validity).
void *find_handle_object(uint32_t id, int kind);
// The id of a registered object, 0 when it has none.
uint32_t find_handle(const void *object);
// Forgets an object (call before deleting it); later look-ups of its id fail.
void forget_handle(const void *object);
void forget_handle_id(uint32_t id);
// Number of live handles, of all kinds or of one.
int handle_count();
int handle_count(int kind);

}   // namespace QEL

#endif
