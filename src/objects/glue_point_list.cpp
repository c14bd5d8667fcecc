// Glue point lists and the glue point operations of the object core,
// which pass through to the current list.
#include "objects/glue_point_list.h"

#include <climits>
#include <cstring>

#include "objects/catagory.h"
#include "objects/edit_object.h"
#include "objects/glue_edit_object.h"
#include "objects/glue_object.h"
#include "objects/gluepoint_object.h"
#include "objects/keywords.h"
#include "objects/object_list.h"
#include "objects/property.h"
#include "objects/read_object_list.h"
#include "objects/write_object_list.h"
#include "settings/err_log.h"

// Keeps the glue points of one host object in order and lets the object core reach them. A
// GLUE_POINT_LIST wraps an OBJECT_LIST that append makes on first use, so having no OBJECT_LIST
// counts as empty and the loops run zero times. The GRAPHIC_OBJECT_CORE methods further down
// forward to the object's current list, while the core's and the edit objects' own calls arrive
// through function tables that install_services fills. install_glue_loaders has to run before
// those tables are used or glue records are read. Copies rely on the translation table shared by
// all GLUE_POINT_IDs.
const char glue_point_list_guard[] = "Glue Point List Validation";

GLUE_POINT_LIST::GLUE_POINT_LIST(const char *guard) {
    // The address is compared first, so the usual caller passing glue_point_list_guard costs no
    // strcmp; the same text at another address is accepted too, and null or any other text is
    // fatal.
    if (guard != glue_point_list_guard && (!guard || strcmp(guard, glue_point_list_guard) != 0))
        X_FATAL("invalid call to glue point list constructor\n");
}

// A null or empty source makes no OBJECT_LIST, and the new list then behaves as an empty one.
GLUE_POINT_LIST::GLUE_POINT_LIST(GLUE_POINT_LIST *source) {
    if (!source || source->get_len() == 0) return;
    // The bracket must enclose the whole clone. The outermost begin_copy empties the id
    // translation unless a document read is in progress, and a copy nested inside another shares
    // the entries already made; without it, ids left from an earlier copy could be translated into
    // this one.
    GLUE_POINT_ID::begin_copy();
    list = new OBJECT_LIST(source->list);  // clones, then translates each clone's ids
    GLUE_POINT_ID::end_copy();
}

GLUE_POINT_LIST::~GLUE_POINT_LIST() { delete list; }

// For use inside loops bounded by get_len(), which is 0 without an OBJECT_LIST; calling it with no
// list would dereference null. An empty slot gives null, so callers test the result.
GLUE_OBJECT *GLUE_POINT_LIST::at(int i) {
    GRAPHIC_OBJECT_CORE *o = list->get(i);
    return o ? get_glue_object(o) : nullptr;
}

int GLUE_POINT_LIST::get_len() const { return list ? list->get_len() : 0; }

void GLUE_POINT_LIST::squeeze() {
    if (list) list->squeeze();
}

// Unlike at(), a missing list is fatal here, and an empty slot is handed to the checking cast
// instead of being filtered out.
GLUE_OBJECT *GLUE_POINT_LIST::get(int i) {
    if (!list) X_FATAL("invalid index\n");
    return get_glue_object(list->get(i));
}

// The slot stays behind, emptied, so the indexes of later glue points do not shift until squeeze()
// is called. take_glue_points depends on this.
GLUE_OBJECT *GLUE_POINT_LIST::extract(int i) {
    if (!list) X_FATAL("invalid index\n");
    return get_glue_object(list->extract(i));
}

void GLUE_POINT_LIST::append(GLUE_OBJECT *g) {
    if (!list) list = new OBJECT_LIST();
    list->append(g);
}

void GLUE_POINT_LIST::delete_item(int i) {
    if (!list) X_FATAL("invalid list\n");
    list->delete_item(i);
}

// Matches by identity, not by place or id. A glue point that is not in this list is fatal, so the
// caller must know that it belongs to this host.
void GLUE_POINT_LIST::delete_item(GLUE_OBJECT *g) {
    if (!list) X_FATAL("invalid list\n");
    int i = find(g);
    if (i < 0) X_FATAL("could not file glue point to be deleted\n");
    list->delete_item(i);
}

