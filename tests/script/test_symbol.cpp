// Symbols and tables: the start order of the global table, look-ups,
// procedures, listings, dotted values, export, statements and handles.
#include <gtest/gtest.h>

#include <string>

#include "qelcore_helpers.h"
#include "script/handles.h"
#include "script/qel.h"
#include "settings/xbuff.h"

using namespace QEL;

// Pins positions in the table, so inserting or moving a built-in symbol shows up here.
TEST(SymbolTable, StartOrderOfTheGlobalTable) {
    init();
    const char *head[] = {"<<EOL>>", "<<EOF>>", "<<ERROR>>", "<<EOE>>", "#", "{", "}", "(", ")", "[", "]",
                          "dump", "save", "show", "?", "return", ","};
    for (int i = 0; i < static_cast<int>(sizeof head / sizeof head[0]); ++i)
        EXPECT_STREQ(symbol_table.get(i)->get_name(), head[i]) << i;
    // Index of the first entry with that name, or -1 when there is none.
    auto pos = [](const char *n) {
        for (int i = 0; i < symbol_table.get_len(); ++i)
            if (std::string(symbol_table.get(i)->get_name()) == n)
                return i;
        return -1;
    };
    // Offsets are taken from a neighbour rather than from the start, so entries added further up
    // do not upset these checks.
    EXPECT_EQ(pos("<<break>>"), pos("<<for>>") + 1);
    EXPECT_EQ(pos("<<continue>>"), pos("<<for>>") + 2);
    EXPECT_EQ(pos("<<array>>"), pos("<<for>>") + 3);
    EXPECT_EQ(pos("."), pos("<<array>>") + 1);
    EXPECT_EQ(pos("argcnt"), pos(".") + 1);
    EXPECT_LT(pos("argcnt"), pos("break"));
    EXPECT_EQ(pos("library"), pos("break") + 14);
    EXPECT_EQ(find_symbol("<<INVALID>>"), nullptr);   // outside the table
    EXPECT_EQ(tok_eq.get_symbol_type(), OPERATOR_SYMBOL);
    // The cast is unchecked and holds only because this token's symbol is an operator.
    EXPECT_EQ(static_cast<OPERATOR *>(tok_mult.symb)->get_priority(), 150);
    EXPECT_EQ(static_cast<OPERATOR *>(tok_neg.symb)->get_operands(), 1);
    EXPECT_EQ(tok_while.get_symbol_type(), KEYWORD_SYMBOL);
    EXPECT_EQ(tok_eof.get_symbol_type(), INTERNAL_SYMBOL);
    // A token made from a plain number reports the value type, although no table entry stands
    // behind it.
    EXPECT_EQ(TOKEN(3).get_symbol_type(), VALUE_SYMBOL);
}

// get_variable adds a missing name to the table while find_symbol only looks, so the two are used
// side by side here. The second half covers the failing casts and look-ups.
TEST(SymbolTable, LookUpsAndCasts) {
    init();
    // Called for its side effect: the entry has to exist for the lower-case look-up to prove that
    // case matters.
    get_variable("Case_Var");
    EXPECT_EQ(find_symbol("case_var"), nullptr);
    EXPECT_EQ(find_symbol(""), nullptr);
    EXPECT_EQ(find_symbol(nullptr), nullptr);
    VARIABLE *v = get_variable("brand_new_name");
    EXPECT_EQ(find_symbol("brand_new_name"), v);
    EXPECT_EQ(v->get_value_type(), INVALID_VALUE);
    set_variable("sv_int", 12L);
    // 1.5 is exact in single precision, so reading it back as a double compares equal.
    set_variable("sv_float", 1.5f);
    set_variable("sv_text", "hi");
    EXPECT_EQ(get_variable("sv_int")->get_int(), 12);
    EXPECT_DOUBLE_EQ(get_variable("sv_float")->get_float(), 1.5);
    EXPECT_STREQ(get_variable("sv_text")->get_str(), "hi");

    LOG_CAPTURE log;
    // With the guard in place a script error is thrown and can be caught; the test after this one
    // shows that without it the program exits.
    SCRIPT_GUARD guard;
    EXPECT_THROW(get_variable("if"), SCRIPT_ERROR);
    EXPECT_TRUE(log.has("could not cast non-VARIABLE SYMBOL to VARIABLE\n"));
    EXPECT_THROW(get_operator(find_symbol("if")), SCRIPT_ERROR);
    EXPECT_TRUE(log.has("could not cast non-OPERATOR SYMBOL to OPERATOR\n"));
    EXPECT_THROW(get_proc(v), SCRIPT_ERROR);
    EXPECT_TRUE(log.has("could not cast non-PROC SYMBOL to PROC\n"));
    // The length itself is the first index out of range.
    EXPECT_THROW(symbol_table.get(symbol_table.get_len()), SCRIPT_ERROR);
    EXPECT_THROW(TOKEN(3).get_variable(), SCRIPT_ERROR);
    EXPECT_TRUE(log.has("cannot deliver value\n"));
    EXPECT_THROW(symbol_table.get_argv(), SCRIPT_ERROR);
    EXPECT_TRUE(log.has("argv not set\n"));
    EXPECT_THROW(symbol_table.get_envp(), SCRIPT_ERROR);
    EXPECT_TRUE(log.has("envp not set\n"));
}

