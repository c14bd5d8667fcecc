// The compiled machine against the token machine: the same programs, run in
// fresh processes on each, must write the same text (script output and
// reports, err_log) and leave the same values.  A corpus of programs that
// reach the machine's corners (flags, failures, limits, every operand kind)
// and 1,200 generated ones (a fixed seed, so a failure can be rerun).
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "script/qel.h"
#include "script/statement.h"
#include "settings/err_log.h"

using namespace QEL;

namespace {

const char *const watched[] = {"a", "b", "c", "i", "j", "k", "s", "t", "r", "p.x", "p.y"};

// Runs a program in a child process on one machine; what it wrote, its
// result and the values it left.  With an entry, the procedure of that name
// is then called twice from C++ (as forms, code objects and the start-up
// script call one) with the arguments 5 and 3.
std::string run_on(const std::string &text, bool plain, const char *entry = nullptr) {
    int fds[2];
    if (pipe(fds) != 0)
        return "<pipe>";
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        alarm(10);   // a program that never ends shows as a difference
        plain_machine = plain;
        FILE *log = tmpfile();
        err_log = log;
        init();
        IFILE in(text.c_str());
        STATEMENT *s = nullptr;
        {
            SCRIPT_GUARD guard;
            try {
                s = process_file(&in);
            } catch (SCRIPT_ERROR &) {
            }
        }
        int ok = s ? s->execute() : -1;
        fprintf(log, "\n== result %d level %d\n", ok, eval.level);
        for (int i = 0; entry && i < 2; ++i) {
            TOKEN args[2] = {TOKEN(5), TOKEN(3)};
            TOKEN r = eval.invoke_qel_proc(find_symbol(entry), 2, args);
            bool number = r.tok_type == VALUE_TOKEN && r.value.type == INT_VALUE;
            fprintf(log, "\n== call %d: error %d value %d; level %d frames %d depth %d\n", i, r.is_error() ? 1 : 0,
                    number ? r.value.ival : -999, eval.level, eval.proc_stk_frame_stk_ptr, eval.run_depth);
        }
        for (const char *name : watched) {
            VALUE v = symbol_table.get_value(name);
            fprintf(log, "%s: %d %s\n", name, v.type, v.type == ARRAY_VALUE ? "<array>" : v.get_str());
        }
        fflush(log);
        rewind(log);
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, log)) > 0)
            if (write(fds[1], buf, n) < 0)
                break;
        _exit(0);
    }
    close(fds[1]);
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        out.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status))
        out += "<child ended by signal>";
    return out;
}

void expect_same(const std::string &text, const char *entry = nullptr) {
    std::string plain = run_on(text, true, entry), compiled = run_on(text, false, entry);
    EXPECT_EQ(plain, compiled) << "program:\n" << text;
}

