// The language built-ins: output, conversions, arrays and structures,
// script files, running code, the environment and the command line.
#include "script/builtins.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>

#include "script/format.h"
#include "script/statement.h"
#include "settings/xbuff.h"

namespace QEL {

// Implements the script language's built-ins as EVAL methods that pop their operands from the
// evaluation stack, push a result where there is one, and return 0 on failure.
// register_language_builtins ties them to script names and operand counts, or to operator tokens
// that exist already. A built-in registered with -1 operands finds an argument count on top of the
// stack, then its first argument, then the later ones below; pop_count checks that count and
// drop_left clears the unread arguments after a failure. Open script files are kept in file_arr,
// shared by open, close, read and write.
TOKEN tok_int, tok_float, tok_is_valid, tok_invalidate, tok_printf, tok_cprintf, tok_open, tok_close, tok_read,
    tok_write, tok_exec_str, tok_obey, tok_array, tok_extend_array, tok_struct, tok_array_length, tok_dim_cnt,
    tok_lookup, tok_export, tok_unpack;

// Entry i belongs to file number i + 1, and a null fp marks it as free. The name is kept for error
// messages and is owned by the entry.
SCRIPT_FILE file_arr[FILE_SLOTS];

// Resets both fields of an entry after releasing them, so a second call finds nothing to close and
// do_open can use the slots again.
void close_script_files() {
    for (SCRIPT_FILE &f : file_arr) {
        if (f.fp)
            std::fclose(f.fp);
        delete[] f.name;
        f.name = nullptr;
        f.fp = nullptr;
    }
}

namespace {

// Appends the printf form of a value (integer "%d", float "%g", string as
// it is); false for any other kind of value.
bool append_plain(std::string &out, const VALUE &v) {
    // Large enough for the longest "%d" or "%g" text. Strings bypass it and are appended by their
    // stored length, so they have no size limit here.
    char buf[64];
    switch (v.type) {
    case INT_VALUE:
        std::snprintf(buf, sizeof buf, "%d", v.ival);
        out += buf;
        return true;
    case FLOAT_VALUE:
        std::snprintf(buf, sizeof buf, "%g", v.fval);
        out += buf;
        return true;
    case STRING_VALUE:
        out.append(v.sval.get_str(), v.sval.get_len());
        return true;
    default:
        return false;
    }
}

// The entry of a file number, or none when it names no open file.
SCRIPT_FILE *open_entry(const TOKEN &t) {
    if (t.is_error() || t.value.type != INT_VALUE)
        return nullptr;
    int n = t.value.ival;
    // File numbers run from 1 to FILE_SLOTS, so 0 is refused. The range is tested before the table
    // is read, because the number comes straight from the script.
    if (n < 1 || n > FILE_SLOTS || !file_arr[n - 1].fp)
        return nullptr;
    return &file_arr[n - 1];
}

// Pops the argument count of a built-in of any number of operands.
bool pop_count(EVAL &e, int *n) {
    TOKEN c = e.pop_value();
    if (c.is_error())
        return false;
    *n = c.get_int();
    // The count itself is off the stack by now, so stack_level() covers just the arguments and
    // what lies beneath them. Refusing a larger count here lets the callers pop n times without
    // running below the bottom of the stack.
    if (*n < 0 || *n > e.stack_level()) {
        QEL_REPORT("evaluation stack underflow\n");
        return false;
    }
    return true;
}

// Drops what is left of a failed built-in's arguments.
void drop_left(EVAL &e, int n) {
    // With n outside the stack's range nothing is cut, so callers can pass the remainder they
    // compute even when it is 0.
    if (n > 0 && n <= e.stack_level())
        e.cut_to(e.stack_level() - n);
}

// Declared ahead because the two save functions call each other: a structure's members form a
// table of their own, listed one level deeper.
void save_table(const SYMBOL_TABLE &table, int depth);

// One variable of a save listing; the name of an array element is its
// index list.
void save_variable(const char *name, const VALUE &v, int depth) {
    std::string in(static_cast<size_t>(depth), '\t');
    const char *ind = in.c_str();
    // An invalid value leaves no line in the listing, while a kind without a case here is listed
    // by its quoted name alone. Structures and arrays open with "{name" and close with "}" at the
    // same indent, and their contents are indented by one more tab.
    switch (v.type) {
    case INVALID_VALUE:
        break;
    case INT_VALUE:
        report("%s%s = %d\n", ind, name, v.ival);
        break;
    case FLOAT_VALUE:
        report("%s%s = %g\n", ind, name, v.fval);
        break;
    case STRING_VALUE:
        report("%s%s = \"%s\"\n", ind, name, v.sval.get_str());
        break;
    case STRUCT_VALUE:
        report("%s{%s\n", ind, name);
        if (v.stval.body)
            save_table(v.stval.body->members, depth + 1);
        report("%s}\n", ind);
        break;
    case ARRAY_VALUE: {
        report("%s{%s\n", ind, name);
        const XARRAY *b = v.aval.body;
        if (b) {
            // Eight indices are enough for the arrays do_array makes, as it refuses more than 8
            // dimensions.
            int idx[8] = {0};
            for (int e = 0; e < b->element_cnt; ++e) {
                // Turns the flat element number back into indices, the last one varying fastest.
                // With dimensions 2 and 3, element 4 gives 4 % 3 = 1 for the last index and
                // carries 4 / 3 = 1 to the first, so its label is "[1,1]". The tests for a zero
                // dimension avoid a division by zero.
                int rem = e;
                for (int d = b->dim_cnt - 1; d >= 0; --d) {
                    idx[d] = b->dims[d] ? rem % b->dims[d] : 0;
                    rem = b->dims[d] ? rem / b->dims[d] : 0;
                }
                std::string label = "[";
                for (int d = 0; d < b->dim_cnt; ++d) {
                    if (d)
                        label += ",";
                    label += std::to_string(idx[d]);
                }
                label += "]";
                save_variable(label.c_str(), b->elements[e], depth + 1);
            }
        }
        report("%s}\n", ind);
        break;
    }
    default:
        report("%s'%s'\n", ind, name);
    }
}

void save_table(const SYMBOL_TABLE &table, int depth) {
    for (int i = 0; i < table.get_len(); ++i) {
        SYMBOL *s = table.get(i);
        // The kind is tested before the cast, since the table also holds symbols that are not
        // VARIABLE objects, and those are left out of the listing.
        if (s->kind == VARIABLE_SYMBOL)
            save_variable(s->get_name(), static_cast<VARIABLE *>(s)->value, depth);
    }
}

}   // namespace

void save_symbol_table() { save_table(symbol_table, 0); }

// ---------------------------------------------------------------- output

int EVAL::do_print() {
    // The operand is taken off only to be shown: it goes back on the stack at the end, so print
    // yields the value it printed. An invalid value fails instead and leaves nothing.
    TOKEN t = pop_value();
    if (t.is_error())
        return 0;
    const VALUE &v = t.value;
    switch (v.type) {
    case INT_VALUE:
        report("%d\n", v.ival);
        break;
    case FLOAT_VALUE:
        report("%g\n", v.fval);
        break;
    case STRING_VALUE:
        report("\"%s\"\n", v.sval.get_str());
        break;
    case ARRAY_VALUE:
        v.aval.print_array();
        break;
    case STRUCT_VALUE:
        for (int i = 0; i < v.stval.get_len(); ++i) {
            VARIABLE *m = v.stval.get_member(i);
            report("%s=%s\n", m->get_name(), m->value.get_str());
        }
        break;
    default:
        QEL_REPORT("invalid VALUE type\n");
        return 0;
    }
    // The token is moved from here, so v, which refers into it, must not be used after this line.
    return push_value(static_cast<TOKEN &&>(t));
}

// Collects the whole line before reporting it, and pushes no result. The first argument is on top,
// so popping gives the printing order.
int EVAL::do_printf() {
    int n;
    if (!pop_count(*this, &n))
        return 0;
    std::string out;
    for (int i = 0; i < n; ++i) {
        TOKEN a = pop_value();
        // The text gathered before the bad argument is still shown, without a newline. The bad one
        // has been popped already, so with n = 3 and a failure at i = 1 there is 3 - 1 - 1 = 1
        // argument left to drop.
        if (a.is_error() || !append_plain(out, a.value)) {
            report("%s", out.c_str());
            if (!a.is_error())
                QEL_REPORT("invalid VALUE type\n");
            drop_left(*this, n - i - 1);
            return 0;
        }
    }
    out += '\n';
    report("%s", out.c_str());
    return 1;
}

// Gives the same output as do_printf, but for a caller that hands over the arguments as an array.
// There is no stack to tidy on failure, and the outcome is told by the returned token instead of 0
// or 1.
TOKEN extern_func_printf(int count, TOKEN *args) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        if (args[i].is_error()) {
            report("%s", out.c_str());
            return tok_error;
        }
        if (!append_plain(out, args[i].get_xvalue())) {
            report("%s", out.c_str());
            QEL_REPORT("invalid VALUE type\n");
            return tok_error;
        }
    }
    out += '\n';
    report("%s", out.c_str());
    return tok_void;
}

