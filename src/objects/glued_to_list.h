// GLUED_TO_LIST: the ids of the glue points an edit object's ends are
// glued to.
#ifndef VELM_OBJECTS_GLUED_TO_LIST_H
#define VELM_OBJECTS_GLUED_TO_LIST_H

#include "objects/glue_point_id.h"

class GLUED_TO_LIST {
  public:
    GLUED_TO_LIST() = default;
    ~GLUED_TO_LIST();
    GLUED_TO_LIST(const GLUED_TO_LIST &) = delete;
    GLUED_TO_LIST &operator=(const GLUED_TO_LIST &) = delete;
    int get_len() const { return len; }
    GLUE_POINT_ID get(int i) const;
    void append(GLUE_POINT_ID id);
    // The index of id, -1 when absent.
    int find(GLUE_POINT_ID id) const;
    void reset_len() { len = 0; }

  private:
    int len = 0;
    int capacity = 0;
    GLUE_POINT_ID *ids = nullptr;
};

#endif