// Programs written to reach the corners where the two machines could part.
const char *const corpus[] = {
    // integers, floats, strings, mixed
    "a = 7 / 2\nb = -7 / 2\nc = 7 % -2\nprintf(a, ' ', b, ' ', c, ' ', 7.0 / 2, ' ', '10' + 5, ' ', 7 % '2')\n",
    "a = 2147483647\na += 1\nb = a * 3\nc = -a\nprintf(a, b, c, a / -1, a % -1)\n",
    "a = 5\na /= 0\nprintf(a)\nb = 1 % 0\n",
    "s = 'ab'\ns += 'cd'\nt = s - 'ab'\nprintf(s, t, s == 'abcd', 'abc' >= 5, 'abc' <= 5)\n",
    "a = 1.5\nb = a * 2 + 1\nc = a < 2\ni = a\ni += 1\nprintf(a, b, c, i)\n",
    "a = 'x'\na += 1\nb = 3\nb += 'x'\nprintf(a, b)\n",
    "a = 3\nb = a + @0\n",
    "a = 1 << 33\nb = -8 >> 1\nc = !0 + ~0\nprintf(a, b, c, 5 & 3, 5 | 3, 5 ^ 3, 1 && 0, 0 || 2)\n",
    // arrays and structures
    "r = array(5)\nfor i = 0 while i < 5 step i += 1 do\nr[i] = i * i\ndone\ns = 0\nfor i = 0 while i < 5 step i += 1 do\n"
    "s += r[i]\ndone\nprintf(s, $ r)\n",
    "r = array(3)\nr[1] = 'x'\na = r[1] + 1\nr[5] = 1\nprintf('not reached')\n",
    "r = array(3)\nr[0] += 1\nprintf(r[0])\nr[0] = 4\nr[0] += 2\nr[0] -= 1\nr[0] *= 3\nprintf(r[0])\n",
    "r = array(2, 3)\nr[1, 2] = 5\na = r[1, 2] + 1\nprintf(a)\nb = r[2] + 1\n",
    "p = struct()\np.x = 1\np.y = p.x + 2\np.x += p.y\nprintf(p.x, p.y, p.z)\na = p.q + 1\n",
    "r = array(2)\na = r[-1]\n",
    // elements: values of every kind, compound assignment, elements that
    // hold arrays and structures, references to elements
    "r = array(4)\nr[0] = 'ab'\nr[0] += 'cd'\nr[1] = 1.5\nr[1] *= 2\nr[2] = r[0]\nr[2] += 'e'\nr[3] = 7\nr[3] /= 0\n"
    "printf(r[0], r[1], r[2], is_valid(r[3]))\nr[3] = 7\nr[3] -= 0.5\nprintf($ r)\nr[1] %= 0\nprintf(r[3])\n",
    "r = array(3)\nr[0] = array(2)\nr[0][1] = 5\nr[1] = r\nr[0][1] += 1\nprintf(r[0][1], r[1][0][1], $ r)\na = r[0][2]\n",
    "r = array(2)\nr[0] = array(2, 2)\nr[0][1, 1] = 3\nprintf(r[0][1, 1])\na = r[0][1]\n",
    "r = array(3)\nr[1].x = 4\nr[1].y = r[1].x * 2\nr[2] = r[1]\nr[2].x += 1\nprintf(r[1].x, r[1].y, r[2].x, $ r)\n"
    "a = r[0].x + 1\n",
    "r = array(2, 3)\nfor i = 0 while i < 2 step i += 1 do\nfor j = 0 while j < 3 step j += 1 do\nr[i, j] = i * 10 + j\n"
    "done\ndone\nprintf(export(r))\nb = r[1, 3]\n",
    "proc setit\n@0 = @1\n@0 += 1\nreturn @0\nendproc\nr = array(3)\na = setit(r[1], 4)\nb = setit(r[2], 'x')\n"
    "printf(a, b, $ r)\nsetit(r[3], 0)\n",
    "proc first\nc = @0\nreturn c[0]\nendproc\nr = array(2)\nr[0] = 'q'\ns = first(r)\nt = array(1)\nt[0] = r\n"
    "printf(s, first(t[0]), export(t[0]), export(r[1]))\ninvalidate(r[0])\nprintf(is_valid(r[0]))\n",
    "r = array(3)\nr[0] = 1\nr[2] = 'z'\nt = extend_array(r, 5)\nt[4] = t[2] + 'y'\nr[0] = 9\nprintf(t[0], $ t, $ r)\n"
    "s = r\ns[0] = 3\nprintf(r[0], s[0])\n",
    // control flow and flags
    "s = 0\ni = 0\nwhile i < 20 do\ni += 1\nif i % 3 == 0 then\ncontinue\nendif\nif i > 15 then\nbreak\nendif\ns += i\n"
    "done\nprintf(s, i)\n",
    "s = 0\nfor i = 0 while i < 10 step i += 1 do\nif i == 2 then\ncontinue\nendif\nfor j = 0 while j < 10 step j += 1 do\n"
    "if j > i then\nbreak\nendif\ns += j\ndone\nif i == 7 then\nbreak\nendif\ndone\nprintf(s, i, j)\n",
    "proc f\nfor i = 0 while i < 10 step i += 1 do\nif i == @0 then\nreturn i * 10\nendif\ndone\nreturn -1\nendproc\n"
    "printf(f(3), f(20), i)\n",
    "proc g\nwhile 1 do\nreturn @0 + 1\ndone\nendproc\na = g(4)\nb = g(a)\nprintf(a, b)\n",
    "proc h\nbreak\nendproc\ns = 0\nfor i = 0 while i < 5 step i += 1 do\nh()\ns += 1\ndone\nprintf(s, i)\n",
    "proc h\ncontinue\nendproc\ns = 0\nfor i = 0 while i < 5 step i += 1 do\nh()\ns += 1\ndone\nprintf(s, i)\n",
    "for i = 0 while i < 3 step i += 1 do\nprintf(i)\ndone\nfor while i < 6 step i += 1 do\nprintf(i)\ndone\n",
    "i = 0\nwhile i do\ni += 1\ndone\nwhile i < 3 do\ni += 1\nendif\n",
    "break\nprintf('after')\n",
    "if 1 then\nreturn 5\nendif\nprintf('after')\n",
    "a = 0\nif a then\nb = 1\nelse if a == 0 then\nb = 2\nelse\nb = 3\nendif\nif 'x' then\nc = 1\nelse\nc = 2\nendif\n",
    "i = 0\nwhile i < 'q' do\ni += 1\nif i > 3 then\nbreak\nendif\ndone\nprintf(i)\n",
    "r = array(2)\nif r then\na = 1\nendif\n",
    // procedures
    "proc fib\nif @0 < 2 then\nreturn @0\nendif\nreturn fib(@0 - 1) + fib(@0 - 2)\nendproc\nprintf(fib(15))\n",
    "proc f\nreturn argcnt() * 100 + @1\nendproc\nprintf(f(1, 2, 3), f(1))\n",
    "proc setit\n@0 = 9\nendproc\na = 1\nsetit(a)\nprintf(a)\n",
    "proc deep\nreturn deep(@0 + 1)\nendproc\na = deep(0)\nprintf('after')\n",
    "proc noret\na = @0\nendproc\nb = noret(3)\nprintf(is_valid(b), a)\n",
    "proc f\nreturn 'x' + @0\nendproc\nprintf(f(1), f('y'))\n",
    // the stack
    "a = 1 + 2\n1 2 3\nprintf(a)\n",
    "proc f\nreturn @0\nendproc\nk = f(f(f(f(1))))\nprintf(k)\n",
    "printf(exec('1 + 2'), obey('int', 2.7))\n",
    // what a procedure hands back: every kind of value, a variable, nothing,
    // what a failed body leaves, values left above the result
    "proc fi\nreturn @0\nendproc\nproc ff\nreturn 1.5 * @0\nendproc\nproc fs\nreturn 'v' + @0\nendproc\n"
    "proc fa\nr = array(2)\nr[0] = @0\nreturn r\nendproc\nproc fp\np = struct()\np.x = @0\nreturn p\nendproc\n"
    "a = fi(3)\nb = ff(2)\nc = fs(1)\nk = fa(7)\nt = fp(4)\nprintf(a, b, c, k[0], t.x, fi('s'), fi(2.5))\n",
    "proc rv\nreturn s\nendproc\ns = 'one'\nt = rv()\ns = 'two'\nprintf(t, rv())\nk = array(2)\ns = k\nj = rv()\n"
    "j[1] = 5\nprintf(is_valid(k[1]), j[1])\n",
    "proc none\na = @0\nendproc\nb = none(3)\nprintf(is_valid(b), a)\nproc bad\na = r[9]\nreturn 1\nendproc\n"
    "proc bad2\nreturn 1 + p.z\nendproc\nr = array(2)\np = struct()\nb = bad(1)\nc = bad2(2)\n"
    "printf(is_valid(b), is_valid(c), 'after')\nproc lastexpr\n@0 + 1\nendproc\nproc twice\nlastexpr(@0)\n"
    "return lastexpr(@0) + 1\nendproc\nb = lastexpr(4)\nprintf(is_valid(b), twice(1))\n",
    "proc q\nreturn @0 * 2 + 1\nendproc\nprintf(q(4), q(2147483647), q(1.5))\nprintf(q('a'))\nprintf(q())\n",
    "proc missing\nreturn @0 + @2\nendproc\nprintf(missing(1, 2, 3))\nprintf(missing(1, 2))\n",
    // an element left on top as a body's result, taken by a statement and
    // by an expression
    "proc el\nc = @0\nc[1]\nendproc\nproc elr\nc = @0\nreturn c[1]\nendproc\nr = array(3)\nr[1] = 'w'\nx = el(r)\n"
    "printf(is_valid(x))\ny = elr(r) + 'z'\nprintf(y)\nr[1] = 5\nprintf(elr(r) * 2)\nprintf(el(r) + 1)\nr[1] = r\nk = elr(r)\n"
    "printf(k[1])\n",
    // recursion returning strings and floats, arguments of every kind
    "proc cat\nif @0 <= 0 then\nreturn ''\nendif\nreturn cat(@0 - 1, @1) + @1\nendproc\nprintf(cat(5, 'x'), ' ', cat(3, 1))\n"
    "proc half\nif @0 < 1 then\nreturn 0.5\nendif\nreturn half(@0 - 1) * 2\nendproc\nprintf(half(4), ' ', half('2'))\n",
    "proc inc\nreturn @0 + 1\nendproc\nr = array(2)\nr[1] = 8\np = struct()\np.x = 4\na = 5\n"
    "printf(inc(a), ' ', inc(a + 0), ' ', inc(r[1]), ' ', inc(p.x), ' ', inc(inc(inc(a))), ' ', inc('s'))\n"
    "printf(inc(r[0]))\n",
    "proc sum\ns = 0\nfor i = 0 while i < argcnt() step i += 1 do\ns += @i\ndone\nreturn s\nendproc\n"
    "printf(sum(1, 2, 3), ' ', sum(), ' ', sum(2147483647, 1))\nprintf(sum(1, 'x'))\n",
    "proc find\nfor i = 0 while i < 5 step i += 1 do\nj = 0\nwhile j < 5 do\nif i * j == @0 then\nreturn i * 10 + j\n"
    "endif\nj += 1\ndone\ndone\nreturn -1\nendproc\nprintf(find(6), ' ', find(7), ' ', find(0), ' ', i, ' ', j)\n",
    "proc ack\nif @0 == 0 then\nreturn @1 + 1\nendif\nif @1 == 0 then\nreturn ack(@0 - 1, 1)\nendif\n"
    "return ack(@0 - 1, ack(@0, @1 - 1))\nendproc\nprintf(ack(2, 3))\n",
    "a = exec('for i = 0 while i < 3 step i += 1 do\nb = i\ndone\n')\nprintf(b, i)\n",
    // calls inside calls: every kind of value handed up through the levels
    "proc up1\nr = array(2)\nr[1] = @0\nreturn r\nendproc\nproc up2\nreturn up1(@0)\nendproc\n"
    "proc up3\nq = up2(@0)\nreturn q[1]\nendproc\nproc st\np = struct()\np.x = up3(@0)\nreturn p\nendproc\n"
    "proc mem\nq = st(@0)\nreturn q.x\nendproc\nprintf(up3(5), ' ', up3('w'), ' ', up3(1.5), ' ', mem(7))\n"
    "p = st(2)\na = up2(4)\nb = up3(up3(6))\nc = mem(up2(1))\nprintf($ a, is_valid(c))\n",
    "proc pick\nc = @0\nreturn c[@1]\nendproc\nproc pick2\nreturn pick(@0, @1)\nendproc\nproc whole\nreturn s\nendproc\n"
    "proc whole2\nreturn whole()\nendproc\nr = array(3)\nr[0] = array(2)\nr[2] = 'z'\ns = 'one'\n"
    "a = pick2(r, 2)\nb = pick2(r, 0)\nc = pick2(r, 5)\nt = whole2()\ns = 'two'\nprintf(a, is_valid(c), t, whole2())\n",
    // errors inside nested bodies end only that body; flags set in a
    // nested body reach the caller as they would one level up
    "proc e3\nq = array(@0)\nreturn 3\nendproc\nproc e2\nb = e3(@0)\nreturn is_valid(b) * 10 + @1\nendproc\n"
    "proc e1\nreturn e2(@0, @1) + 100\nendproc\nprintf(e1(-1, 4), ' ', e1(2, 4), ' ', e1(-1, 5))\nr = array(2)\n"
    "proc e4\nreturn r[1, 1]\nendproc\nproc e5\nk = e4()\nreturn 1 + e4()\nendproc\nc = e5()\n"
    "proc e6\nfor i = 0 while i < 3 step i += 1 do\nj = e4()\ndone\nreturn i\nendproc\n"
    "printf(is_valid(k), is_valid(c), e6(), e1(e1(-1, 1), 2))\n",
    "proc hb\nif @0 == 2 then\nbreak\nendif\nreturn @0\nendproc\nproc mid\nk = hb(@0)\nreturn k + 10\nendproc\n"
    "s = 0\nfor i = 0 while i < 5 step i += 1 do\ns += mid(i)\ndone\nprintf(s, ' ', i, ' ', k)\n"
    "proc hc\nfor j = 0 while j < 4 step j += 1 do\nif j == 1 then\ncontinue\nendif\nif j == @0 then\nbreak\nendif\n"
    "done\nreturn j\nendproc\nproc hd\nreturn hc(@0) * 2\nendproc\nproc he\ncontinue\nendproc\nproc hf\nhe()\nt += 1\nendproc\n"
    "t = 0\nfor i = 0 while i < 3 step i += 1 do\nhf()\nt += 10\ndone\nprintf(hd(2), ' ', hd(1), ' ', hd(9), ' ', t)\n",
    // a return at the top of a body and inside its branch: a string, a
    // float, with a bare value left below it, through two levels
    "proc r1\nif @0 > 1 then\nreturn 'big'\nendif\n@0 + 1\nreturn 7.5\nendproc\nproc r2\na = 5\na\nb = r1(@0)\n"
    "return b\nendproc\nproc r3\nreturn r2(@0) + r1(@0 - 1)\nendproc\n"
    "printf(r1(0), ' ', r1(2), ' ', r2(0), ' ', r2(3), ' ', r3(1))\nprintf(r3(5))\nc = r1()\nprintf(c)\n",
    // mutual recursion; wrong argument counts at every level
    "proc od\nreturn 'stub'\nendproc\nproc ev\nif @0 == 0 then\nreturn 1\nendif\nreturn od(@0 - 1)\nendproc\n"
    "printf(ev(2), ev(0))\nproc od\nif @0 == 0 then\nreturn 0\nendif\nreturn ev(@0 - 1)\nendproc\n"
    "printf(ev(10), od(7), ev(301), od(300))\na = od()\nb = ev('x')\n",
    "proc two\nreturn @0 * 10 + @1\nendproc\nproc w\nreturn two(@0) + two(@0, 1, 2) + argcnt()\nendproc\n"
    "proc w2\nreturn w(@0, @1) + w()\nendproc\nprintf(w(3), ' ', w(3, 4))\na = two()\nb = w()\nc = w2(1)\n",
    // recursion to the bounds and past them: the frames, the stack
    "proc nz\nk += 1\nif k >= @0 then\nreturn k\nendif\nreturn nz(@0)\nendproc\nk = 0\na = nz(300)\nk = 0\n"
    "proc ny\nk += 1\nif k >= 999 then\nreturn k\nendif\nreturn ny()\nendproc\nb = ny()\nprintf(a, ' ', b)\nk = 0\n"
    "proc nx\nk += 1\nreturn nx()\nendproc\nc = nx()\nprintf('not reached')\n",
    "proc down\nif @0 <= 0 then\nreturn 'end'\nendif\nreturn down(@0 - 1)\nendproc\nprintf(down(10), down(300))\n"
    "s = down(900)\nprintf(s)\nt = down(1200)\nprintf('not reached')\n",
};