// The exit happens in a child process, so the remaining tests still run.
TEST(SymbolTable, UnguardedKeywordCastStopsTheProgram) {
    EXPECT_EXIT(get_variable("while"), ::testing::ExitedWithCode(1), "could not cast non-VARIABLE SYMBOL to VARIABLE");
}

TEST(SymbolTable, GrowsInStepsOf32AndCopiesVariables) {
    SYMBOL_TABLE t;
    for (int i = 0; i < 32; ++i)
        t.append(new VARIABLE(("m" + std::to_string(i)).c_str()));
    // The table is exactly full at 32 entries and has not grown yet; the next append takes it to
    // 64.
    EXPECT_EQ(t.cap, 32);
    t.append(new VARIABLE("m32"));
    EXPECT_EQ(t.cap, 64);
    EXPECT_EQ(t.get_len(), 33);
    // A separate object with an equal name, which shows that find compares names and not
    // addresses.
    VARIABLE key("m20");
    EXPECT_EQ(t.find(&key), t.get(20));
    *static_cast<VARIABLE *>(t.get(5)) = VALUE(STRING("five"));
    SYMBOL_TABLE copy(t);
    EXPECT_EQ(copy.get_len(), 33);
    // The copy holds its own variables, and its string values have their own bodies, so changing
    // one table leaves the other alone.
    EXPECT_NE(copy.get(5), t.get(5));
    EXPECT_STREQ(static_cast<VARIABLE *>(copy.get(5))->get_str(), "five");
    EXPECT_NE(static_cast<VARIABLE *>(copy.get(5))->value.sval.body, static_cast<VARIABLE *>(t.get(5))->value.sval.body);
    VARIABLE *replacement = new VARIABLE("m7");
    SYMBOL *old = t.get(7);
    // The new symbol takes over the old one's index. Both have the same name, so only comparing
    // pointers can tell them apart.
    t.override(old, replacement);
    EXPECT_EQ(t.get(7), replacement);
    EXPECT_EQ(t.find_name("m7"), replacement);
}

// Tokens for one name must point to one symbol, or code compiled at different times would work on
// different variables. That is why the function given later is stored in the symbol that already
// exists.
TEST(SymbolTable, ConvertSymbolSharesOneSymbolPerName) {
    init();
    TOKEN a = convert_symbol_to_token(new VARIABLE("cs_name"));
    TOKEN b = convert_symbol_to_token(new VARIABLE("cs_name"));
    EXPECT_EQ(a.symb, b.symb);
    EXPECT_TRUE(a == b);
    // A C function given for a plain variable is taken over.
    TOKEN c = convert_symbol_to_token(new VARIABLE("cs_name", [](int, TOKEN *) { return TOKEN(1); }, 2));
    EXPECT_EQ(c.symb, a.symb);
    EXPECT_NE(static_cast<VARIABLE *>(a.symb)->cfunc, nullptr);
    EXPECT_EQ(static_cast<VARIABLE *>(a.symb)->operands, 2);
    // Once a function is set, a different one for the same name ends the program. This runs in a
    // child process, so cs_name keeps its first function here.
    EXPECT_EXIT(convert_symbol_to_token(new VARIABLE("cs_name", [](int, TOKEN *) { return TOKEN(2); }, 1)),
                ::testing::ExitedWithCode(1), "trying to change external function address of previously defined 'cs_name'");
}

