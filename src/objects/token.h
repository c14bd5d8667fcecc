// TOKEN: interned texts, compared as integers.  One table for the whole
// program; tokens are never removed, so an index stays valid.
#ifndef VELM_OBJECTS_TOKEN_H
#define VELM_OBJECTS_TOKEN_H

#include <cstdint>

typedef int TOKEN_TYPE;

class TOKEN {
  public:
    struct TOKEN_DESC {
        char *text;  // owned
        TOKEN_TYPE type;
    };

    class TOKEN_LIST {
      public:
        TOKEN_LIST();
        ~TOKEN_LIST();
        TOKEN_LIST(const TOKEN_LIST &) = delete;
        TOKEN_LIST &operator=(const TOKEN_LIST &) = delete;
        int get_len() const { return len; }
        int get_capacity() const { return capacity; }
        TOKEN_DESC *get_token_desc(int indx);
        int get_id(const char *text, TOKEN_TYPE type) const;
        int append(const char *text, TOKEN_TYPE type);
        void extend(int n);
        // Drops every token but the three predefined ones.  Only for
        // tests and the fuzzer, when nothing holds a token any more.
        void reset();

      private:
        int len = 0;
        int capacity = 0;
        TOKEN_DESC **descs = nullptr;
    };

    // The table, made with the predefined tokens on first use.
    static TOKEN_LIST &token_list();

    TOKEN();
    TOKEN(const char *text, TOKEN_TYPE type);
    TOKEN(const TOKEN &) = default;
    TOKEN &operator=(const TOKEN &) = default;

    const char *get_str() const;
    TOKEN_TYPE get_type() const;
    int get_indx() const { return indx; }
    // The token of an interned text, undefined_tok when there is none; adds
    // nothing to the table.
    static TOKEN get_token(const char *text, TOKEN_TYPE type);

    bool operator==(const TOKEN &o) const { return indx == o.indx; }
    bool operator!=(const TOKEN &o) const { return indx != o.indx; }

    // A token of a known index (the predefined ones).
    static constexpr TOKEN from_indx(int i) { return TOKEN(i, 0); }

  private:
    constexpr TOKEN(int i, int) : indx(i) {}
    int32_t indx;
};

constexpr TOKEN invalid_tok = TOKEN::from_indx(0);    // "<<INVALID TOKEN>>"
constexpr TOKEN undefined_tok = TOKEN::from_indx(1);  // "<<UNDEFINED TOKEN>>"
constexpr TOKEN null_tok = TOKEN::from_indx(2);       // "<<NULL>>"

#endif