TEST(Machines, CorpusRunsAlikeOnBoth) {
    for (const char *p : corpus)
        expect_same(p);
}

// Procedures called from C++, whose bodies call others: a recursion, an
// error and a break deep inside, a runaway that ends the call with the
// machine at rest.
const char *const called_from_cpp[] = {
    "proc entry\nif @0 <= 0 then\nreturn @1\nendif\nreturn entry(@0 - 1, @1 + 1) + 1\nendproc\n",
    "c = array(4)\nproc ce\nq = c[@0]\nreturn 1\nendproc\nproc ce2\nk = ce(@0)\nreturn k + 10\nendproc\n"
    "proc entry\nk = ce2(@0)\nreturn ce2(@1) + is_valid(k) * 100 + ce(@0, 1)\nendproc\n",
    "proc hb\nif @0 == 1 then\nbreak\nendif\nreturn @0\nendproc\nproc entry\ns = 0\n"
    "for i = 0 while i < @0 step i += 1 do\ns += hb(i)\ndone\nreturn s * 10 + i\nendproc\n",
    "proc entry\nk = @0\nreturn entry(@0, @1)\nendproc\n",
    "proc ce\nreturn c[@0]\nendproc\nproc entry\nc = 'x'\nreturn ce(@1) + @0\nendproc\n",
};