TEST(SymbolProc, BuildReplaceAndRedefine) {
    init();
    LOG_CAPTURE log;
    STATEMENT *early = compile_lines("bp_name(1)");   // compiled while bp_name is a variable
    ASSERT_NE(early, nullptr);
    // The variable's index is noted before the procedure is built, so that the replacement can be
    // checked to sit in the same place.
    int pos = -1;
    for (int i = 0; i < symbol_table.get_len(); ++i)
        if (symbol_table.get(i) == find_symbol("bp_name"))
            pos = i;
    PROC *p = build_proc("bp_name", "return @ 0 + 1\n");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(find_symbol("bp_name"), p);
    EXPECT_EQ(symbol_table.get(pos), p);   // in the variable's place
    RUN_RESULT r = run_lines("bp_name(41)");
    EXPECT_EQ(r.value.get_int(), 42);
    // Code compiled before the definition still calls the variable.
    EXPECT_EQ(early->execute(), 0);
    EXPECT_TRUE(log.has("EVAL trap\n"));
    // Clears the evaluation stack after the failed direct run, so that nothing left on it reaches
    // the runs that follow.
    eval.cut_to(0);
    delete early;

    // Emptied so that the next check can only match messages written from here on.
    log.clear();
    // Redefinition returns the same object with a new body, unlike the first definition, which
    // replaced the variable's entry. The new body gives 21 * 2 = 42.
    EXPECT_EQ(build_proc("bp_name", "return @ 0 * 2\n"), p);
    EXPECT_TRUE(log.has("WARNING: proc 'bp_name' redefined, memory not reclaimed\n"));
    r = run_lines("bp_name(21)");
    EXPECT_EQ(r.value.get_int(), 42);

    // A declaration without text; calling it gives an invalid value.
    PROC *d = build_proc("bp_declared", nullptr);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->get_statement(), nullptr);
    r = run_lines("bp_declared()");
    // Calling a procedure without a body is no failure: the run succeeds and only the value is
    // invalid.
    EXPECT_EQ(r.ok, 1);
    EXPECT_EQ(r.value.type, INVALID_VALUE);

    log.clear();
    // Refusing a name that is already a built-in function or keyword gives a null result and a log
    // line. No guard is set in this test, so a script error would have ended it.
    EXPECT_EQ(build_proc("getenv", "return 1\n"), nullptr);
    EXPECT_TRUE(log.has("cannot define symbol 'getenv' as proc, already defined as type 3\n"));
    EXPECT_EQ(build_proc("if", nullptr), nullptr);
    EXPECT_TRUE(log.has("already defined as type 1\n"));
}

// An empty statement counts as well: it is having one that matters, not what it holds.
TEST(SymbolProc, SetStatementTwiceIsAProgramFault) {
    PROC p("ss_p");
    p.set_statement(new STATEMENT);
    EXPECT_EXIT(p.set_statement(new STATEMENT), ::testing::ExitedWithCode(1),
                "illegal attempt to assign statement to proc that already has statement");
}

