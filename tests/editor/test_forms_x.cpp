// Script forms in the real program: a start-up script builds a form whose
// controls call script procedures, driven with real input.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "editor/startup_support.h"
#include "support/xinput.h"
#include "support/xvfb.h"

using namespace startup;

namespace {

// The form along the bottom of the screen, below the start-up windows.
// Every procedure writes one tagged line into the error log; "h" is 1 when
// the handle it got is the control's own.
const char *kFormScript = R"QEL(
proc fx_btn
? 'btn ' + $ (@0 == fx_hb) + ' ' + $ argcnt()
endproc
proc fx_click
? 'lb ' + $ (@0 == fx_hl) + ' ' + $ @1 + ' ' + $ @2
endproc
proc fx_check
? 'cf ' + $ (@0 == fx_hc) + ' ' + $ @1
endproc
proc fx_right
? 'pic ' + $ (@0 == fx_hp) + ' ' + $ @1 + ' ' + $ @2
endproc
proc fx_paint
draw_solid_box(404, 620, 423, 639, 5)
endproc
proc fx_spin
? 'sp ' + $ (@0 == fx_hs) + ' ' + $ (@1 / 2)
endproc
proc fx_text
? 'tb ' + $ (@0 == fx_ht) + ' ' + @1
endproc
proc fx_delete_own
delete_control(@0)
? 'deleted'
endproc
proc fx_dismiss_own
dismiss_control(@0)
? 'dismissed'
endproc
fx_c = array(9)
proc fx_add
fx_e = struct()
fx_e.type = @0
fx_e.control_name = @1
fx_e.x = @2
fx_e.y = @3
fx_e.width = @4
fx_e.height = @5
fx_c[fx_n] = fx_e
fx_n += 1
endproc
fx_n = 0
fx_add('button', 'b', 20, 616, 80, 26)
fx_c[0].caption = 'Press'
fx_c[0].pressed_func_name = 'fx_btn'
fx_add('button', 'late', 20, 646, 80, 26)
fx_c[1].pressed_func_name = 'fx_late'
fx_add('button', 'del', 20, 676, 80, 26)
fx_c[2].pressed_func_name = 'fx_delete_own'
fx_add('button', 'dis', 20, 706, 80, 26)
fx_c[3].pressed_func_name = 'fx_dismiss_own'
fx_add('listbox', 'lb', 120, 616, 160, 100)
fx_c[4].click_func_name = 'fx_click'
fx_c[4].dbl_click_func_name = ''
fx_c[4].option_list = array(4)
fx_c[4].option_list[0] = 'one'
fx_c[4].option_list[1] = 'two'
fx_c[4].option_list[3] = 'three'
fx_c[5] = struct()
fx_c[5].type = 'check_frame'
fx_c[5].control_name = 'cf'
fx_c[5].log_func_name = 'fx_check'
fx_c[5].checkbox_list = array(3)
for fx_i = 0 while fx_i < 3 step fx_i += 1 do
fx_e = struct()
fx_e.control_name = 'box' + $ fx_i
fx_e.x = 300 + 30 * fx_i
fx_e.y = 620
fx_e.exclusive = 0
fx_c[5].checkbox_list[fx_i] = fx_e
done
fx_n = 6
fx_add('picture', 'pic', 400, 616, 120, 100)
fx_c[6].draw_func_name = 'fx_paint'
fx_c[6].right_MB_pressed_fname = 'fx_right'
fx_add('spinner', 'sp', 540, 620, 100, 24)
fx_c[7].value = 4
fx_c[7].log_func_name = 'fx_spin'
fx_add('textbox', 'tb', 660, 620, 150, 24)
fx_c[8].text = ''
fx_c[8].complete_func_name = 'fx_text'
fx_c[8].abort_func_name = ''
fx_s = struct()
fx_s.type = 'frame'
fx_s.control_name = 'fx_form'
fx_s.x = 0
fx_s.y = 604
fx_s.width = 1024
fx_s.height = 164
fx_s.control_list = fx_c
fx_f = form(fx_s)
fx_hb = locate_control(fx_f, 'b')
fx_hl = locate_control(fx_f, 'lb')
fx_hc = locate_control(fx_f, 'cf')
fx_hp = locate_control(fx_f, 'pic')
fx_hs = locate_control(fx_f, 'sp')
fx_ht = locate_control(fx_f, 'tb')
exec('proc fx_late
? "late"
endproc
')
exec('fx_late()')
? 'form built'
)QEL";

class FormsX : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(x_.ok()) << "Xvfb did not start";
        write_file(inst_.launch + "/qel.ini", read_file(inst_.launch + "/qel.ini") + kFormScript);
        ASSERT_TRUE(prog_.start({inst_.program()}, x_.display(), {}, inst_.work));
        ASSERT_TRUE(in_.ok());
        ASSERT_TRUE(in_.find_window(5000)) << prog_.err_text();
        for (int waited = 0; waited < 5000 && prog_.err_text().empty(); waited += 10)
            in_.pause_ms(10);
        ASSERT_EQ(prog_.err_text(), "SIGINT not caught by app under Linux\n");
    }
    // Ctrl-L: a screen dump, and the barrier after which everything sent
    // before has been handled.
    Dump dump() {
        in_.key(XK_l, true);
        Dump d = wait_for_dump(inst_.dump_name(dumps_++));
        EXPECT_TRUE(d.ok()) << "no screen dump " << dumps_ - 1;
        last_handled_ = std::chrono::steady_clock::now();
        return d;
    }
    // Presses closer together than the multi-click time would count as
    // double clicks: each waits 400 ms from the last barrier.
    void click_at(int x, int y, int button = 1) {
        auto since = std::chrono::steady_clock::now() - last_handled_;
        int wait_ms = 400 - (int)std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
        if (wait_ms > 0)
            in_.pause_ms(wait_ms);
        in_.move(x, y);
        in_.click(button);
        dump();
    }
    // The lines the procedures wrote since the last call.
    std::vector<std::string> new_lines() {
        std::vector<std::string> out;
        std::string log = inst_.err_log();
        size_t at = seen_;
        while (at < log.size()) {
            size_t e = log.find('\n', at);
            if (e == std::string::npos)
                break;
            out.push_back(log.substr(at, e - at));
            at = e + 1;
        }
        seen_ = at;
        return out;
    }
    static bool has(const std::vector<std::string> &lines, const std::string &line) {
        for (const std::string &l : lines)
            if (l == line)
                return true;
        return false;
    }

    XvfbServer x_{GetParam()};
    Install inst_;
    XProgram prog_;
    XInput in_{x_.display()};
    int dumps_ = 0;
    size_t seen_ = 0;
    std::chrono::steady_clock::time_point last_handled_{};
};