TEST(Machines, CallsFromCppRunAlikeOnBoth) {
    for (const char *p : called_from_cpp)
        expect_same(p, "entry");
}

// Every integer operator with each kind of right operand (a literal, a
// variable, a procedure argument) and the values that have cases of their
// own on the left and the right, and pairs equal and one apart (where < and
// <= part): a procedure that works them out, called with each pair (the
// last pair lacks an argument, and its failed call ends the program).
TEST(Machines, IntegerStepsOfEveryOperandKindRunAlike) {
    static const char *const ops[] = {"+", "-", "*", "/", "%", "<", "<=", ">", ">=", "==", "!=", "&", "|", "^", "&&", "||"};
    static const char *const pairs[] = {"7, 2", "-7, -1", "2147483647, 0", "-2147483647 - 1, -1", "'5', 2", "1.5, 2", "3, 'x'", "0, 3", "2, 2", "3, 2", "2, 3", "6"};
    for (const char *op : ops) {
        std::string o = op;
        std::string text = "proc h\na = @0 " + o + " @1\nb = @0 " + o + " 3\nc = @1 " + o + " k\nj = (@0 " + o + " k) " + o +
                           " @1\nreturn (k " + o + " @0) " + o + " 2\nendproc\n";
        for (const char *args : pairs)
            text += "k = -1\ns = h(" + std::string(args) + ")\nprintf(s, ' ', a, ' ', b, ' ', c, ' ', j)\nk = 0\ns = h(" +
                    args + ")\nprintf(s, ' ', a, ' ', b, ' ', c, ' ', j)\n";
        expect_same(text);
    }
}

