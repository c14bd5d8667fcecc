// The text form of script values: arrays as [item][item]..., structures as
// {name=item}{name=item}..., scalars as their plain text.
//
// Items escape the bracket characters of their own level and the backslash;
// newlines are written as \n.  A nested array or structure text is copied
// unchanged when that is unambiguous (no backslash in it and its brackets of
// the outer level balance); otherwise its backslashes and outer-level
// brackets are escaped once more, so every level reads back as written.
#include <cstring>
#include <string>

#include "script/qel.h"

namespace QEL {

namespace {

// Bounds the recursion between unpack_level and item_value. The outermost text is level 0, so a
// bracketed text at level 200 is still unpacked and one at level 201 is refused.
const int MAX_NESTING = 200;

// Whether a nested text can stand unescaped inside an item of the level
// whose brackets are open/close.
bool nests_plainly(const char *t, char open, char close) {
    int depth = 0;
    for (; *t; ++t) {
        if (*t == '\\')
            return false;
        // A depth below zero is refused even if the counts would match later, because that bracket
        // would close the outer item too early. Inside an array item "{x=[a]}" passes, while
        // "{x=a]}" fails and has to be escaped.
        if (*t == open)
            ++depth;
        else if (*t == close && --depth < 0)
            return false;
    }
    return depth == 0;
}

// Appends the inside of one item; the caller writes the brackets around it. An invalid value adds
// nothing, so in an array it comes out as "[]".
void append_item(std::string &out, const VALUE &v, char open, char close) {
    if (v.type == INVALID_VALUE)
        return;
    if (v.type == ARRAY_VALUE || v.type == STRUCT_VALUE) {
        char *nested = pack(v);
        const char *t = nested ? nested : "";
        if (nests_plainly(t, open, close)) {
            out += t;
        } else {
            // This adds one layer of escaping, which a single unescape takes off again. The array
            // text "[a\]]" placed in another array becomes "\[a\\\]\]".
            for (const char *p = t; *p; ++p) {
                if (*p == '\\' || *p == open || *p == close)
                    out += '\\';
                out += *p;
            }
        }
        // The nested text was made by to_heap with array new, hence delete[].
        delete[] nested;
        return;
    }
    for (const char *p = v.get_str(); *p; ++p) {
        // A real backslash before an n is doubled below, so unescape can tell it from the
        // backslash and n written here for a newline.
        if (*p == '\n') {
            out += "\\n";
            continue;
        }
        if (*p == '\\' || *p == open || *p == close)
            out += '\\';
        out += *p;
    }
}

// The extra byte carries the terminating zero. The caller owns the result and releases it with
// delete[].
char *to_heap(const std::string &s) {
    char *p = new char[s.size() + 1];
    std::memcpy(p, s.c_str(), s.size() + 1);
    return p;
}

// Takes exactly one layer of escaping off the range from b up to, but not including, e. Deeper
// layers stay for the next level to remove. A backslash that ends the range is dropped.
std::string unescape(const char *b, const char *e) {
    std::string out;
    for (const char *p = b; p < e; ++p) {
        if (*p == '\\') {
            if (++p >= e)
                break;
            out += *p == 'n' ? '\n' : *p;
        } else {
            out += *p;
        }
    }
    return out;
}

VALUE unpack_level(const char *text, int depth);

// A nested item's value by its first character.
VALUE item_value(const std::string &t, int depth) {
    // The text has already lost this level's escaping, so a nested text begins with its bare
    // bracket. Other text, including an empty item, becomes a string.
    if (!t.empty() && (t[0] == '[' || t[0] == '{'))
        return unpack_level(t.c_str(), depth + 1);
    return VALUE(STRING(t.c_str(), static_cast<int>(t.size())));
}

// Works in two passes: the first checks the whole text and counts the top-level items, so that the
// array can be made at full size; the second cuts the items out and stores them. *out is assigned
// at the very end, so a refused text leaves it unchanged.
bool array_unpack(const char *text, int depth, ARRAY *out) {
    int d = 0, opens = 0, closes = 0, items = 0;
    for (const char *p = text; *p; ++p) {
        if (*p == '\\') {
            if (!*++p)
                break;
            // An escaped character never counts as a bracket, but at depth 0 it is still data
            // outside the items, just like a plain one.
            if (d == 0) {
                X_REPORT("data found between } and {\n");
                return false;
            }
            continue;
        }
        if (*p == '[') {
            if (d == 0)
                ++items;
            ++d;
            ++opens;
        } else if (*p == ']') {
            ++closes;
            if (--d < 0) {
                X_REPORT("unbalanced ']' detected\n");
                return false;
            }
        } else if (d == 0) {
            X_REPORT("data found between } and {\n");
            return false;
        }
    }
    // A negative depth has already returned, so equal counts mean that each bracket was closed.
    // "[a][[b]]" gives 3 opens, 3 closes and 2 items; "[a" gives 1 and 0 and is refused.
    if (opens != closes) {
        X_REPORT("could not convert string to ARRAY, number of unescaped '[' did not match number of unescaped ']'\n");
        return false;
    }
    int n = items;
    ARRAY a(1, &n);
    int k = 0;
    d = 0;
    const char *start = nullptr;
    for (const char *p = text; *p; ++p) {
        if (*p == '\\') {
            if (!*++p)
                break;
            continue;
        }
        if (*p == '[') {
            // Only a bracket met at depth 0 starts an item. For "[[b]]" start points at the inner
            // '[', and the item ends at the last ']', giving "[b]" for item_value to unpack.
            if (d++ == 0)
                start = p + 1;
        } else if (*p == ']' && --d == 0) {
            std::string item = unescape(start, p);
            VALUE v = item_value(item, depth);
            // k stays below the element count because both passes see the same top-level items. A
            // nested text that fails to unpack stores a default VALUE here and the outer array
            // still succeeds.
            a.body->elements[k++].store(static_cast<VALUE &&>(v));
        }
    }
    *out = static_cast<ARRAY &&>(a);
    return true;
}

// One pass is enough because members are added as they are found. They collect in a local
// structure, so a failure halfway leaves *out as it was.
bool struct_unpack(const char *text, int depth, STRUCTURE *out) {
    STRUCTURE s;
    int d = 0;
    const char *start = nullptr;
    for (const char *p = text; *p; ++p) {
        if (*p == '\\') {
            if (!*++p)
                break;
            continue;
        }
        if (*p == '{') {
            if (d++ == 0)
                start = p + 1;
        } else if (*p == '}' && d > 0 && --d == 0) {
            std::string item = unescape(start, p);
            // The first '=' ends the name, so the value may contain more of them: "a=b=c" gives
            // member a the text "b=c".
            size_t eq = item.find('=');
            if (eq == std::string::npos) {
                X_REPORT("could not find member name delimiter '='\n");
                return false;
            }
            std::string name = item.substr(0, eq);
            VALUE v = item_value(item.substr(eq + 1), depth);
            *s.get_member(name.c_str()) = static_cast<VALUE &&>(v);
        }
    }
    if (d != 0) {
        X_REPORT("could not convert string to STRUCT, unbalanced '{' detected\n");
        return false;
    }
    if (!s.body) {   // no members: an empty structure
        s.body = new XSTRUCTURE;
        s.body->link_cnt = 1;
    }
    *out = static_cast<STRUCTURE &&>(s);
    return true;
}

VALUE unpack_level(const char *text, int depth) {
    if (!text)
        return VALUE();
    // Only bracketed text is refused, since plain text recurses no further.
    if (depth > MAX_NESTING && (text[0] == '[' || text[0] == '{')) {
        X_REPORT("could not convert string, nesting too deep\n");
        return VALUE();
    }
    if (text[0] == '[') {
        ARRAY a;
        if (!array_unpack(text, depth, &a))
            return VALUE();
        return VALUE(a);
    }
    if (text[0] == '{') {
        STRUCTURE s;
        if (!struct_unpack(text, depth, &s))
            return VALUE();
        return VALUE(s);
    }
    return VALUE(STRING(text));
}

}   // namespace

char *ARRAY::pack() const {
    if (!body)
        QEL_FAIL("array not initialised\n");
    // Items are written as one flat row, so only arrays of one dimension can be packed. The body
    // has to be tested first, as dim_cnt is read through it.
    if (body->dim_cnt != 1)
        QEL_FAIL("invalid number of indecies provided (required=%d, provided=1)\n", body->dim_cnt);
    std::string out;
    for (int i = 0; i < body->element_cnt; ++i) {
        out += '[';
        append_item(out, body->elements[i], '[', ']');
        out += ']';
    }
    return to_heap(out);
}

char *STRUCTURE::pack() const {
    std::string out;
    for (int i = 0; i < get_len(); ++i) {
        VARIABLE *m = get_member(i);
        out += '{';
        // Names get the same bracket and backslash escaping as values, because struct_unpack
        // unescapes the whole item before splitting it.
        for (const char *p = m->name ? m->name : ""; *p; ++p) {
            if (*p == '\\' || *p == '{' || *p == '}')
                out += '\\';
            out += *p;
        }
        out += '=';
        append_item(out, m->value, '{', '}');
        out += '}';
    }
    return to_heap(out);
}

ARRAY ARRAY::unpack(const char *text, bool *ok) {
    ARRAY a;
    // A null text counts as a failure without being read. On failure the default array is
    // returned, so a caller that must know the difference passes ok, which may be null.
    bool r = text && array_unpack(text, 0, &a);
    if (ok)
        *ok = r;
    return a;
}

STRUCTURE STRUCTURE::unpack(const char *text, bool *ok) {
    STRUCTURE s;
    bool r = text && struct_unpack(text, 0, &s);
    if (ok)
        *ok = r;
    return s;
}

// Returns null for an invalid value, otherwise a heap text that the caller owns.
char *pack(const VALUE &v) {
    switch (v.type) {
    case INVALID_VALUE:
        return nullptr;
    case STRUCT_VALUE:
        return v.stval.pack();
    case ARRAY_VALUE:
        return v.aval.pack();
    default:
        return QEL::strdup(v.get_str());
    }
}

VALUE unpack(const char *text) { return unpack_level(text, 0); }

}   // namespace QEL