TEST(SymbolValue, DottedNames) {
    RUN_RESULT r = run_lines("dn_a.b.c = 5\ndn_i = 3\n1");
    ASSERT_EQ(r.ok, 1);
    EXPECT_EQ(symbol_table.get_value("dn_a.b.c").get_int(), 5);
    EXPECT_EQ(symbol_table.get_value("dn_a.b").type, STRUCT_VALUE);
    // Asking for a member of an integer, or going on below a missing member, gives an invalid
    // value and no error.
    EXPECT_EQ(symbol_table.get_value("dn_i.b").type, INVALID_VALUE);
    EXPECT_EQ(symbol_table.get_value("dn_a.x.c").type, INVALID_VALUE);
    EXPECT_EQ(symbol_table.get_value("no_such_name_here").type, INVALID_VALUE);
    EXPECT_EQ(symbol_table.get_value("dn_i").get_int(), 3);
    LOG_CAPTURE log;
    SCRIPT_GUARD guard;
    // Eleven parts are one too many. The ten parts tried below pass the check and merely find
    // nothing, so the limit applies whether or not the name exists.
    EXPECT_THROW(symbol_table.get_value("a.b.c.d.e.f.g.h.i.j.k"), SCRIPT_ERROR);
    EXPECT_TRUE(log.has("too many parts in name\n"));
    EXPECT_EQ(symbol_table.get_value("a.b.c.d.e.f.g.h.i.j").type, INVALID_VALUE);
    EXPECT_THROW(symbol_table.get_value(std::string(255, 'n').c_str()), SCRIPT_ERROR);
    EXPECT_TRUE(log.has("name too long\n"));
}

// Lists one table in three forms. The dump names all the entries, the save leaves out those
// without a value of their own (the unset variable, the function and the keyword), and the export
// puts the prefix and a dot before each name and flattens the structure to pre.st.m.
TEST(SymbolListing, DumpAndSaveForms) {
    SYMBOL_TABLE t;
    VARIABLE *i = new VARIABLE("i");
    *i = VALUE(3);
    VARIABLE *f = new VARIABLE("f");
    *f = VALUE(2.5);
    VARIABLE *s = new VARIABLE("s");
    *s = VALUE(STRING("hi"));
    VARIABLE *st = new VARIABLE("st");
    // The value has to be made a structure before get_struct can be used on it.
    st->value.prepare_struct();
    *st->get_struct().get_member("m") = VALUE(1);
    VARIABLE *u = new VARIABLE("u");
    VARIABLE *b = new VARIABLE("b", &EVAL::do_argcnt, 0);
    t.append(i);
    t.append(f);
    t.append(s);
    t.append(st);
    t.append(u);
    t.append(b);
    t.append(new KEYWORD("kw"));
    {
        // Each listing has a capture and block of its own, so the compared text holds nothing from
        // the others.
        LOG_CAPTURE log;
        t.dump();
        EXPECT_EQ(log.text(), "'i' = 3\n'f' = 2.5\n's' = \"hi\"\nstruct 'st'\n.. 'm' = 1\n'u' = <<invalid value>>\n"
                              "'b' = Ifunc\n'kw'\n");
    }
    {
        LOG_CAPTURE log;
        t.save();
        EXPECT_EQ(log.text(), "i = 3\nf = 2.5\ns = \"hi\"\n{st\n\tm = 1\n}\n");
    }
    {
        XBUFF x;
        t.export_to(&x, "pre");
        EXPECT_STREQ(x.get_value(), "pre.i = 3\npre.f = 2.5\npre.s = \"hi\"\npre.st.m = 1\npre.u = <<invalid value>>\n"
                                    "pre.b = Ifunc\npre.kw\n");
    }
    // An array has no save form: the save fails the script after its first line.
    VARIABLE *a = new VARIABLE("a");
    int dims[2] = {1, 2};
    *a = VALUE(ARRAY(2, dims));
    // Sets the second element of a 1 by 2 array. The first stays unset, and the export below lists
    // only a[0,1].
    a->get_array().get_element(0, 1)->store(VALUE(4));
    t.append(a);
    {
        LOG_CAPTURE log;
        SCRIPT_GUARD guard;
        EXPECT_THROW(t.save(), SCRIPT_ERROR);
        EXPECT_TRUE(log.has("{a\n"));
        EXPECT_TRUE(log.has("this section of code is currently under review\n"));
    }
    {
        XBUFF x;
        // An empty prefix adds no leading dot.
        a->export_to(&x, "");
        EXPECT_STREQ(x.get_value(), "a = array(1, 2)\na[0,1] = 4\n");
    }
}