int GLUE_POINT_LIST::find(GLUE_OBJECT *g) {
    for (int i = 0; i < get_len(); i++)
        if (list->get(i) == g) return i;
    return -1;
}

// Returns the first hit at or after start, with a negative start taken as 0. To visit every glue
// point under the pixel, call again with the last result plus 1, until -1 comes back.
int GLUE_POINT_LIST::find(int x, int y, int start) {
    for (int i = start < 0 ? 0 : start; i < get_len(); i++)
        if (at(i) && at(i)->has_point(x, y)) return i;
    return -1;
}

void GLUE_POINT_LIST::draw(int c) {
    for (int i = 0; i < get_len(); i++) {
        GLUE_OBJECT *g = at(i);
        // Colour 0 is passed on as it is; otherwise each glue point uses its own colour and takes
        // only bit 0x8000 from c. With c = 0x8005 and an own colour of 3, it is drawn with 0x8003.
        if (g) g->draw_object(c == 0 ? 0 : (g->get_colour() | (c & 0x8000)));
    }
}

// For a nonzero c this repeats the drawing, so c must carry the same 0x8000 bit that the glue
// points were drawn with. Only c == 0 reaches erase_object.
void GLUE_POINT_LIST::erase(int c) {
    if (c != 0) {
        draw(c);  // an exclusive-or drawing removes itself
        return;
    }
    for (int i = 0; i < get_len(); i++)
        if (GLUE_OBJECT *g = at(i)) g->erase_object(0);
}

void GLUE_POINT_LIST::scale() {
    for (int i = 0; i < get_len(); i++)
        if (GLUE_OBJECT *g = at(i)) g->scale_object();
}

void GLUE_POINT_LIST::transform_glue_points_between_groups(DDEV *from, DDEV *to) {
    for (int i = 0; i < get_len(); i++)
        if (GLUE_OBJECT *g = at(i)) g->transform_object_between_groups(from, to);
}
void GLUE_POINT_LIST::transform_glue_points_back(DDEV *to) {
    for (int i = 0; i < get_len(); i++)
        if (GLUE_OBJECT *g = at(i)) g->transform_object_back(to);
}
void GLUE_POINT_LIST::transform_glue_points(DDEV *to) {
    for (int i = 0; i < get_len(); i++)
        if (GLUE_OBJECT *g = at(i)) g->transform_object(to);
}
void GLUE_POINT_LIST::transform_glue_points(T_MATRIX *m) {
    for (int i = 0; i < get_len(); i++)
        if (GLUE_OBJECT *g = at(i)) g->transform_object(m);
}
void GLUE_POINT_LIST::set_glue_points_ddev(DDEV *d) {
    for (int i = 0; i < get_len(); i++)
        if (GLUE_OBJECT *g = at(i)) g->set_ddev(d);
}
// Replaces the ids held by each clone using the translation table, so it must run after the clones
// have recorded their new ids and before another outermost copy or read empties the table.
void GLUE_POINT_LIST::xlat_cloned_glue_point() {
    for (int i = 0; i < get_len(); i++)
        if (GLUE_OBJECT *g = at(i)) g->xlat_cloned_glue_point();
}
void GLUE_POINT_LIST::refresh_catagory_list() {
    for (int i = 0; i < get_len(); i++)
        if (GLUE_OBJECT *g = at(i)) g->refresh_catagory_list();
}
void GLUE_POINT_LIST::fix_all_glue_point_params(GRAPHIC_OBJECT_CORE *host) {
    // Each glue point goes where its parameters put it on the host, and is
    // drawn there: the pixel a document read back gives it.
    for (int i = 0; i < get_len(); i++)
        if (GLUE_OBJECT *g = at(i)) {
            host->fix_object_from(g);
            g->scale_object();
        }
}
// This loop and the other fix_ loops below take the geometry from the caller instead of asking the
// host, and make no scale_object call of their own, unlike fix_all_glue_point_params.
void GLUE_POINT_LIST::fix_line_glue_points(float ax, float ay, float bx, float by) {
    for (int i = 0; i < get_len(); i++)
        if (GLUE_OBJECT *g = at(i)) g->fix_to_line(ax, ay, bx, by);
}
void GLUE_POINT_LIST::fix_curve_glue_points(float ax, float ay, float bx, float by, float cx, float cy, float dx,
                                            float dy) {
    for (int i = 0; i < get_len(); i++)
        if (GLUE_OBJECT *g = at(i)) g->fix_to_curve(ax, ay, bx, by, cx, cy, dx, dy);
}
void GLUE_POINT_LIST::fix_arc_glue_points(float cx, float cy, float r, float start, float span) {
    for (int i = 0; i < get_len(); i++)
        if (GLUE_OBJECT *g = at(i)) g->fix_to_arc(cx, cy, r, start, span);
}
void GLUE_POINT_LIST::fix_rectangle_glue_points(float ax, float ay, float bx, float by) {
    for (int i = 0; i < get_len(); i++)
        if (GLUE_OBJECT *g = at(i)) g->fix_to_rectangle(ax, ay, bx, by);
}
void GLUE_POINT_LIST::fix_circle_glue_points(float cx, float cy, float r) {
    for (int i = 0; i < get_len(); i++)
        if (GLUE_OBJECT *g = at(i)) g->fix_to_circle(cx, cy, r);
}
void GLUE_POINT_LIST::fix_elipse_glue_points(float cx, float cy, float r) {
    for (int i = 0; i < get_len(); i++)
        if (GLUE_OBJECT *g = at(i)) g->fix_to_elipse(cx, cy, r);
}
void GLUE_POINT_LIST::fix_polygon_glue_points(float cx, float cy, float r) {
    for (int i = 0; i < get_len(); i++)
        if (GLUE_OBJECT *g = at(i)) g->fix_to_polygon(cx, cy, r);
}

