// FUZZY_COMPARE: whether a file name fits a template of wildcard words
// combined with ",", "&", "|", "!", "#" and parentheses.
//
// The template is read once into a token list; compare() then walks the
// list for each name and returns a mask with one bit per comma-separated
// test (and the extend mask above them when the last test matched).
#ifndef VELM_TOOLKIT_FUZZY_COMPARE_H
#define VELM_TOOLKIT_FUZZY_COMPARE_H

#include <cstdint>
#include <string>
#include <vector>

// A new array holding the text with A to Z turned to a to z (other bytes
// unchanged); the caller frees it with delete[].
char *convert_string_to_lower_case(const char *s);

class FUZZY_COMPARE {
  public:
    enum { TOKEN_WORD = 1, TOKEN_OPERATOR = 2 };
    static const int MAX_TOKENS = 32;
    static const int MAX_STRINGS = 200;
    static const int WORD_BUFFER_SIZE = 1024;
    // A word takes part in matching with at most this many characters.
    static const int WORD_MATCH_LEN = 64;

    struct TOKEN {
        int type;
        int value;
    };

    // The tokenizer of the template and its table of distinct token texts.
    class TOKEN_TBL {
      public:
        explicit TOKEN_TBL(const char *text);
        ~TOKEN_TBL();
        TOKEN_TBL(const TOKEN_TBL &) = delete;
        TOKEN_TBL &operator=(const TOKEN_TBL &) = delete;

        TOKEN get_next_token();
        // The token of a text, entering the text when it is new.
        TOKEN enter(const char *text, int type);
        const char *get_str(int index) const { return strings[index]; }
        int get_str_cnt() const { return str_cnt; }
        TOKEN get_end_token() const { return end_token; }
        // Lists the strings on standard output, one "%3d: '%s'" line each.
        void list() const;

      private:
        // Reads a plain word starting at the cursor into the word buffer.
        void read_plain_word();
        void put(char c);

        const char *cursor;
        char word[WORD_BUFFER_SIZE];
        int word_len;
        char *strings[MAX_STRINGS];
        int str_cnt;
        TOKEN end_token;
    };

    // The parsed template.
    class TMPL_DESC {
      public:
        TMPL_DESC(FUZZY_COMPARE *fuzzy_compare, int disp_cond_flag);
        int get_test_cnt() const { return test_cnt; }
        uint32_t get_extend_test_mask() const { return extend_test_mask; }
        void set_extend_test_mask(uint32_t m) { extend_test_mask = m; }
        int get_size() const { return size; }
        const TOKEN &get_token(int i) const { return token_list[i]; }
        uint32_t proc_start(const unsigned char *name, size_t len, const unsigned char *lower_name);

      private:
        // Parsing: each returns false after reporting a syntax error.
        bool pre_proc_tok(TOKEN &tok);
        bool pre_proc_next(int level);
        bool pre_proc_nest(int level);
        void syntax_error(bool nest, int level, const TOKEN &tok);

        // Evaluation of one primary at the position.
        uint32_t proc_next();
        uint32_t proc_nest();
        uint32_t proc_quote(int value);

        FUZZY_COMPARE *owner;
        [[maybe_unused]] int disp_cond_flag;
        int case_flag;
        uint32_t test_bit;
        int position;
        int size;
        int test_cnt;
        uint32_t extend_test_mask;
        TOKEN token_list[MAX_TOKENS];
        bool failed;
        // The name being evaluated, as given and in lower case.
        const unsigned char *name;
        size_t name_len;
        const unsigned char *lower_name;
    };

    FUZZY_COMPARE(const char *tmpl, int flag);
    ~FUZZY_COMPARE();
    FUZZY_COMPARE(const FUZZY_COMPARE &) = delete;
    FUZZY_COMPARE &operator=(const FUZZY_COMPARE &) = delete;

    // The match mask of a name, 0 when no test matches.
    int compare(const char *name);

    const TMPL_DESC &get_tmpl_desc() const { return *desc; }

  private:
    friend class TMPL_DESC;

    // A word compiled for matching: a sequence of elements.
    struct ELEMENT {
        enum { STAR, ANY, SET, LITERAL, NEVER } kind;
        unsigned char c;
        int set;  // index into sets
    };
    struct WORD_PATTERN {
        std::vector<ELEMENT> elems;
        bool compiled = false;
    };
    struct CHAR_SET {
        uint64_t bits[4];
        bool has(unsigned char c) const { return bits[c >> 6] >> (c & 63) & 1; }
        void add(unsigned char c) { bits[c >> 6] |= uint64_t(1) << (c & 63); }
    };

    const WORD_PATTERN &pattern_of(int value);
    void compile(const char *word, WORD_PATTERN &p);
    bool x_compare(const unsigned char *name, size_t len, const WORD_PATTERN &p) const;

    char *tmpl_str;
    TOKEN_TBL *tbl;
    TOKEN tok_open, tok_close, tok_brace_open, tok_brace_close, tok_and, tok_or, tok_not, tok_case, tok_comma, tok_end;
    TMPL_DESC *desc;
    std::vector<WORD_PATTERN> patterns;  // by string index
    std::vector<CHAR_SET> sets;
    std::string lower;  // the lower-case copy of the name of the turn
};

int operator==(const FUZZY_COMPARE::TOKEN &tok1, const FUZZY_COMPARE::TOKEN &tok2);
int operator!=(const FUZZY_COMPARE::TOKEN &tok1, const FUZZY_COMPARE::TOKEN &tok2);

#endif