TEST_P(FormsX, EventsCallTheirProcedures) {
    // The start-up windows, then the form gets the focus.
    const int ok_x = 212 + 270 + 30, ok_y = 120 + 436 + 14;
    dump();
    click_at(ok_x, ok_y);
    click_at(ok_x, ok_y);
    std::vector<std::string> lines = new_lines();
    ASSERT_TRUE(has(lines, "\"form built\"")) << inst_.err_log();
    ASSERT_TRUE(has(lines, "\"late\"")) << "the late procedure exists";
    click_at(500, 760);
    Dump shown = dump();
    ASSERT_TRUE(shown.ok());
    // The picture field's draw procedure painted its square.
    EXPECT_EQ(shown.at(404, 620), 5);
    EXPECT_EQ(shown.at(423, 639), 5);
    EXPECT_NE(shown.at(424, 640), 5);
    new_lines();

    click_at(60, 629);
    EXPECT_TRUE(has(new_lines(), "\"btn 1 1\"")) << inst_.err_log();
    // A procedure defined (at run time) after the form was built is not
    // called.
    click_at(60, 659);
    EXPECT_TRUE(new_lines().empty()) << inst_.err_log();

    // The second text of the list (row 1): index 1, column 0.
    const int row_h = 13;
    click_at(160, 616 + 4 + row_h + row_h / 2);
    EXPECT_TRUE(has(new_lines(), "\"lb 1 1 0\"")) << inst_.err_log();

    // The three boxes give 1, 2 and 4.
    for (int i = 0; i < 3; i++)
        click_at(300 + 30 * i + 5, 625);
    std::vector<std::string> cf = new_lines();
    EXPECT_TRUE(has(cf, "\"cf 1 1\"")) << inst_.err_log();
    EXPECT_TRUE(has(cf, "\"cf 1 3\"")) << inst_.err_log();
    EXPECT_TRUE(has(cf, "\"cf 1 7\"")) << inst_.err_log();

    // No left-press procedure: a left press calls nothing; the right one gets
    // the offset from the control's corner.
    click_at(430, 650, 1);
    EXPECT_TRUE(new_lines().empty()) << inst_.err_log();
    click_at(410, 626, 3);
    EXPECT_TRUE(has(new_lines(), "\"pic 1 10 10\"")) << inst_.err_log();

    // The spinner's up arrow: 5 as a float.
    click_at(540 + 100 - 4, 620 + 3);
    EXPECT_TRUE(has(new_lines(), "\"sp 1 2.5\"")) << inst_.err_log();

    // Text typed into the text box and completed.
    click_at(700, 632);
    in_.key(XK_a);
    in_.key(XK_b);
    in_.key(XK_Return);
    dump();
    EXPECT_TRUE(has(new_lines(), "\"tb 1 ab\"")) << inst_.err_log();

    // A button that deletes itself, then one that dismisses its form.
    click_at(60, 689);
    EXPECT_TRUE(has(new_lines(), "\"deleted\"")) << inst_.err_log();
    Dump gone = dump();
    EXPECT_EQ(gone.at(60, 689), shown.at(110, 689)) << "the button is erased to the frame's face";
    click_at(60, 719);
    EXPECT_TRUE(has(new_lines(), "\"dismissed\"")) << inst_.err_log();
    Dump after = dump();
    ASSERT_TRUE(after.ok());
    Box left = ink_box(after, 0, 0, 604, 1023, 767);
    EXPECT_TRUE(left.empty()) << "the form is gone";
    EXPECT_EQ(prog_.err_text(), "SIGINT not caught by app under Linux\n");
    prog_.stop(100);
}

INSTANTIATE_TEST_SUITE_P(Depths, FormsX, ::testing::Values(8, 24),
                         [](const ::testing::TestParamInfo<int> &i) { return "depth" + std::to_string(i.param); });

} // namespace