void GLUE_POINT_LIST::distribute_glue_points(GRAPHIC_OBJECT_CORE *host) {
    int n = get_len();
    if (n == 0) return;
    // n glue points cut the host into n + 1 equal parts, leaving both ends free: three get a step
    // of 0.25 and the parameters 0.25, 0.5 and 0.75, and a single one gets 0.5.
    float step = 1.0f / (float)(n + 1);
    for (int i = 1; i <= n; i++) {
        GLUE_OBJECT *g = at(i - 1);
        if (!g) continue;
        if (g->is_param2_valid()) {
            // Such a glue point comes from a two-dimensional host (a damaged
            // document or a pasted object): it stays where it is.
            X_REPORT("report cannot distribute glue points on 2D objects\n");
            // A skipped glue point still counts in n and i, so its share of the host stays vacant
            // and the others do not close up.
            continue;
        }
        // The parameter must be set before the host places the glue point from it, and scaling
        // comes last so that it works from the new place.
        g->set_param1(step * i);
        host->refix_object_from(g);
        g->scale_object();
    }
}

void GLUE_POINT_LIST::change_catagory_list(CATAGORY_LIST *l) {
    for (int i = 0; i < get_len(); i++)
        if (PROPERTY *p = at(i) ? at(i)->get_property() : nullptr) p->change_catagory_list(l);
}

// Gathers into l the union of the glue points' catagories; a glue point without a property adds
// nothing.
void GLUE_POINT_LIST::update_with_glue_point_list(CATAGORY_LIST *l) {
    for (int i = 0; i < get_len(); i++)
        if (PROPERTY *p = at(i) ? at(i)->get_property() : nullptr) l->cat_union(p->get_catagory_list());
}

void GLUE_POINT_LIST::modify_glue_point_list_catagory_list(CATAGORY_LIST *added, CATAGORY_LIST *removed,
                                                           CATAGORY_LIST *order) {
    for (int i = 0; i < get_len(); i++)
        if (PROPERTY *p = at(i) ? at(i)->get_property() : nullptr) p->get_catagory_list()->modify(added, removed, order);
}

// An empty list writes no record at all, which is why a reader of a host record asks for it with
// optional_param.
void GLUE_POINT_LIST::save(WRITE_OBJECT_LIST *w) {
    if (get_len() == 0) return;
    w->write_func_start("glue_point_list");
    for (int i = 0; i < get_len(); i++)
        if (GLUE_OBJECT *g = at(i)) g->save_object(w);
    w->write_func_end(0);
}