// The operand is the name of a variable as a string, not the variable's value; the value is looked
// up in symbol_table by that name.
int EVAL::do_show() {
    TOKEN t = pop_value();
    if (t.is_error())
        return 0;
    if (t.value.type != STRING_VALUE) {
        QEL_REPORT("invalid VALUE type specified as arg to show, string expected\n");
        return 0;
    }
    std::string name = t.value.get_str();
    report("\"%s\" value is ", name.c_str());
    VALUE v = symbol_table.get_value(name.c_str());
    if (v.type == INVALID_VALUE)
        report("<<INVALID>>\n");
    else
        report("%s\n", v.get_str());
    return 1;
}

int EVAL::do_dump() {
    symbol_table.dump();
    return 1;
}

int EVAL::do_save() {
    save_symbol_table();
    return 1;
}

// ---------------------------------------------------------------- conversions and values

int EVAL::do_str() {
    // Arrays and structures are turned into text by pack, whose result is an array this method
    // must free; a null result becomes an empty string. Other values use their own string form.
    TOKEN t = pop_value();
    if (t.is_error())
        return 0;
    const VALUE &v = t.value;
    if (v.type == ARRAY_VALUE || v.type == STRUCT_VALUE) {
        std::unique_ptr<char[]> text(pack(v));
        return push_value(TOKEN(text ? text.get() : ""));
    }
    std::string s = v.get_str();
    return push_value(TOKEN(s.c_str()));
}