// One operator between an argument or a variable and a literal, where a
// value is pushed (a call's argument, a returned value) and where it is
// tested (a branch, a loop's condition), with every operator and the
// literals that have cases of their own; the operand an integer at the
// extremes, a string, a float, or missing (the last call, which ends the
// program).
TEST(Machines, OneOperatorOfAnOperandAndALiteralRunsAlike) {
    static const char *const ops[] = {"+", "-", "*", "/", "%", "<", "<=", ">", ">=", "==", "!=", "&", "|", "^", "&&", "||"};
    static const char *const literals[] = {"3", "0", "-1", "2147483647"};
    static const char *const values[] = {"7", "-7", "0", "3", "2", "2147483647", "-2147483647 - 1", "'5'", "'x'", "1.5", ""};
    for (const char *op : ops) {
        for (const char *lit : literals) {
            std::string e = std::string(" ") + op + " " + lit;
            std::string text = "proc g\nreturn @0\nendproc\nproc h\nk = @0\na = g(@0" + e + ")\nb = g(k" + e +
                               ")\nc = 0\nif @0" + e + " then\nc += 1\nendif\nif k" + e +
                               " then\nc += 2\nendif\nfor i = -2 while i" + e +
                               " step i += 1 do\nif i > 2 then\nbreak\nendif\nc += 10\ndone\nj = 0\n"
                               "while @0" + e + " do\nj += 1\nif j > 1 then\nbreak\nendif\ndone\nreturn @0" + e +
                               "\nendproc\n";
            for (const char *v : values)
                text += "s = h(" + std::string(v) + ")\nprintf(s, ' ', a, ' ', b, ' ', c, ' ', i, ' ', j)\n";
            expect_same(text);
        }
    }
}