// Pops parameters until none are left. An error ends the loop, yet the list is still returned with
// the glue points read so far, so the caller must look at param_error() itself; a null object is
// passed over.
void *GLUE_POINT_LIST::load(READ_OBJECT_LIST *r) {
    GLUE_POINT_LIST *l = new GLUE_POINT_LIST(glue_point_list_guard);
    while (r->get_param_cnt() > 0 && !r->param_error()) {
        GRAPHIC_OBJECT_CORE *g = static_cast<GRAPHIC_OBJECT_CORE *>(r->pop_param("glue"));
        if (r->param_error()) break;
        if (g) l->append(get_glue_object(g));
    }
    return l;
}

// Null means that the next parameter is missing or of another kind. In that case nothing is
// popped, and the caller can go on to read that parameter as something else.
GLUE_POINT_LIST *GLUE_POINT_LIST::optional_param(READ_OBJECT_LIST *r) {
    if (r->get_param_cnt() <= 0) return nullptr;
    // The reader gives the table's own text for a record and its atom text
    // for a word, so most answers need no compare of the texts.
    const char *t = r->get_param_type(), *k = load_desc_tbl[KW_GLUE_POINT_LIST].keyword;
    // An equal pointer is accepted at once. Otherwise a null type, the atom type or a different
    // first character is refused without strcmp, which runs only for a type text that begins like
    // the keyword.
    if (t != k && (!t || t == READ_OBJECT_LIST::atom_type || t[0] != k[0] || strcmp(t, k) != 0)) return nullptr;
    return static_cast<GLUE_POINT_LIST *>(r->pop_param(k));
}

void GLUE_POINT_LIST::install_services() {
    OBJECT_CORE_SERVICES &s = object_core_services;
    s.new_glue_point_list = [] { return new GLUE_POINT_LIST(glue_point_list_guard); };
    s.copy_glue_point_list = [](GLUE_POINT_LIST *l) { return new GLUE_POINT_LIST(l); };
    s.delete_glue_point_list = [](GLUE_POINT_LIST *l) { delete l; };
    // The glue points themselves move, with their ids and addresses unchanged, so ends glued to
    // them still find them. The count is read once, before any slot is emptied.
    s.take_glue_points = [](GLUE_POINT_LIST *to, GLUE_POINT_LIST *from) {
        // In order; the emptied slots go with the squeeze.
        int n = from->get_len();
        for (int i = 0; i < n; i++)
            if (from->at(i)) to->append(from->extract(i));
        from->squeeze();
    };
    s.glue_point_cnt = [](GLUE_POINT_LIST *l) { return l->get_len(); };
    s.append_glue_point = [](GLUE_POINT_LIST *l, GLUE_OBJECT *g) { l->append(g); };
    s.xlat_cloned_glue_point = [](GLUE_POINT_LIST *l) { l->xlat_cloned_glue_point(); };
    s.refresh_glue_catagory_list = [](GLUE_POINT_LIST *l) { l->refresh_catagory_list(); };
    s.change_glue_catagory_list = [](GLUE_POINT_LIST *l, CATAGORY_LIST *c) { l->change_catagory_list(c); };
    // From here on GLUE_POINT_ID::valid() also checks that a registered glue object carries the id
    // it is registered under, and a mismatch is fatal.
    glue_object_services.id_of = [](GLUE_OBJECT *g) { return g->get_glue_point_id(); };
    edit_object_services.glue_core = [](GLUE_OBJECT *g) -> GRAPHIC_OBJECT_CORE * { return g; };
    edit_object_services.get_glue_object = [](GRAPHIC_OBJECT_CORE *o) { return get_glue_object(o); };
    edit_object_services.glue_x1 = [](GLUE_OBJECT *g) { return g->get_x1(); };
    edit_object_services.glue_y1 = [](GLUE_OBJECT *g) { return g->get_y1(); };
    edit_object_services.build_glue_edge_list = [](GLUE_OBJECT *g, GRAPHIC_OBJECT_CORE *host,
                                                   EDIT_OBJECT_CONTEXT *ctx, int x, int y) {
        g->build_glue_edge_list(host, ctx, x, y);
    };
}