int EVAL::do_format() {
    // The value lies on top of the format string, so it has to be popped first.
    TOKEN value = pop_value();
    if (value.is_error())
        return 0;
    TOKEN format = pop_value();
    if (format.is_error())
        return 0;
    if (format.value.type != STRING_VALUE) {
        X_REPORT("format operator requires format string\n");
        return 0;
    }
    std::string f = format.value.get_str();
    std::string out = format_value(f.c_str(), value.value);
    return push_value(TOKEN(VALUE(STRING(out.c_str(), static_cast<int>(out.size())))));
}

int EVAL::do_int() {
    TOKEN t = pop_value();
    if (t.is_error())
        return 0;
    return push_value(TOKEN(static_cast<long>(t.value.get_int())));
}

int EVAL::do_float() {
    TOKEN t = pop_value();
    if (t.is_error())
        return 0;
    return push_value(TOKEN(t.value.get_float()));
}

// Discards one value and pushes nothing, which makes an expression leave no result.
int EVAL::do_void() {
    TOKEN t = pop_value();
    return t.is_error() ? 0 : 1;
}

// An invalid value is an ordinary operand here and gives 0; only an error token makes the call
// fail.
int EVAL::do_is_valid() {
    TOKEN t = pop_value();
    if (t.is_error())
        return 0;
    return push_value(TOKEN(t.value.type != INVALID_VALUE ? 1L : 0L));
}

int EVAL::do_invalidate() {
    // Needs the place and not a copy of its value, because the value is released where it is
    // stored. An array element and a plain variable are reached differently, hence the two
    // branches. The same token is pushed back as the result.
    TOKEN t = pop_lvalue();
    if (t.is_error())
        return 0;
    if (t.is_element())
        t.element_value().release();
    else
        t.get_variable()->value.release();
    return push_value(static_cast<TOKEN &&>(t));
}

int EVAL::do_export() {
    TOKEN t = pop_lvalue();
    if (t.is_error())
        return 0;
    // Collects the exported text, with an empty name for the exported item. The pointer taken from
    // it below is used while the buffer is still alive, and a null one is pushed as an empty
    // string.
    XBUFF buffer;
    if (t.is_element())
        export_value(&buffer, "", t.element_value());
    else
        t.get_variable()->export_to(&buffer, "");
    const char *text = buffer.get_value();
    return push_value(TOKEN(text ? text : ""));
}

