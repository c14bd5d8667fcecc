// A growable text buffer with printf-style append.
#ifndef VELM_SETTINGS_XBUFF_H
#define VELM_SETTINGS_XBUFF_H

#include "settings/err_log.h"

// Holds terminated text in a block it owns; get_value is null until space is first allocated, and
// growth invalidates pointers it gave out earlier.
class XBUFF {
  public:
    XBUFF();
    ~XBUFF();
    XBUFF(const XBUFF &) = delete;
    XBUFF &operator=(const XBUFF &) = delete;
    int append(const char *format, ...) VELM_PRINTF(2, 3);
    void extend(int nbytes);
    int get_len() const { return len; }
    int get_size() const { return size; }   // bytes allocated
    char *get_value() const { return data; }

  private:
    int len;
    int size;
    char *data;
};

#endif
