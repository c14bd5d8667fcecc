// The glued-to ids of an edit object.
#include "objects/glued_to_list.h"

#include "settings/err_log.h"

// Keeps an owned, growing array of glue point ids, read by checked index and searched from the
// front.
GLUED_TO_LIST::~GLUED_TO_LIST() { delete[] ids; }

GLUE_POINT_ID GLUED_TO_LIST::get(int i) const {
    if (i < 0 || i >= len) X_FATAL("invalid index\n");
    return ids[i];
}

void GLUED_TO_LIST::append(GLUE_POINT_ID id) {
    // Room grows by 16 ids at a time: the 17th append copies 16 ids into an array of 32.
    if (len >= capacity) {
        GLUE_POINT_ID *a = new GLUE_POINT_ID[capacity + 16];
        for (int i = 0; i < len; i++) a[i] = ids[i];
        delete[] ids;
        ids = a;
        capacity += 16;
    }
    ids[len++] = id;
}

int GLUED_TO_LIST::find(GLUE_POINT_ID id) const {
    for (int i = 0; i < len; i++)
        if (ids[i] == id) return i;
    return -1;
}