int EVAL::do_unpack() {
    TOKEN t = pop_value();
    if (t.is_error() || t.value.type != STRING_VALUE)
        return 0;
    return push_value(TOKEN(unpack(t.value.get_str())));
}

// ---------------------------------------------------------------- arrays and structures

int EVAL::do_array() {
    int n;
    if (!pop_count(*this, &n))
        return 0;
    // The argument count is the number of dimensions. It must be checked before the loop, which
    // fills sizes[8] without a test of its own. Nothing but the count has been popped yet, so all
    // n arguments are dropped.
    if (n < 1 || n > 8) {
        X_REPORT("invalid use of array, must specify between 1 and 8 dimensions\n");
        drop_left(*this, n);
        return 0;
    }
    int sizes[8];
    for (int i = 0; i < n; ++i) {
        TOKEN a = pop_value();
        if (a.is_error()) {
            drop_left(*this, n - i - 1);
            return 0;
        }
        // The first argument becomes sizes[0], the outermost dimension: array(2, 3) gives sizes
        // {2, 3}.
        sizes[i] = a.value.get_int();
    }
    return push_value(TOKEN(ARRAY(n, sizes)));
}

int EVAL::do_extend_array() {
    TOKEN a = pop_value();
    if (a.is_error())
        return 0;
    TOKEN s = pop_value();
    if (s.is_error())
        return 0;
    // The old array is taken through the value layer, whose failure names
    // the value's type.
    const ARRAY &old = a.value.get_array();
    int n = s.value.get_int();
    if (n < 0) {
        X_REPORT("invalid array size %d\n", n);
        return 0;
    }
    // Only the elements both lengths have in common are copied, so the call can shorten an array
    // as well as lengthen it. From 5 elements to 3, keep is 3; from 2 to 4, elements 0 and 1 are
    // copied and 2 and 3 stay as the new array made them.
    int keep = old.get_dim_cnt() == 1 ? old.get_dim(0) : 0;
    if (old.get_dim_cnt() != 1)
        old.get_element(0);   // reports the one-index message and fails
    if (keep > n)
        keep = n;
    ARRAY fresh(1, &n);
    for (int i = 0; i < keep; ++i)
        fresh.get_element(i)->store(*old.get_element(i));
    return push_value(TOKEN(fresh));
}

int EVAL::do_struct() { return push_value(TOKEN(STRUCTURE())); }

// For an array this is the size of the first dimension and not the element count, so a 2 by 3
// array gives 2. A structure gives its number of members.
int EVAL::do_array_length() {
    TOKEN t = pop_value();
    if (t.is_error())
        return 0;
    if (t.value.type == ARRAY_VALUE)
        return push_value(TOKEN(static_cast<long>(t.value.aval.get_dim(0))));
    if (t.value.type == STRUCT_VALUE)
        return push_value(TOKEN(static_cast<long>(t.value.stval.get_len())));
    X_REPORT("array or struct expected\n");
    return 0;
}

int EVAL::do_dim_cnt() {
    TOKEN t = pop_value();
    if (t.is_error())
        return 0;
    if (t.value.type != ARRAY_VALUE) {
        X_REPORT("array expected\n");
        return 0;
    }
    return push_value(TOKEN(static_cast<long>(t.value.aval.get_dim_cnt())));
}

int EVAL::do_lookup() {
    // The operands come off as array, member, wanted value. The member is taken as an lvalue
    // because only its symbol's name matters; its value is not read.
    TOKEN arr = pop_lvalue2();
    if (arr.is_error())
        return 0;
    TOKEN member = pop_lvalue();
    if (member.is_error())
        return 0;
    TOKEN wanted = pop_value();
    if (wanted.is_error())
        return 0;
    const VALUE &av = arr.get_xvalue();
    if (av.type != ARRAY_VALUE)
        return 0;
    const XARRAY *b = av.aval.body;
    const char *name = member.symb->name;
    long found = -1;
    // A first dimension above zero is required for the division that follows.
    if (b && name && b->dims[0] > 0) {
        // The number of elements between one first index and the next. With dimensions 4 and 3 it
        // is 12 / 4 = 3, so the search looks at elements 0, 3, 6 and 9, the first of each row.
        int stride = b->element_cnt / b->dims[0];
        for (int i = 0; i < b->dims[0]; ++i) {
            const VALUE &e = b->elements[static_cast<long>(i) * stride];
            // Elements that are not structures are passed over but still count, so the result is
            // the true first index of the first match. It stays -1 when nothing matches.
            if (e.type != STRUCT_VALUE)
                continue;
            VARIABLE *m = e.stval.get_existing_member(name);
            if (m && m->value.op_eq_bool(wanted.value)) {
                found = i;
                break;
            }
        }
    }
    return push_value(TOKEN(found));
}

