// The table of drag sessions run on a fake window list: the object picked
// at the press, the drag built, moved and confirmed or abandoned, the
// replacements put in place by id, and the records saved afterwards.
#include "drag_sessions.h"
#include "shape_support.h"

namespace {

std::string squeeze(const std::string &s) {
    std::string out;
    bool blank = false;
    for (char c : s) {
        if (c == ' ' || c == '\t' || c == '\n') {
            blank = true;
            continue;
        }
        if (blank && !out.empty()) out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

class DragSessions : public ShapeTest {};

}  // namespace

TEST_F(DragSessions, EachSessionLeavesItsRecords) {
    for (const DRAG_SESSION &s : drag_sessions) {
        OBJECT_LIST *read = read_objects(document("2.4", s.before));
        ASSERT_NE(read, nullptr) << s.name;
        FakeWindow win;
        win.install();
        for (int i = 0; i < read->get_len(); i++) {
            GRAPHIC_OBJECT_CORE *o = read->extract(i);
            o->set_id(i);
            win.objects.push_back(o);
        }
        delete read;
        // The window's pick: the nearest object within 0 to 7, the first on a tie.
        int picked = -1, best = 8;
        for (size_t i = 0; i < win.objects.size(); i++) {
            int d = win.objects[i]->distance_to_object(s.press_x, s.press_y, 8);
            if (d >= 0 && d < best) best = d, picked = (int)i;
        }
        ASSERT_GE(picked, 0) << s.name;
        win.not_used();
        EDIT_OBJECT_LIST list(nullptr);
        EDIT_OBJECT_CONTEXT ctx(win.as_gph(), &list);
        win.objects[picked]->build_object_list(&ctx, s.press_x, s.press_y);
        ASSERT_GT(list.get_len(), 0) << s.name;
        list.adjust_all_objects(s.to_x, s.to_y);
        list.draw_alpha_all_objects(s.to_x, s.to_y);
        list.erase_alpha_all_objects(s.to_x, s.to_y);
        if (s.confirmed) {
            std::vector<GRAPHIC_OBJECT_CORE *> added;
            while (GRAPHIC_OBJECT_CORE *o = list.fix_object(s.to_x, s.to_y, &ddev)) {
                o->reregister_object();
                int id = o->get_id();
                if (id >= 0 && id < (int)win.objects.size()) {
                    delete win.objects[id];
                    win.objects[id] = o;
                } else {
                    added.push_back(o);
                }
            }
            for (GRAPHIC_OBJECT_CORE *o : added) {
                o->reset_id();
                o->set_id((int)win.objects.size());
                win.objects.push_back(o);
            }
        }
        list.reset_len();
        std::string doc = save_objects(win.objects, DATA_FILE_EXPORT);
        size_t nl = doc.find('\n');
        EXPECT_EQ(squeeze(doc.substr(nl == std::string::npos ? 0 : nl + 1)), squeeze(s.after)) << s.name;
    }
}
