// docwrite: writes a native document with code, the way a session of the
// editor would save it, for the tests that load documents into the real
// program.
//
//   docwrite OUT [-w name=file]... [-p name=file]... [-o name=file[,name=file]...]... [-i doc]
//
// -w  a section of the window (run by the window: "load", a trigger ...)
// -p  a procedure of the window's table
// -o  a code object with the given sections, placed below the last one
// -i  the objects of another document, appended first
// A file "-" stands for an empty text; the text of "=@text" is the text
// itself.  The exit status is 0 when the document was written.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "editor/background_draw.h"
#include "editor/dwin.h"
#include "editor/gph_obj.h"
#include "editor/status_display.h"
#include "objects/custom_menu_record.h"
#include "objects/glue_point_list.h"
#include "objects/object_list.h"
#include "objects/property.h"
#include "objects/raster_records.h"
#include "objects/read_object_list.h"
#include "objects/write_object_list.h"
#include "raster/palette.h"
#include "raster/screen.h"
#include "raster/xwin.h"
#include "script/code_object.h"
#include "script/code_section.h"
#include "script/qel_ini.h"
#include "settings/db.h"
#include "settings/err_log.h"
#include "shapes/kinds.h"
#include "shapes/vchar.h"
#include "toolkit/custom_menu.h"
#include "toolkit/control_frame.h"
#include "toolkit/zone.h"

namespace {

class NULL_BACKEND : public XWIN_BACKEND {
  public:
    XWIN_KIND kind() const override { return XWIN_NULL; }
    void put_pixels(const unsigned char *, int, int, int, int, int) override {}
    void store_colours(int, int, const unsigned char (*)[3]) override {}
    void define_cursor(unsigned long) override {}
};

bool text_of(const std::string &spec, std::string &name, std::string &text) {
    size_t eq = spec.find('=');
    if (eq == std::string::npos || eq == 0)
        return false;
    name = spec.substr(0, eq);
    std::string file = spec.substr(eq + 1);
    if (file == "-") {
        text.clear();
        return true;
    }
    if (!file.empty() && file[0] == '@') {
        text = file.substr(1) + "\n";
        return true;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    std::stringstream ss;
    ss << in.rdbuf();
    text = ss.str();
    return true;
}

int usage() {
    std::fprintf(stderr, "usage: docwrite OUT [-w name=file]... [-p name=file]... [-o name=file[,name=file]...]... [-i doc]\n");
    return 2;
}

}   // namespace

int main(int argc, char **argv) {
    if (argc < 2)
        return usage();
    const char *out = argv[1];
    free(launch_dir);
    launch_dir = strdup(VELM_SOURCE_DIR "/data");
    err_log = stderr;
    install_dwin_hooks();
    install_property_loaders();
    install_glue_loaders();
    install_shape_loaders();
    install_custom_menu_record_loader();
    install_code_section_record_loaders();
    install_code_objects();
    install_dwin_code_hooks();
    install_dwin_param_record_loader();
    DEFAULT_PROPERTY::default_property = DEFAULT_PROPERTY::init_default_property();
    install_raster_record_loaders();
    delete READ_OBJECT_LIST::read_object_list(VELM_SOURCE_DIR "/data/velm.cfg", nullptr);
    init_vector_font();
    init_memory_screen(1024, 768);
    NULL_BACKEND null_backend;
    xwin_backend = &null_backend;
    init_main_status_display();
    QEL::init();

    DWIN *w = new DWIN(nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr);
    DDEV *d = w->get_ddev();
    int objects = 0;
    for (int i = 2; i < argc; i++) {
        std::string opt = argv[i];
        if (i + 1 >= argc)
            return usage();
        std::string arg = argv[++i], name, text;
        if (opt == "-w" || opt == "-p") {
            if (!text_of(arg, name, text))
                return usage();
            if (opt == "-w")
                DWIN::add_code_section(name.c_str(), text.c_str());
            else
                DWIN::add_proc(name.c_str(), text.c_str());
        } else if (opt == "-o") {
            CODE_SECTION_TABLE t;
            std::stringstream parts(arg);
            std::string part;
            while (std::getline(parts, part, ',')) {
                if (!text_of(part, name, text))
                    return usage();
                t.ref()->set_code(name.c_str(), text.c_str());
            }
            QEL::VARIABLE ctx;
            int y = 40 + 70 * objects++;
            CODE_OBJECT *c = new CODE_OBJECT(CODE_OBJECT::CODE_OBJECT_GUARD, d, 2, "code", ctx, t, 200 + d->x_origin,
                                             y + d->y_origin, 300 + d->x_origin, y + 50 + d->y_origin, -1, nullptr, 1, 0);
            c->reregister_object();
            w->get_gph_obj()->append(c);
        } else if (opt == "-i") {
            OBJECT_LIST *l = READ_OBJECT_LIST::read_object_list(arg.c_str(), w);
            if (!l) {
                std::fprintf(stderr, "docwrite: cannot read '%s'\n", arg.c_str());
                return 1;
            }
            while (l->get_len() > 0)
                w->get_gph_obj()->append(l->extract(0));
            delete l;
        } else {
            return usage();
        }
    }
    int status = w->write_document(out, DATA_FILE_NATIVE) == 0 ? 0 : 1;
    std::fflush(stderr);
    std::_Exit(status);
}