// A nested statement is shared by the tokens that hold it and counted in link_cnt. Appending one
// statement to another copies its tokens, and so adds a link instead of duplicating the nested
// statement.
TEST(SymbolStatement, TokensStatementsAndLinks) {
    init();
    STATEMENT *inner = new STATEMENT;
    inner->append(TOKEN(1));
    {
        STATEMENT outer;
        outer.append(TOKEN(inner));
        // The temporary token is gone by now, so the one link belongs to the token stored in
        // outer.
        EXPECT_EQ(inner->link_cnt, 1);
        STATEMENT copy;
        copy.append(&outer);
        EXPECT_EQ(inner->link_cnt, 2);
        TOKEN t(inner);
        EXPECT_EQ(inner->link_cnt, 3);
        EXPECT_EQ(t.get_symbol_type(), VALUE_SYMBOL);
    }
    // (inner is deleted with its last token: the sanitizer build checks it.)
    STATEMENT s;
    for (int i = 0; i < 17; ++i)
        s.append(TOKEN(i));
    EXPECT_EQ(s.cap, 32);
    s.append(tok_exec_void);
    // The first call removes the void token. The second finds the value 16 at the end, leaves it
    // there and returns 0.
    EXPECT_EQ(s.trim_last_void(), 1);
    EXPECT_EQ(s.trim_last_void(), 0);
    s.prune();
    EXPECT_EQ(s.cap, s.get_cnt());
    STATEMENT big;
    big.append(&s);
    // Appending a whole statement reserves far more room than appending single tokens, which gave
    // 32 for the same 17 tokens.
    EXPECT_EQ(big.cap, 1024);
    EXPECT_TRUE(TOKEN() == TOKEN());
    // Values are compared as numbers across integer and float.
    EXPECT_TRUE(TOKEN(2) == TOKEN(2.0));
    EXPECT_TRUE(TOKEN(2) != TOKEN(3));
    EXPECT_TRUE(tok_error == tok_error);
    EXPECT_FALSE(tok_error == tok_eol);
    EXPECT_EXIT(TOKEN(3).invalidate_func(), ::testing::ExitedWithCode(1), "trying to invalidate non function");
}

TEST(Handles, RegistryGivesIdsAndDetectsStaleOnes) {
    int a = 0, b = 0;
    uint32_t ia = register_handle(&a, HANDLE_OBJECT);
    uint32_t ib = register_handle(&b, HANDLE_CONTROL);
    EXPECT_GE(ia, FIRST_HANDLE);
    EXPECT_NE(ia, ib);
    // Registering the same pointer again returns the id it already has.
    EXPECT_EQ(register_handle(&a, HANDLE_OBJECT), ia);
    EXPECT_EQ(lookup_handle(ia, HANDLE_OBJECT), &a);
    EXPECT_EQ(lookup_handle(ia, HANDLE_ANY), &a);
    EXPECT_EQ(find_handle(&b), ib);
    LOG_CAPTURE log;
    EXPECT_EQ(lookup_handle(ib, HANDLE_OBJECT), nullptr);   // wrong kind
    forget_handle(&a);
    EXPECT_EQ(lookup_handle(ia, HANDLE_OBJECT), nullptr);   // stale
    EXPECT_TRUE(log.has("invalid handle 0x"));
    // The address is the same but the id is new, so an old id held by a script cannot reach
    // whatever is registered there later.
    EXPECT_EQ(register_handle(&a, HANDLE_OBJECT) == ia, false);   // ids are not reused
    // 5 lies below FIRST_HANDLE, so it cannot be an id that was given out.
    EXPECT_EQ(lookup_handle(5, HANDLE_ANY), nullptr);
    // 0 stands for no handle, both here and when find_handle finds nothing.
    EXPECT_EQ(register_handle(nullptr, HANDLE_OBJECT), 0u);
    forget_handle_id(ib);
    EXPECT_EQ(find_handle(&b), 0u);
    // The pointer was registered again above. It refers to a local variable, so it must leave the
    // registry before the test returns.
    forget_handle(&a);
}