// ---------------------------------------------------------------- files

int EVAL::do_open() {
    TOKEN name_t = pop_value();
    if (name_t.is_error())
        return 0;
    TOKEN mode_t = pop_value();
    if (mode_t.is_error())
        return 0;
    std::string name = name_t.value.get_str();
    std::string mode = mode_t.value.get_str();
    int slot = 0;
    // Takes the lowest free slot, before the file is opened, so a full table fails without a
    // stream to close again.
    while (slot < FILE_SLOTS && file_arr[slot].fp)
        ++slot;
    if (slot == FILE_SLOTS) {
        X_REPORT("no more file descriptors available to open file '%s'\n", name.c_str());
        return 0;
    }
    FILE *fp = std::fopen(name.c_str(), mode.c_str());
    if (!fp) {
        X_REPORT("error %d detected while trying to open file '%s'\n", errno, name.c_str());
        return 0;
    }
    file_arr[slot].fp = fp;
    // The copy is released with delete[] in do_close and close_script_files, so it must come from
    // an allocation that matches.
    file_arr[slot].name = QEL::strdup(name.c_str());
    return push_value(TOKEN(static_cast<long>(slot + 1)));
}

int EVAL::do_close() {
    TOKEN t = pop_value();
    if (t.is_error())
        return 0;
    SCRIPT_FILE *f = open_entry(t);
    if (!f) {
        X_REPORT("invalid file number specified in close\n");
        return 0;
    }
    int rc = std::fclose(f->fp);
    // Saved at once, since the release of the entry and the reporting below could change errno.
    int err = errno;
    // fclose releases the stream even when it fails, so the entry is freed
    // either way (keeping it would close the stream a second time).
    f->fp = nullptr;
    // Takes the name over from the entry, which is cleared here, and keeps it alive for the error
    // message until the method returns.
    std::unique_ptr<char[]> name(f->name);
    f->name = nullptr;
    if (rc != 0) {
        X_REPORT("error %d detected while trying to close file '%s'\n", err, name.get());
        return 0;
    }
    return 1;
}

int EVAL::do_read() {
    TOKEN t = pop_value();
    if (t.is_error())
        return 0;
    SCRIPT_FILE *f = open_entry(t);
    if (!f) {
        X_REPORT("invalid file number specified in read\n");
        return 0;
    }
    // Room for READ_LINE_MAX characters and the closing zero. A longer line is not lost: the next
    // read goes on where this one stopped.
    char buf[READ_LINE_MAX + 1];
    // End of file and a read error both give an empty string. A blank line differs from them,
    // because fgets keeps the newline and returns "\n".
    if (!std::fgets(buf, sizeof buf, f->fp))
        buf[0] = 0;
    return push_value(TOKEN(buf));
}

int EVAL::do_write() {
    int n;
    if (!pop_count(*this, &n))
        return 0;
    if (n == 0) {
        X_REPORT("invalid use of write, file number missing\n");
        return 0;
    }
    // The file number is the first argument and so lies on top; the n - 1 values to write are
    // below it.
    TOKEN t = pop_value();
    SCRIPT_FILE *f = open_entry(t);
    if (!f) {
        if (!t.is_error())
            X_REPORT("invalid file number specified in write\n");
        drop_left(*this, n - 1);
        return 0;
    }
    std::string out;
    int ok = 1;
    // Starts at 1 because the file number was argument 0. With n = 4 and a bad value at i = 2,
    // three arguments are gone and 4 - 2 - 1 = 1 is dropped.
    for (int i = 1; i < n; ++i) {
        TOKEN a = pop_value();
        if (a.is_error() || !append_plain(out, a.value)) {
            if (!a.is_error())
                QEL_REPORT("invalid VALUE type\n");
            drop_left(*this, n - i - 1);
            ok = 0;
            break;
        }
    }
    // Only a complete line gets its newline; after a bad value the partial text goes out without
    // one.
    if (ok)
        out += '\n';
    // What was formatted before a bad value is written, as printf does.
    if (!out.empty() && std::fwrite(out.data(), 1, out.size(), f->fp) != out.size()) {
        // The stream is buffered, so a full disk may not show up here but only when the file is
        // closed, where do_close reports it.
        X_REPORT("error %d detected while trying to write file '%s'\n", errno, f->name);
        return 0;
    }
    return ok;
}

