// The registry of script handles.
#include "script/handles.h"

#include <unordered_map>

#include "settings/err_log.h"

namespace QEL {

namespace {

struct ENTRY {
    void *object;
    int kind;
};

// The two maps mirror each other: each id in by_id has its object in by_object and the reverse.
// Registering and forgetting must change both, and live with them.
struct REGISTRY {
    uint32_t next = FIRST_HANDLE;
    std::unordered_map<uint32_t, ENTRY> by_id;
    std::unordered_map<const void *, uint32_t> by_object;
    int live[HANDLE_CONTROL + 1] = {};   // by kind
};

// A kind outside the enum is still registered, but has no slot here; it shows up only in the total
// of handle_count().
void count(REGISTRY &r, int kind, int step) {
    if (kind >= 0 && kind <= HANDLE_CONTROL)
        r.live[kind] += step;
}

REGISTRY &registry() {
    static REGISTRY *r = new REGISTRY;   // lives for the whole run
    return *r;
}

}   // namespace

uint32_t register_handle(void *object, int kind) {
    if (!object)
        return 0;
    REGISTRY &r = registry();
    auto it = r.by_object.find(object);
    // The first registration wins: a different kind passed later is ignored.
    if (it != r.by_object.end())
        return it->second;
    // next stays 0 after the wrap, so each later new object is refused too and no old id is handed
    // out twice.
    if (r.next == 0) {   // wrapped after 2^32 - 0x10000 objects
        X_REPORT("no more script handles available\n");
        return 0;
    }
    uint32_t id = r.next++;
    r.by_id[id] = ENTRY{object, kind};
    r.by_object[object] = id;
    count(r, kind, 1);
    return id;
}

void *find_handle_object(uint32_t id, int kind) {
    REGISTRY &r = registry();
    auto it = r.by_id.find(id);
    if (it == r.by_id.end())
        return nullptr;
    if (kind != HANDLE_ANY && it->second.kind != kind)
        return nullptr;
    return it->second.object;
}

void *lookup_handle(uint32_t id, int kind) {
    void *p = find_handle_object(id, kind);
    if (!p)
        X_REPORT("invalid handle 0x%x\n", id);
    return p;
}

uint32_t find_handle(const void *object) {
    REGISTRY &r = registry();
    auto it = r.by_object.find(object);
    return it == r.by_object.end() ? 0 : it->second;
}

// Without this call a new object allocated at the same address would be found in by_object and
// inherit the old id.
void forget_handle(const void *object) {
    REGISTRY &r = registry();
    auto it = r.by_object.find(object);
    if (it == r.by_object.end())
        return;
    auto entry = r.by_id.find(it->second);
    if (entry != r.by_id.end()) {
        count(r, entry->second.kind, -1);
        r.by_id.erase(entry);
    }
    r.by_object.erase(it);
}

void forget_handle_id(uint32_t id) {
    REGISTRY &r = registry();
    auto it = r.by_id.find(id);
    if (it == r.by_id.end())
        return;
    count(r, it->second.kind, -1);
    // Must come before the erase from by_id, since the object pointer is read from that entry.
    r.by_object.erase(it->second.object);
    r.by_id.erase(it);
}

int handle_count() { return static_cast<int>(registry().by_id.size()); }

// HANDLE_ANY is no wildcard here: it counts entries registered with kind 0.
int handle_count(int kind) {
    REGISTRY &r = registry();
    return kind >= 0 && kind <= HANDLE_CONTROL ? r.live[kind] : 0;
}

}   // namespace QEL