// The list and id records get a deleter along with their loader, as both are plain heap objects
// made by load. Of glue_connection_hooks only make_move_edit_object is set here; the other entries
// are left as they are.
void install_glue_loaders() {
    install_record_loader("glue", nullptr, GLUE_OBJECT::load);
    install_record_loader("glue_point_list", nullptr, GLUE_POINT_LIST::load,
                          [](void *p) { delete static_cast<GLUE_POINT_LIST *>(p); });
    install_record_loader("glue_point", nullptr, GLUEPOINT_OBJECT::load);
    install_record_loader("glue_point_id", nullptr, GLUE_POINT_ID::load,
                          [](void *p) { delete static_cast<GLUE_POINT_ID *>(p); });
    GLUE_POINT_LIST::install_services();
    glue_connection_hooks.make_move_edit_object = [](GLUE_OBJECT *g, int x, int y) -> EDIT_OBJECT * {
        return new GLUE_EDIT_OBJECT_MCSR(glue_edit_object_guard, g, x, y);
    };
}

// ---------------------------------------------------------------- the core's forwarding

// The current list as it stands: an own list not made yet has no glue points.
#define GLUE_LIST current_glue_points

int GRAPHIC_OBJECT_CORE::get_glue_point_cnt() { return GLUE_LIST ? GLUE_LIST->get_len() : 0; }
GLUE_OBJECT *GRAPHIC_OBJECT_CORE::get_glue_point(int i) {
    if (!GLUE_LIST) X_FATAL("invalid index\n");
    return GLUE_LIST->get(i);
}
// Asks get_glue_point_list() instead of reading the current list, since an own list may not have
// been made yet. If that gives null, g is not added and no error is raised.
void GRAPHIC_OBJECT_CORE::append_glue_point(GLUE_OBJECT *g) {
    if (GLUE_POINT_LIST *l = get_glue_point_list()) l->append(g);
}
// Deleting without a list is fatal, whereas the count and find calls answer 0 or -1.
void GRAPHIC_OBJECT_CORE::delete_glue_point(int i) {
    if (!GLUE_LIST) X_FATAL("invalid list\n");
    GLUE_LIST->delete_item(i);
}
void GRAPHIC_OBJECT_CORE::delete_glue_point(GLUE_OBJECT *g) {
    if (!GLUE_LIST) X_FATAL("invalid list\n");
    GLUE_LIST->delete_item(g);
}
int GRAPHIC_OBJECT_CORE::find_glue_point(int x, int y, int start) { return GLUE_LIST ? GLUE_LIST->find(x, y, start) : -1; }
int GRAPHIC_OBJECT_CORE::find_glue_point(GLUE_OBJECT *g) { return GLUE_LIST ? GLUE_LIST->find(g) : -1; }

// Only glue points whose has_point accepts the pixel are measured. Each better distance becomes
// the bound for the next: with a limit of 10 and distances 4 and then 2, the bound goes 10, 4, 2
// and the result is 2. With no hit, UINT_MAX comes back as -1.
int GRAPHIC_OBJECT_CORE::find_nearest_glue_point_distance(int x, int y, int limit) {
    unsigned best = UINT_MAX;
    int bound = limit;
    for (int start = 0;;) {
        int i = find_glue_point(x, y, start);
        if (i < 0) return (int)best;
        // As unsigned, a distance of -1 turns into UINT_MAX and can never be less than best.
        unsigned d = (unsigned)get_glue_point(i)->distance_to_object(x, y, bound);
        if (d < best) {
            best = d;
            bound = (int)d;
            // Nothing can be nearer than 0, so the rest of the list is not searched.
            if (d == 0) return 0;
        }
        start = i + 1;
    }
}

