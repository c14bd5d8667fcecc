// Which objects of a drawing window can answer another object's drag: for
// each kind the box outside which none of its contact tests can hold, and a
// grid of those boxes, so that a dragged object asks only its near objects.
#ifndef VELM_SHAPES_CONTACT_INDEX_H
#define VELM_SHAPES_CONTACT_INDEX_H

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "objects/edit_object.h"
#include "objects/object_core.h"

struct CONTACT_BOX {
    int64_t x1, y1, x2, y2;  // inclusive, x1 <= x2 and y1 <= y2
};

enum CONTACT_REACH {
    CONTACT_BOUNDED,    // the box holds everything its tests look at
    CONTACT_UNBOUNDED,  // no box is known: always asked
    CONTACT_NEVER,      // refuses every drag (polygons, images)
};

// The box of o: every point for which o's has_point holds, every end of o
// that another object's has_point is asked about, and for circles and
// rectangles the extent their own pair tests compare.
CONTACT_REACH contact_box(GRAPHIC_OBJECT_CORE *o, CONTACT_BOX *b);

// For tests: ask_all makes every search ask every object (the plain
// search the grid must agree with); slack widens (or, negative, narrows)
// the boxes of the kind slack_kind (0: of every kind), so that a test can
// show that one pixel less is caught.
struct CONTACT_SEARCH_TUNING {
    bool ask_all = false;
    int slack = 0;
    int slack_kind = 0;
    // The level of the neighbour search that goes on on a stack of its
    // own (shape_common.h).
    int deep_level = 256;
    // Whether the candidates of the objects likely to join next are
    // gathered ahead on worker threads: AHEAD_AUTO where the drawing and
    // the search are large enough for it to pay, AHEAD_NEVER, or
    // AHEAD_ALWAYS from the first query of any search.
    enum { AHEAD_AUTO, AHEAD_NEVER, AHEAD_ALWAYS };
    int ahead = AHEAD_AUTO;
    // Whether the candidates whose answer could not join them to the drag,
    // whatever the search has joined so far, are left out of the lists
    // (CONTACT_INDEX::keep_joinable).
    bool pretest = true;
};
extern CONTACT_SEARCH_TUNING contact_search_tuning;

// Queries answered from a list gathered ahead, since the program started
// (counted on the search's thread), so that a test can tell that the
// workers took part.
extern long contact_lists_taken_ahead;
// Candidates left out because they could not join, on any thread, since
// the program started, so that a test can tell that the pre-test took part.
extern std::atomic<long> contact_candidates_passed_over;

struct CONTACT_AHEAD;

// What the pre-test of an index (CONTACT_INDEX::keep_joinable) reads of an
// object, taken when the index is built (the objects do not move during a
// press, and the workers read only this): the kind, for the classes whose
// contact tests are known to it (0 for every other), and the object's
// ends, its frame's corners or its centre and radius.
struct CONTACT_FORM {
    uint8_t kind;
    int32_t a, b, c, d;
};

// The boxes of one window's objects in grids of cells.
class CONTACT_INDEX {
  public:
    explicit CONTACT_INDEX(EDIT_OBJECT_CONTEXT *ctx);
    int get_count() const { return count; }
    // Appends to out the list positions, ascending, of the objects whose
    // box meets b or that have no box, less those found spent (see
    // is_spent) before and those whose answer to a drag of kind
    // `dragged_as` (0: not known) is to do nothing; the spent ones met are
    // dropped from the grid for good.
    void near(const CONTACT_BOX &b, int dragged_as, std::vector<int> *out);
    // The same for a query of `dragged` (whose box is b): a list gathered
    // ahead for it is taken when there is one, and may still hold objects
    // found spent (the caller asks is_spent of each); once the search is
    // large enough, workers start gathering ahead for it.
    void near_of(GRAPHIC_OBJECT_CORE *dragged, const CONTACT_BOX &b, int dragged_as, std::vector<int> *out);
    // The search is about to ask object i; a query of object i that
    // follows may take its list gathered ahead.
    void asking(int i) { asked = i; }
    ~CONTACT_INDEX();
    GRAPHIC_OBJECT_CORE *object(int i) const { return objects[(size_t)i]; }
    // Whether object i has joined the drag so wholly that every contact
    // test of its own is passed over (the used flags only rise during a
    // press, so it stays so until the next one); a spent one is noted.
    bool is_spent(int i) { return found_spent[(size_t)i] || note_spent(i); }