// ---------------------------------------------------------------- running code

int EVAL::do_exec_str() {
    TOKEN t = pop_value();
    if (t.is_error())
        return 0;
    std::string text = t.value.get_str();
    std::unique_ptr<STATEMENT> s;
    {
        // The guard and the input last for the parse only; both are gone before the statements are
        // executed.
        SCRIPT_GUARD guard;
        IFILE input(text.c_str());
        try {
            s.reset(process_file(&input));
        } catch (const SCRIPT_ABORT &) {
            throw;   // an include line ran out of a resource: the caller's text ends too
        } catch (const SCRIPT_ERROR &) {
            return 0;
        }
    }
    s->trim_last_void();
    if (print_tokenised_program_flag) {
        std::printf("finished parsing string\n");
        std::fflush(stdout);
        s->print(0);
    }
    // Taken after the operand was popped, so it marks the caller's part of the stack. A text that
    // fails is cut back to this level, and comparing with it shows whether a successful one left a
    // value.
    int base = stack_level();
    int ok = s->execute();
    if (!ok) {
        cut_to(base);
        return 0;
    }
    // A text whose last line leaves no value (a block, an empty text) gives
    // an invalid value, so exec always yields one.
    if (stack_level() <= base && !(return_flag | break_flag | continue_flag))
        return push_value(TOKEN(VALUE()));
    return 1;
}

int EVAL::do_obey() {
    int n;
    if (!pop_count(*this, &n))
        return 0;
    if (n < 1) {
        X_REPORT("function name expected\n");
        return 0;
    }
    TOKEN name_t = pop_value();
    if (name_t.is_error() || name_t.value.type != STRING_VALUE) {
        if (!name_t.is_error())
            X_REPORT("function name expected\n");
        drop_left(*this, n - 1);
        return 0;
    }
    // The name counts as one of the n arguments, so the function itself receives one fewer.
    int argc = n - 1;
    std::string name = name_t.value.get_str();
    SYMBOL *s = name.empty() ? nullptr : find_symbol(name.c_str());
    if (!s && !name.empty())
        s = get_variable(name.c_str());
    if (!s || (s->kind != PROC_SYMBOL && s->kind != VARIABLE_SYMBOL)) {
        X_REPORT("function name expected\n");
        drop_left(*this, argc);
        return 0;
    }
    // The remaining arguments lie with the second one on top: back into
    // calling order, the first of them deepest.
    for (int i = 0, j = argc - 1; i < j; ++i, --j)
        swap_arg(i, j);
    if (s->kind == PROC_SYMBOL) {
        // The argument count goes above the arguments and the symbol above the count, so this
        // order of pushes matters. A failed push ends the call before the procedure is entered.
        if (!push_value(TOKEN(static_cast<long>(argc))) || !push_value(TOKEN(s)))
            return 0;
        return do_exec_proc();
    }
    VARIABLE *v = static_cast<VARIABLE *>(s);
    // A built-in of a fixed operand count would otherwise take its missing
    // operands from the caller's part of the stack.
    if (v->get_operands() != -1 && v->get_operands() != argc) {
        X_REPORT("number of parameters suplied (%d) do not match number of parameters required (%d)\n", argc,
                 v->get_operands());
        drop_left(*this, argc);
        return 0;
    }
    // Built-ins of variable operand count read the count with pop_count, so it is supplied here;
    // those of a fixed count must not find it on the stack.
    if (v->get_operands() == -1 && !push_value(TOKEN(static_cast<long>(argc))))
        return 0;
    if (!push_value(TOKEN(s)))
        return 0;
    if (v->get_extern_func())
        return do_exec_extern();
    return do_exec();
}

// ---------------------------------------------------------------- environment and command line