// Random programs over a few variables: integers mostly, with the values
// that have cases of their own (0, -1, the largest integer), some floats
// and strings, arrays and a structure, branches, loops with break and
// continue, and procedures.
class GENERATOR {
  public:
    explicit GENERATOR(unsigned seed) : rnd(seed) {}

    std::string program() {
        out.clear();
        loops = 0;
        in_proc = false;
        out += "r = array(4)\np = struct()\np.x = 1\np.y = 2\n";
        if (pick(3) == 0) {
            in_proc = true;
            out += "proc f\n";
            block(2);
            out += "return " + expr(2) + "\nendproc\n";
            in_proc = false;
            have_proc = true;
        } else {
            have_proc = false;
        }
        block(3);
        out += "printf(a, ' ', b, ' ', c, ' ', s)\n";
        return out;
    }

  private:
    int pick(int n) { return static_cast<int>(rnd() % static_cast<unsigned>(n)); }

    // Variables the program assigns; the loop counters are only read.
    std::string var() {
        static const char *const v[] = {"a", "b", "c", "s"};
        return v[pick(4)];
    }
    std::string read_var() {
        static const char *const v[] = {"a", "b", "c", "s", "i", "j", "k"};
        return v[pick(7)];
    }
    std::string operand() {
        switch (pick(12)) {
        case 0:
            return "0";
        case 1:
            return "-1";
        case 2:
            return "2147483647";
        case 3:
            return pick(4) ? std::to_string(pick(10)) : "1.5";
        case 4:
            return "'" + std::string(1, static_cast<char>('0' + pick(10))) + "'";
        case 5:
            return "r[" + std::to_string(pick(5)) + "]";
        case 6:
            return pick(2) ? "p.x" : "p.y";
        case 7:
            if (in_proc)
                return "@" + std::to_string(pick(2));
            return have_proc && pick(2) ? "f(" + operand() + ")" : read_var();
        default:
            return read_var();
        }
    }
    std::string expr(int depth) {
        if (depth == 0 || pick(3) == 0)
            return operand();
        static const char *const ops[] = {"+", "-", "*", "/", "%", "<", "<=", ">", ">=", "==", "!=", "&", "|", "^", "&&", "||"};
        if (pick(8) == 0)
            return (pick(2) ? "-" : "!") + std::string("(") + expr(depth - 1) + ")";
        return "(" + expr(depth - 1) + " " + ops[pick(16)] + " " + expr(depth - 1) + ")";
    }
    void statement(int depth) {
        int k = pick(depth > 0 ? 10 : 6);
        static const char *const assigns[] = {"=", "+=", "-=", "*=", "/=", "%=", "&=", "|="};
        switch (k) {
        case 0:
        case 1:
        case 2:
            out += var() + " " + assigns[pick(8)] + " " + expr(2) + "\n";
            break;
        case 3:
            out += "r[" + std::to_string(pick(4)) + "] " + assigns[pick(3)] + " " + expr(1) + "\n";
            break;
        case 4:
            out += std::string(pick(2) ? "p.x" : "p.y") + " " + assigns[pick(3)] + " " + expr(1) + "\n";
            break;
        case 5:
            if (loops > 0 && pick(3) == 0)
                out += pick(2) ? "break\n" : "continue\n";
            else
                out += "printf(" + expr(2) + ")\n";
            break;
        case 6:
        case 7:
            out += "if " + expr(2) + " then\n";
            block(depth - 1);
            if (pick(2)) {
                out += "else\n";
                block(depth - 1);
            }
            out += "endif\n";
            break;
        case 8: {
            static const char *const counters[] = {"i", "j", "t"};
            std::string v = counters[loops % 3];
            out += "for " + v + " = " + std::to_string(pick(3)) + " while " + v + " < " + std::to_string(pick(6)) +
                   " step " + v + " += 1 do\n";
            ++loops;
            block(depth - 1);
            --loops;
            out += "done\n";
            break;
        }
        default: {
            static const char *const counters[] = {"k", "m", "n"};
            std::string v = counters[loops % 3];
            out += v + " = 0\nwhile " + v + " < " + std::to_string(pick(5)) + " && " + expr(1) + " do\n" + v + " += 1\n";
            ++loops;
            block(depth - 1);
            --loops;
            out += "done\n";
            break;
        }
        }
    }
    void block(int depth) {
        int n = 1 + pick(4);
        for (int i = 0; i < n; ++i)
            statement(depth);
    }

    std::mt19937 rnd;
    std::string out;
    int loops = 0;
    bool in_proc = false;
    bool have_proc = false;
};

TEST(Machines, GeneratedProgramsRunAlikeOnBoth) {
    GENERATOR g(20261219);
    int differ = 0;
    for (int n = 0; n < 1200 && differ < 3; ++n) {
        std::string text = g.program();
        std::string plain = run_on(text, true), compiled = run_on(text, false);
        if (plain != compiled) {
            ++differ;
            ADD_FAILURE() << "program " << n << ":\n" << text << "\nplain:\n" << plain << "\ncompiled:\n" << compiled;
        }
    }
}

}   // namespace