  private:
    // A cell holds copies of its boxes, so that a search reads them in a
    // row; in 32 bits, clamped (a clamped box meets every box the true one
    // does, and the search only passes over those it cannot meet).
    struct ENTRY {
        int32_t x1, y1, x2, y2;
        int object;
    };
    // A level's boxes lie in one array, cell by cell (in a grid, row after
    // row, each cell's run right after the one before it, so that a row is
    // one run); a cell's boxes are entries[begin, end), less, in a grid,
    // those found spent, whose sides are made to meet nothing.  Where the
    // level's cells are few for its boxes they lie in a plain grid over the
    // span of the corners' cells, else (far-off boxes) in a table
    // open-addressed by the cell's position, whose cells give the place of
    // a box found spent to their last live one.
    struct CELL {
        uint32_t begin, end;
    };
    struct LEVEL {
        uint32_t answers = 0;  // the dragged kinds its objects answer (bit per kind)
        int64_t coarse = 1;  // the side of its cells where they are kept by position
        int64_t cell_x = 1, cell_y = 1;  // a cell's width and height
        CONTACT_BOX extent;  // the hull of the level's boxes
        int64_t wide, high;  // its widest and highest box's sides
        std::vector<ENTRY> entries;
        std::vector<CONTACT_FORM> forms;  // entries[k]'s object's, for the workers' pre-test
        std::vector<CELL> cells;
        // The grid: cells[(cy - cy0) * nx + cx - cx0] for the corners'
        // cells cx0 <= cx < cx0 + nx, cy0 <= cy < cy0 + ny.
        bool grid = false;
        int64_t cx0 = 0, cy0 = 0, nx = 0, ny = 0;
        // The table: each cell's position, and cell numbers, -1 where free.
        std::vector<uint64_t> keys;
        std::vector<int32_t> table;
        int shift = 64;  // the hash keeps the top 64 - shift bits
        CELL *find(uint64_t key);
    };
    // For the kinds whose used flags tell that they are spent: the kind
    // (0 for the others) and the object as that kind.
    struct USE {
        uint8_t kind;
        void *object;
    };
    static USE use_of(GRAPHIC_OBJECT_CORE *o);
    static bool spent_now(const USE &u);
    static uint32_t answers_of(const USE &u);
    bool note_spent(int i);
    static CONTACT_FORM form_of(const USE &u);
    // Leaves out of (*v)[from, end) the objects whose connect_from, for a
    // drag of object `dragged` as its own kind, cannot do anything
    // whatever the search has joined: none of the contact tests behind
    // their used flags can hold.  The order of the rest is kept.  The
    // forms are read from found (one for each of the range) where given,
    // else from the index's.
    void keep_joinable(int dragged, std::vector<int> *v, size_t from, const CONTACT_FORM *found = nullptr) const;
    // What each thread that gathers keeps between its queries.
    struct SCRATCH {
        std::vector<int> found;  // a query's finds, before they are handed on
        // Clear between queries: a bit per object, and a bit per word of marks.
        std::vector<uint64_t> marks, summary;
        std::vector<CONTACT_FORM> forms;  // a worker's finds' forms, in the order of found
    };
    // How a gather treats the boxes found spent: DROP passes over them and
    // drops them from the grid, KEEP passes over them and leaves the grid
    // as it is (workers read it meanwhile), ALL reads no notes at all (on a
    // worker, where the notes are being written).
    enum SPENT { DROP, KEEP, ALL };
    // Appends the positions near() gives in no particular order.
    template <SPENT MODE>
    void gather(const CONTACT_BOX &b, int dragged_as, std::vector<int> *out, SCRATCH &s);
    // Puts (*v)[from, end) in ascending order; the positions are distinct.
    void order(std::vector<int> *v, size_t from, size_t end, SCRATCH &s) const;
    friend struct CONTACT_AHEAD;
    // Gathers and orders the candidates of object i on a worker.
    void gather_ahead(int i, std::vector<int> *out, SCRATCH &s);
    // Whether object i asks its neighbours with the box of the index, when
    // it joins: the shape kinds, whose query is their own kind's.
    bool asks_ahead(int i) const { return reach[(size_t)i] == CONTACT_BOUNDED && uses[(size_t)i].kind != 0; }
    int count = 0;
    std::vector<GRAPHIC_OBJECT_CORE *> objects;
    std::vector<USE> uses;
    std::vector<uint8_t> found_spent;
    std::vector<CONTACT_FORM> forms;
    // The rectangle's test of the later kinds is the one this file knows.
    bool rectangle_test_known = false;
    std::vector<CONTACT_BOX> boxes;
    std::vector<uint8_t> reach;
    std::vector<int> always;  // the objects without a box
    // By the kinds their objects answer (a search passes over whole
    // levels that do not answer it), then by the size of their boxes.
    std::vector<LEVEL> levels;
    SCRATCH own;  // the search thread's
    // The workers' part, made when they first take part; while it lives
    // they may read the grid, so the search leaves its boxes as they are.
    std::unique_ptr<CONTACT_AHEAD> ahead;
    int asked = -1;
    int queries = 0;  // gathered on the search's thread
    bool ahead_refused = false;  // no workers could be had
};