int EVAL::do_getenv() {
    TOKEN t = pop_value();
    if (t.is_error())
        return 0;
    std::string name = t.value.get_str();
    char **envp = symbol_table.get_envp();
    const char *found = "";
    for (char **e = envp; *e; ++e) {
        // Names are compared without regard to case, and the "=" must follow directly, so "PATH"
        // does not match an entry starting "PATHX=". Once the name matches, the entry is at least
        // that long, which keeps the index inside it. A missing variable and an empty one both
        // give "".
        if (strncasecmp(*e, name.c_str(), name.size()) == 0 && (*e)[name.size()] == '=') {
            found = *e + name.size() + 1;
            break;
        }
    }
    return push_value(TOKEN(found));
}

int EVAL::do_getarg() {
    TOKEN t = pop_value();
    if (t.is_error())
        return 0;
    if (t.value.type != INT_VALUE && t.value.type != STRING_VALUE) {
        QEL_REPORT("invalid VALUE type\n");
        return 0;
    }
    char **argv = symbol_table.get_argv();
    int argc = symbol_table.get_argc();
    const char *found = "";
    // An integer picks an argument by position, and one out of range gives an empty string.
    if (t.value.type == INT_VALUE) {
        int n = t.value.ival;
        if (n >= 0 && n < argc && argv[n])
            found = argv[n];
    } else {
        // A string is a prefix, matched without regard to case, and the result is what follows it:
        // "-size=" finds "40" in "-SIZE=40". The first match wins, and the search includes
        // argument 0.
        std::string prefix = t.value.get_str();
        for (int i = 0; i < argc && argv[i]; ++i)
            if (strncasecmp(argv[i], prefix.c_str(), prefix.size()) == 0) {
                found = argv[i] + prefix.size();
                break;
            }
    }
    return push_value(TOKEN(found));
}

// ---------------------------------------------------------------- registration

void register_language_builtins() {
    // Table order: argcnt (registered with the machine), then these.
    tok_int = register_builtin("int", &EVAL::do_int, 1);
    // The last parameter is the number of operands. With -1 the number varies, and the handler
    // must take the count off the stack first, as pop_count does.
    tok_float = register_builtin("float", &EVAL::do_float, 1);
    // This token is also what extern_func_printf returns for success.
    tok_void = register_builtin("void", &EVAL::do_void, 1);
    tok_printf = register_builtin("printf", &EVAL::do_printf, -1);
    // Registered as an external function, so it gets its arguments as an array and not through the
    // EVAL stack.
    tok_cprintf = register_builtin("cprintf", &extern_func_printf, -1);
    tok_open = register_builtin("open", &EVAL::do_open, 2);
    tok_close = register_builtin("close", &EVAL::do_close, 1);
    tok_read = register_builtin("read", &EVAL::do_read, 1);
    tok_write = register_builtin("write", &EVAL::do_write, -1);
    tok_exec_str = register_builtin("exec", &EVAL::do_exec_str, 1);
    tok_array = register_builtin("array", &EVAL::do_array, -1);
    tok_struct = register_builtin("struct", &EVAL::do_struct, 0);
    tok_invalidate = register_builtin("invalidate", &EVAL::do_invalidate, 1);
    tok_export = register_builtin("export", &EVAL::do_export, 1);
    tok_lookup = register_builtin("lookup", &EVAL::do_lookup, 3);
    tok_array_length = register_builtin("array_length", &EVAL::do_array_length, 1);
    tok_dim_cnt = register_builtin("dim_cnt", &EVAL::do_dim_cnt, 1);
    tok_obey = register_builtin("obey", &EVAL::do_obey, -1);
    tok_unpack = register_builtin("unpack", &EVAL::do_unpack, 1);
    tok_extend_array = register_builtin("extend_array", &EVAL::do_extend_array, 2);
    tok_is_valid = register_builtin("is_valid", &EVAL::do_is_valid, 1);

    // These operators have their tokens already, so only the handler is attached, with no name or
    // operand count; the handlers pop what they need themselves.
    install_operator_handler(tok_print, &EVAL::do_print);
    install_operator_handler(tok_dump, &EVAL::do_dump);
    install_operator_handler(tok_save, &EVAL::do_save);
    install_operator_handler(tok_show, &EVAL::do_show);
    install_operator_handler(tok_getenv, &EVAL::do_getenv);
    install_operator_handler(tok_getarg, &EVAL::do_getarg);
    install_operator_handler(tok_str, &EVAL::do_str);
    install_operator_handler(tok_colon, &EVAL::do_format);
}

}   // namespace QEL