// mode becomes the c of GLUE_POINT_LIST::draw: 0 draws in colour 0, anything else in the glue
// points' own colours.
void GRAPHIC_OBJECT_CORE::draw_glue_points(int mode) {
    if (GLUE_LIST) GLUE_LIST->draw(mode);
}
void GRAPHIC_OBJECT_CORE::erase_glue_points(int mode) {
    if (GLUE_LIST) GLUE_LIST->erase(mode);
}
void GRAPHIC_OBJECT_CORE::save_glue_points(WRITE_OBJECT_LIST *w) {
    if (GLUE_LIST) GLUE_LIST->save(w);
}
void GRAPHIC_OBJECT_CORE::scale_glue_points() {
    if (GLUE_LIST) GLUE_LIST->scale();
}
void GRAPHIC_OBJECT_CORE::set_glue_points_ddev(DDEV *d) {
    if (GLUE_LIST) GLUE_LIST->set_glue_points_ddev(d);
}
void GRAPHIC_OBJECT_CORE::transform_glue_points(T_MATRIX *m) {
    if (GLUE_LIST) GLUE_LIST->transform_glue_points(m);
}
void GRAPHIC_OBJECT_CORE::transform_glue_points(DDEV *to) {
    if (GLUE_LIST) GLUE_LIST->transform_glue_points(to);
}
void GRAPHIC_OBJECT_CORE::transform_glue_points_back(DDEV *to) {
    if (GLUE_LIST) GLUE_LIST->transform_glue_points_back(to);
}
void GRAPHIC_OBJECT_CORE::transform_glue_points_between_groups(DDEV *from, DDEV *to) {
    if (GLUE_LIST) GLUE_LIST->transform_glue_points_between_groups(from, to);
}
// Passes this object as the host, so the fix_object_from of its own class decides where each
// parameter lies.
void GRAPHIC_OBJECT_CORE::fix_all_glue_point_params() {
    if (GLUE_LIST) GLUE_LIST->fix_all_glue_point_params(this);
}
// The eight values are four x, y pairs in curve order, handed on unchanged.
void GRAPHIC_OBJECT_CORE::fix_curve_glue_points(float a, float b, float c, float d, float e, float f, float g,
                                                float h) {
    if (GLUE_LIST) GLUE_LIST->fix_curve_glue_points(a, b, c, d, e, f, g, h);
}
void GRAPHIC_OBJECT_CORE::fix_line_glue_points(float a, float b, float c, float d) {
    if (GLUE_LIST) GLUE_LIST->fix_line_glue_points(a, b, c, d);
}
void GRAPHIC_OBJECT_CORE::fix_rectangle_glue_points(float a, float b, float c, float d) {
    if (GLUE_LIST) GLUE_LIST->fix_rectangle_glue_points(a, b, c, d);
}
void GRAPHIC_OBJECT_CORE::fix_circle_glue_points(float x, float y, float r) {
    if (GLUE_LIST) GLUE_LIST->fix_circle_glue_points(x, y, r);
}
// d reaches fix_to_elipse as its r, with no halving or doubling on the way.
void GRAPHIC_OBJECT_CORE::fix_elipse_glue_points(float x, float y, float d) {
    if (GLUE_LIST) GLUE_LIST->fix_elipse_glue_points(x, y, d);
}
void GRAPHIC_OBJECT_CORE::fix_polygon_glue_points(float cx, float cy, float r) {
    if (GLUE_LIST) GLUE_LIST->fix_polygon_glue_points(cx, cy, r);
}
void GRAPHIC_OBJECT_CORE::fix_arc_glue_points(float xc, float yc, float r, float start, float span) {
    if (GLUE_LIST) GLUE_LIST->fix_arc_glue_points(xc, yc, r, start, span);
}
void GRAPHIC_OBJECT_CORE::update_with_glue_point_list(CATAGORY_LIST *l) {
    if (GLUE_LIST) GLUE_LIST->update_with_glue_point_list(l);
}
// a, b and c are the catagories added, those removed and the order, in that sequence; swapping the
// first two would reverse the change.
void GRAPHIC_OBJECT_CORE::modify_glue_point_list_catagory_list(CATAGORY_LIST *a, CATAGORY_LIST *b,
                                                               CATAGORY_LIST *c) {
    if (GLUE_LIST) GLUE_LIST->modify_glue_point_list_catagory_list(a, b, c);
}