// The list positions, ascending, of the window objects that may answer a
// drag of `dragged` seen as the kind `dragged_as` (the kind whose
// connect_from they are asked through; 0 when it is none of the shapes),
// appended to out, and the index they come from (kept alive for the
// caller, who asks it which of them are spent: a list gathered ahead
// holds those too); null when every object must be asked: `dragged` has
// no box, refused connections are being reported, or a contact test of a
// later kind is not installed (its absence is noted where it is needed).
std::shared_ptr<CONTACT_INDEX> contact_candidates(GRAPHIC_OBJECT_CORE *dragged, int dragged_as,
                                                  EDIT_OBJECT_CONTEXT *ctx, std::vector<int> *out);

// The outermost level of a neighbour search is done: the workers stop
// gathering ahead for it and are let go.
void end_contact_search_ahead();

// The kind a dragged object is asked about as (its connect_from overload),
// for the shape kinds that search their neighbours; 0 for any other.
template <class KIND> struct DRAGGED_AS { static constexpr int kind = 0; };
#define VELM_DRAGGED_AS(CLASS, TYPE) \
    template <> struct DRAGGED_AS<CLASS> { static constexpr int kind = TYPE; }
VELM_DRAGGED_AS(LINE_OBJECT, GRAPHIC_OBJECT_LINE);
VELM_DRAGGED_AS(CIRCLE_OBJECT, GRAPHIC_OBJECT_CIRCLE);
VELM_DRAGGED_AS(ELIPSE_OBJECT, GRAPHIC_OBJECT_ELIPSE);
VELM_DRAGGED_AS(CURVE_OBJECT, GRAPHIC_OBJECT_CURVE);
VELM_DRAGGED_AS(RECTANGLE_OBJECT, GRAPHIC_OBJECT_RECTANGLE);
VELM_DRAGGED_AS(GROUP_OBJECT, GRAPHIC_OBJECT_GROUP);
VELM_DRAGGED_AS(TEXTBOX_OBJECT, GRAPHIC_OBJECT_TEXTBOX);
VELM_DRAGGED_AS(ARC_OBJECT, GRAPHIC_OBJECT_ARC);
#undef VELM_DRAGGED_AS

#endif
