// The real program under a private X server at depth 8 and 24: a refused
// import leaves the file selector open with the reason after its message.
#include <gtest/gtest.h>

#include <string>

#include "editor/session_x_support.h"
#include "support/run_program.h"

using namespace startup;
using namespace session_x;

namespace {

class RefusalSession : public Session {
  protected:
    // 20 by 15 pixels, every one of its own colour: more than a palette holds.
    static std::string many_colours_ppm() {
        std::string s = "P6\n20 15\n255\n";
        for (int y = 0; y < 15; y++)
            for (int x = 0; x < 20; x++) {
                s += char(x * 12);
                s += char(y * 17);
                s += char((x * 7 + y * 3) & 0xff);
            }
        return s;
    }
};

TEST_P(RefusalSession, TheMessageFieldGivesTheReasonAfterTheMessage) {
    write_file(inst_.work + "/source.ppm", many_colours_ppm());
    ASSERT_TRUE(convert({"/usr/bin/pnmtopng", "source.ppm"}, "flag.png"));
    std::string png = read_file(inst_.work + "/flag.png");
    ASSERT_GT(png.size(), 26u);
    ASSERT_EQ(png[25], 2) << "an RGB picture (colour type 2), which the import refuses";
    write_file(inst_.work + "/broken.gif", "GIF89a and nothing a GIF decoder can read\n");
    Box pic = open_draw_window();

    struct Case {
        const char *name;
        std::string shown;
        bool whole;  // the whole text, or only its start (the reason names the converter)
        const char *logged;
    } cases[] = {
        {"flag.png", "error reading from file 'flag.png': invalid PNG file profile", true, "invalid PNG file profile"},
        {"broken.gif", "error reading from file 'broken.gif': ", false, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        file_command(pic.x1 + 100, pic.y1 + 40, FILE_LOAD, c.name);
        ASSERT_FALSE(HasFatalFailure());
        // The field's text, against the width of a character measured on the
        // working directory the selector shows.  The refusal comes once the
        // reader (or the converter) has failed: the field is read again until
        // the message shows, for up to 10 s.
        Box field{50 + fsel_["msg_x"] + 4, 50 + fsel_["msg_y"] + 4, 50 + fsel_["msg_x"] + fsel_["msg_xlen"] - 5,
                  50 + fsel_["msg_y"] + fsel_["msg_ylen"] - 5};
        Box cwd{50 + fsel_["cwd_x"] + 4, 50 + fsel_["cwd_y"] + 4, 50 + fsel_["cwd_x"] + fsel_["cwd_xlen"] - 5,
                50 + fsel_["cwd_y"] + fsel_["cwd_ylen"] - 5};
        double w = 0, chars = 0;
        Box ink{1, 1, 0, 0};
        for (int waited = 0; waited <= 10000; waited += 100) {
            in_.pause_ms(100);
            Dump d = dump();
            Box cwd_ink = ink_box(d, d.at(cwd.x1, cwd.y1), cwd.x1, cwd.y1, cwd.x2, cwd.y2);
            ASSERT_FALSE(cwd_ink.empty());
            w = double(cwd_ink.x2 - cwd_ink.x1 + 2) / double(inst_.work.size());
            ink = ink_box(d, d.at(field.x1, field.y1), field.x1, field.y1, field.x2, field.y2);
            chars = ink.empty() ? 0 : (ink.x2 - ink.x1 + 2) / w;
            if (chars > c.shown.size() - 1.5 && (!c.logged || inst_.err_log().find(c.logged) != std::string::npos))
                break;
        }
        ASSERT_FALSE(ink.empty()) << "a message shows";
        EXPECT_GT(chars, c.shown.size() - 1.5) << "the message and its reason: " << c.shown;
        if (c.whole) {
            EXPECT_LT(chars, c.shown.size() + 0.5) << "no more than " << c.shown;
        } else {
            EXPECT_GT(chars, c.shown.size() + 4.0) << "a reason after " << c.shown;
        }
        if (c.logged) {
            EXPECT_NE(inst_.err_log().find(c.logged), std::string::npos) << inst_.err_log();
        }
        // CANCEL closes the selector.
        click_at(50 + fsel_["cancel_button_x"] + 50, 50 + fsel_["cancel_button_y"] + 16);
        in_.move(pic.x1 + 300, pic.y1 + 300);
        dump();
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, RefusalSession, ::testing::Values(8, 24), depth_name);

}  // namespace
