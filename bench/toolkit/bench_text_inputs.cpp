// Costs of the text window on a 10 MB text of 80-column lines in an 80 x 40
// window: a character typed (and taken back) on the first and on the last
// line, and a page down near the end.  Each is measured
// against the least any editor of this buffer must do for it, in the same
// run: walking the lines with memchr up to the last visible one, plus
// moving the text after the cursor by one place for each edit.  The
// counter vs_ref is the ratio of the two; vs_memchr compares with one
// memchr call over the same bytes instead of the line walk (a lower bound
// no line walk reaches).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "raster/clip.h"
#include "raster/screen.h"
#include "toolkit/control_frame.h"
#include "toolkit/mouse.h"
#include "toolkit/text_win.h"

namespace {

const int COLS = 80, ROWS = 40;
const long TEXT_BYTES = 10L * 1024 * 1024;

class HOST : public CONTROL_FRAME {
  public:
    HOST() : CONTROL_FRAME("host", CT_CONTROL_FRAME) { set_coord(0, 0, 1023, 767); }
    void init_control_frame() override {}
};

std::string ten_megabytes() {
    std::string s;
    s.reserve((size_t)TEXT_BYTES + 100);
    long line = 0;
    while ((long)s.size() + 81 <= TEXT_BYTES) {
        std::string l = std::to_string(line++);
        l.resize(COLS, (char)('a' + line % 26));
        s += l;
        s += '\n';
    }
    return s;
}

// The least work: the line walk to the last visible line and, for each
// edit, the text after the cursor moved by one place (in a scratch copy).
struct REFERENCE {
    const char *text;
    long len;
    std::vector<char> scratch;
    REFERENCE(const std::string &t) : text(t.data()), len((long)t.size()), scratch(t.begin(), t.end()) {
        scratch.push_back(0);
        scratch.push_back(0);
    }
    long walk(int last_line) const {
        const char *p = text, *end = text + len;
        for (int l = 0; l < last_line && p < end; l++) {
            const char *nl = static_cast<const char *>(memchr(p, '\n', (size_t)(end - p)));
            if (!nl)
                break;
            p = nl + 1;
        }
        return p - text;
    }
    // One memchr over the first n bytes, for a byte the text lacks.
    const void *scan(long n) const { return memchr(text, 1, (size_t)n); }
    void move_after(long pos, int dir) {
        long n = len - pos + 1;
        if (dir > 0)
            memmove(scratch.data() + pos + 1, scratch.data() + pos, (size_t)n);
        else
            memmove(scratch.data() + pos, scratch.data() + pos + 1, (size_t)n);
    }
};

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

struct SETUP {
    std::string text = ten_megabytes();
    HOST *host = nullptr;
    TEXT_WIN *win = nullptr;
    int lines = 0;
    SETUP(int line_from_end_or_start, bool from_end) {
        init_memory_screen(1024, 768);
        reset_clip_region();
        for (char c : text)
            lines += c == '\n';
        host = new HOST();
        win = new TEXT_WIN("text", 10, 10, 16 + COLS * 9, 16 + ROWS * 16, (int)text.size() + 16, text.c_str());
        host->append_control(win);
        // Placed before the window is shown, so the walk to it draws nothing.
        int target = from_end ? lines - line_from_end_or_start : line_from_end_or_start;
        for (int i = 0; i < target; i++)
            win->write_char_to_text_win(KEY_DOWN);
        host->draw();
    }
    ~SETUP() { delete host; }
    int last_visible() const { return win->get_vscroll() + ROWS - 1; }
};

void type_and_take_back(benchmark::State &state, SETUP &s) {
    REFERENCE ref(s.text);
    double edit = 0, least = 0, bound = 0;
    long bytes = ref.walk(s.last_visible() + 1);
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        s.win->write_char_to_text_win('x');
        s.win->write_char_to_text_win(8);
        edit += seconds_since(t0);
        t0 = std::chrono::steady_clock::now();
        long pos = s.win->get_position();
        for (int dir : {1, -1}) {
            benchmark::DoNotOptimize(ref.walk(s.last_visible()));
            ref.move_after(pos, dir);
        }
        benchmark::ClobberMemory();
        least += seconds_since(t0);
        t0 = std::chrono::steady_clock::now();
        for (int dir : {1, -1}) {
            benchmark::DoNotOptimize(ref.scan(bytes));
            ref.move_after(pos, dir);
        }
        benchmark::ClobberMemory();
        bound += seconds_since(t0);
    }
    state.counters["vs_ref"] = least > 0 ? edit / least : 0;
    state.counters["vs_memchr"] = bound > 0 ? edit / bound : 0;
    state.counters["edit_us"] = benchmark::Counter(edit * 1e6 / (double)state.iterations());
    state.counters["ref_us"] = benchmark::Counter(least * 1e6 / (double)state.iterations());
}

void BM_TextWinTypeOnFirstLine(benchmark::State &state) {
    SETUP s(0, false);
    type_and_take_back(state, s);
}
BENCHMARK(BM_TextWinTypeOnFirstLine)->Unit(benchmark::kMicrosecond);

void BM_TextWinTypeOnLastLine(benchmark::State &state) {
    SETUP s(0, true);
    type_and_take_back(state, s);
}
BENCHMARK(BM_TextWinTypeOnLastLine)->Unit(benchmark::kMicrosecond);

void BM_TextWinPageDownNearTheEnd(benchmark::State &state) {
    // Far enough from the end that a page down moves the whole 38 lines;
    // the cursor on the last row, so that the window scrolls by them.
    SETUP s(200, true);
    REFERENCE ref(s.text);
    double edit = 0, least = 0, bound = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        s.win->write_char_to_text_win(KEY_PAGE_DOWN);
        edit += seconds_since(t0);
        t0 = std::chrono::steady_clock::now();
        long bytes = ref.walk(s.last_visible() + 1);
        least += seconds_since(t0);
        t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(ref.scan(bytes));
        bound += seconds_since(t0);
        // Back to where it was, out of sight, and shown again in full.
        s.win->make_visible(0);
        for (int i = 0; i < ROWS - 1 + ROWS - 2; i++)
            s.win->write_char_to_text_win(KEY_UP);
        for (int i = 0; i < ROWS - 1; i++)
            s.win->write_char_to_text_win(KEY_DOWN);
        s.win->make_visible(1);
        s.win->draw();
    }
    state.counters["vs_ref"] = least > 0 ? edit / least : 0;
    state.counters["vs_memchr"] = bound > 0 ? edit / bound : 0;
    state.counters["edit_us"] = benchmark::Counter(edit * 1e6 / (double)state.iterations());
    state.counters["ref_us"] = benchmark::Counter(least * 1e6 / (double)state.iterations());
}
BENCHMARK(BM_TextWinPageDownNearTheEnd)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
