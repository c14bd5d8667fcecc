// Peak memory of the real program with a large drawing loaded: velm on a
// private X server at depth 8 and 24, past its start-up windows, a drawing
// window opened and the document loaded through the window menu's
// File / Load and the file selector, as a user does.  Once the picture has
// settled the program's VmHWM and VmRSS are read from /proc, and the VmHWM
// again after zoom steps in and out.
//
// Documents: 10,000 and 100,000 objects of the five kinds of the
// window-update figures (lines, rectangles, circles, text boxes, curves)
// and 10,000 of every kind (the Save and Load figures' drawing).
// Targets: 10,000 objects at most 21 MB, 100,000 at most 60 MB.
//
// Run by hand: build/bench/editor/editor_bench_doc_memory
// (--gtest_filter=*depth24* for one depth).
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "editor/mixed_document.h"
#include "editor/session_x_support.h"
#include "objects/write_object_list.h"
#include "toolkit/control_frame.h"
#include "toolkit/zone.h"

namespace {

using session_x::Session;
using startup::Box;
using startup::Dump;

struct DOC {
    const char *name;  // as the file selector is given it
    int objects;
    bool every_kind;
};
const DOC kDocs[] = {{"fiv.vlm", 10000, false}, {"eve.vlm", 10000, true}, {"big.vlm", 100000, false}};

// Writes the documents once, in this process, with a drawing window on a
// memory screen.
const std::string &documents_dir() {
    static std::string dir;
    if (!dir.empty())
        return dir;
    char t[] = "/tmp/velm-docmem-XXXXXX";
    dir = mkdtemp(t) ? t : "/tmp";
    mixed_document::init_program();
    for (const DOC &d : kDocs) {
        DWIN *w = new DWIN(nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr);
        if (d.every_kind)
            mixed_document::fill_every_kind(w, d.objects);
        else
            mixed_document::fill_five_kinds(w, d.objects);
        w->write_document((dir + "/" + d.name).c_str(), DATA_FILE_NATIVE);
        delete w;
        while (CONTROL_FRAME::get_count() > 0)
            delete CONTROL_FRAME::get_control_frame(CONTROL_FRAME::get_count() - 1);
        ZONE::purge_destroyed_zones();
    }
    return dir;
}

// The process running the program at `path` (the copy in this run's own
// launch directory, so no other program has it).
pid_t pid_of(const std::string &path) {
    pid_t found = -1;
    if (DIR *d = opendir("/proc")) {
        while (dirent *e = readdir(d)) {
            if (e->d_name[0] < '0' || e->d_name[0] > '9')
                continue;
            char link[PATH_MAX];
            std::string exe = std::string("/proc/") + e->d_name + "/exe";
            ssize_t n = readlink(exe.c_str(), link, sizeof link - 1);
            if (n > 0) {
                link[n] = 0;
                if (path == link)
                    found = atoi(e->d_name);
            }
        }
        closedir(d);
    }
    return found;
}

// A "VmXXX:  n kB" line of /proc/pid/status, in MB.
double status_mb(pid_t pid, const char *key) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(f, line))
        if (line.compare(0, strlen(key), key) == 0)
            return atof(line.c_str() + strlen(key) + 1) / 1024.0;
    return -1;
}

class DocMemory : public Session {
  protected:
    void SetUp() override {
        docs_ = documents_dir();
        Session::SetUp();
    }
    std::string docs_;
};

TEST_P(DocMemory, PeakWithTheDrawingLoaded) {
    const DOC &doc = kDocs[case_of()];
    // A large document may take longer than the shipped time limit.
    std::string ini = startup::read_file(inst_.launch + "/velm.ini");
    size_t at = ini.find("document_time_limit = 5");
    if (at != std::string::npos)
        startup::write_file(inst_.launch + "/velm.ini", ini.replace(at, 23, "document_time_limit = 120"));
    startup::write_file(inst_.work + "/" + doc.name, startup::read_file(docs_ + "/" + doc.name));
    pid_t pid = pid_of(inst_.program());
    ASSERT_GT(pid, 0);
    Box pic = open_draw_window();
    double before = status_mb(pid, "VmHWM:");
    file_command(pic.x1 + 60, pic.y1 + 30, session_x::FILE_LOAD, doc.name);
    ASSERT_FALSE(HasFatalFailure());
    // A large document keeps the program from answering a dump for a
    // while: wait until the peak stays for two seconds, then for the
    // picture, then for the peak again (the background redraw).
    auto quiet_peak = [&] {
        double hwm = status_mb(pid, "VmHWM:");
        for (int quiet = 0, waited = 0; quiet < 20 && waited < 1200; waited++) {
            in_.pause_ms(100);
            double now = status_mb(pid, "VmHWM:");
            quiet = now == hwm ? quiet + 1 : 0;
            hwm = now;
        }
        return hwm;
    };
    quiet_peak();
    Dump loaded = settled(base_, pic);
    double hwm = quiet_peak();
    double rss = status_mb(pid, "VmRSS:");
    EXPECT_GT(session_x::count_differing(base_, loaded, pic), 100) << "the drawing shows";
    // Then the drawing in use: zoom steps in and back out (each arrow five
    // times, twice), as a user looks around it.
    int zx = dw_.at("sslider_x1") + 14;
    int ya = dw_.at("sslider_y1") + 7, yb = dw_.at("sslider_y1") + dw_.at("sslider_len") - 8;
    for (int round = 0; round < 2; round++)
        for (int y : {ya, yb})
            for (int i = 0; i < 5; i++) {
                click_at(zx, y);
                in_.pause_ms(doc.objects > 50000 ? 400 : 100);
            }
    double zoomed = quiet_peak();
    printf("figure: depth %d %s (%d objects): VmHWM %.1f MB, VmRSS %.1f MB, VmHWM before the load %.1f MB, "
           "after 20 zoom steps %.1f MB\n",
           depth(), doc.name, doc.objects, hwm, rss, before, zoomed);
    RecordProperty("VmHWM_kB", (int)(hwm * 1024));
    RecordProperty("VmHWM_zoomed_kB", (int)(zoomed * 1024));
}

INSTANTIATE_TEST_SUITE_P(Depths, DocMemory, ::testing::Values(8, 24, 1008, 1024, 2008, 2024),
                         [](const ::testing::TestParamInfo<int> &i) {
                             return std::string(kDocs[i.param / 1000].name).substr(0, 3) + "_depth" +
                                    std::to_string(i.param % 1000);
                         });

}  // namespace

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
