// The polygon: side generation, its box, changing N, grabbing, drawing
// against sides computed here in double precision, and the rubber band.
#include <cmath>

#include "raster/line.h"
#include "raster/polygon.h"
#include "shapes/group.h"
#include "shape_support.h"

namespace {
const double kTwoPi = 6.283185307179586;
POLYGON_OBJECT *screen_polygon(DDEV *d, int n, int cx, int cy, int vx, int vy, int start = 0, int colour = 5) {
    POLYGON_PROPERTY p;
    style(p, colour, 1);
    POLYGON_OBJECT *o =
        new POLYGON_OBJECT(POLYGON_OBJECT::POLYGON_OBJECT_GUARD, d, n, cx, cy, vx, vy, start, -1, &p, 1, 0);
    o->reregister_object();
    return o;
}
// Vertex k of a polygon about (cx, cy) through (vx, vy), in pixels.
std::pair<int, int> vertex(double cx, double cy, double vx, double vy, int n, int k) {
    double r = std::hypot(vx - cx, vy - cy), a = std::atan2(vy - cy, vx - cx);
    double x = r * std::cos(k * kTwoPi / n + a) + cx, y = r * std::sin(k * kTwoPi / n + a) + cy;
    return {int(float(x) + 0.5f), int(float(y) + 0.5f)};
}
}  // namespace

TEST_F(ShapeTest, PolygonBoxUsesTheRadiusRule) {
    POLYGON_OBJECT *p = screen_polygon(&ddev, 5, 100, 100, 110, 100);
    EXPECT_EQ(p->get_radius(), 11) << "sqrt(11^2 + 1^2), whole part";
    EXPECT_EQ(p->get_bx1(), 89);
    EXPECT_EQ(p->get_by1(), 89);
    EXPECT_EQ(p->get_bx2(), 111);
    EXPECT_EQ(p->get_by2(), 111);
    delete p;
}

TEST_F(ShapeTest, SidesRunFromVertexToVertexAndTheStartRotatesThem) {
    for (int start : {0, 2}) {
        POLYGON_OBJECT *p = screen_polygon(&ddev, 6, 120, 90, 160, 90, start);
        ASSERT_EQ(p->get_num_sides(), 6);
        for (int k = 0; k < 6; k++) {
            LINE_OBJECT *s = p->get_side((start + k) % 6);
            auto a = vertex(120, 90, 160, 90, 6, k), b = vertex(120, 90, 160, 90, 6, (k + 1) % 6);
            EXPECT_EQ(s->get_x1(), a.first) << "start " << start << " side " << k;
            EXPECT_EQ(s->get_y1(), a.second);
            EXPECT_EQ(s->get_x2(), b.first);
            EXPECT_EQ(s->get_y2(), b.second);
        }
        delete p;
    }
}

// Many sides as well as few: the corners are worked out in a buffer that
// holds a few polygons' worth and is taken from the heap past that.
TEST_F(ShapeTest, SidesRunFromVertexToVertexForManySides) {
    for (int n : {31, 32, 33, 40, 255}) {
        for (int start : {0, 5}) {
            POLYGON_OBJECT *p = screen_polygon(&ddev, n, 300, 240, 500, 240, start);
            ASSERT_EQ(p->get_num_sides(), n);
            for (int k = 0; k < n; k++) {
                LINE_OBJECT *s = p->get_side((start + k) % n);
                auto a = vertex(300, 240, 500, 240, n, k), b = vertex(300, 240, 500, 240, n, (k + 1) % n);
                // one pixel either way: the angle is worked out in floats
                EXPECT_NEAR(s->get_x1(), a.first, 1) << n << " start " << start << " side " << k;
                EXPECT_NEAR(s->get_y1(), a.second, 1) << n << " start " << start << " side " << k;
                EXPECT_NEAR(s->get_x2(), b.first, 1) << n << " start " << start << " side " << k;
                EXPECT_NEAR(s->get_y2(), b.second, 1) << n << " start " << start << " side " << k;
            }
            delete p;
        }
    }
}

TEST_F(ShapeTest, ChangingTheSideCountKeepsVertexZero) {
    POLYGON_PROPERTY pp;
    POLYGON_OBJECT p(POLYGON_OBJECT::POLYGON_OBJECT_GUARD, &ddev, 5, 100.f, 100.f, 100.f, 140.f, &pp, nullptr);
    p.change_poly_lines(6);
    ASSERT_EQ(p.get_num_sides(), 6);
    EXPECT_NEAR(p.get_side(0)->get_sx1(), 100, 1e-3);
    EXPECT_NEAR(p.get_side(0)->get_sy1(), 140, 1e-3);
    for (int k = 0; k < 6; k++) {
        double a = kTwoPi / 4 + k * kTwoPi / 6;
        EXPECT_NEAR(p.get_side(k)->get_sx1(), 100 + 40 * std::cos(a), 1e-3);
        EXPECT_NEAR(p.get_side(k)->get_sy1(), 100 + 40 * std::sin(a), 1e-3);
    }
    EXPECT_FLOAT_EQ(p.get_scx(), 100);
    EXPECT_FLOAT_EQ(p.get_scy(), 100);
}

TEST_F(ShapeTest, PolygonGrabsAndDistance) {
    POLYGON_OBJECT *p = screen_polygon(&ddev, 4, 100, 100, 140, 100);  // corners at 0, 90, 180, 270 degrees
    struct Case {
        int x, y, index, cls;
    } cases[] = {
        {140, 100, 0, 1},  // vertex 0 itself
        {100, 140, 1, 1},  // vertex 1
        {120, 120, 0, 0},  // middle of side 0 moves
        {131, 109, 0, 3},  // second seventh breaks: moves too
        {100, 100, -1, -1},  // the centre is far from every side
        // The closing side, from vertex 3 (100, 60) back to vertex 0.
        {120, 80, 3, 0},  // its middle moves the polygon
        {105, 66, 3, 1},  // near its start: vertex 3
        {138, 97, 0, 1},  // near its end, nearer it than side 0: vertex 0
    };
    for (const Case &c : cases) {
        POLYGON_OBJECT::EDGE e = p->get_polygon_edge(c.x, c.y);
        EXPECT_EQ(e.index, c.index) << c.x << "," << c.y;
        EXPECT_EQ(e.cls, c.cls) << c.x << "," << c.y;
    }
    EXPECT_EQ(p->distance_to_object(120, 120, 8), 0);
    EXPECT_EQ(p->distance_to_object(120, 80, 8), 0) << "on the closing side";
    EXPECT_EQ(p->distance_to_object(100, 100, 8), 8) << "no side within the limit reports the limit";
    EXPECT_EQ(p->has_point(140, 100), 0);
    delete p;
}

class PolygonDrawing : public ShapeTest {};

TEST_F(PolygonDrawing, PlainFilledAndDitheredDrawing) {
    DDEV d;
    d.scale = 1;
    d.x_origin = 20;
    d.y_origin = 10;
    POLYGON_OBJECT *p = screen_polygon(&d, 5, 120, 100, 120, 40, 0, 6);
    std::vector<std::pair<int, int>> v;
    for (int k = 0; k < 5; k++) {
        auto c = vertex(120, 100, 120, 40, 5, k);
        v.push_back({c.first - 20, c.second - 10});
    }
    memset(screen_base, 0, size_t(W) * H);
    p->draw_object(6);
    std::vector<unsigned char> got = snapshot();
    memset(screen_base, 0, size_t(W) * H);
    for (int k = 0; k < 5; k++) draw_line(v[k].first, v[k].second, v[(k + 1) % 5].first, v[(k + 1) % 5].second, 6);
    EXPECT_EQ(got, snapshot());

    memset(screen_base, 0, size_t(W) * H);
    p->draw_fill_object(6);
    got = snapshot();
    memset(screen_base, 0, size_t(W) * H);
    POINT pts[5];
    for (int k = 0; k < 5; k++) pts[k] = POINT{v[k].first, v[k].second};
    draw_fill_poly(5, pts, 6);
    EXPECT_EQ(got, snapshot());

    scramble_screen();
    std::vector<unsigned char> before = snapshot();
    p->draw_dither_object(6 | 0x8000);
    EXPECT_NE(snapshot(), before);
    p->draw_dither_object(6 | 0x8000);
    EXPECT_EQ(snapshot(), before);
    p->draw_object(6 | 0x8000);
    p->draw_object(6 | 0x8000);
    EXPECT_EQ(snapshot(), before);

    memset(screen_base, 3, size_t(W) * H);
    p->draw_object(6);
    EXPECT_FALSE(pixels_not(3).empty());
    p->erase_object(3);
    EXPECT_TRUE(pixels_not(3).empty()) << "erasing draws the background wherever the sides drew";
    delete p;
}

TEST_F(PolygonDrawing, RubberBandCornersAreTruncatedDoubles) {
    memset(screen_base, 0, size_t(W) * H);
    reset_dither_line();
    draw_dither_polygon(100, 90, 50, 0.3, 7, 3);
    std::vector<unsigned char> got = snapshot();
    memset(screen_base, 0, size_t(W) * H);
    reset_dither_line();
    for (int i = 0; i < 7; i++) {
        double a = 0.3 + i * kTwoPi / 7, b = 0.3 + ((i + 1) % 7) * kTwoPi / 7;
        draw_dither_line(int(100 + 50 * std::cos(a)), int(90 + 50 * std::sin(a)), int(100 + 50 * std::cos(b)),
                         int(90 + 50 * std::sin(b)), 3 | 0x8000, 31, 7);
    }
    EXPECT_EQ(got, snapshot());
    // The screen holds the band once: drawing it again takes it away.
    draw_dither_polygon(100, 90, 50, 0.3, 7, 3);
    EXPECT_TRUE(pixels_not(0).empty()) << "drawn twice, the rubber band is gone";
}

TEST_F(PolygonDrawing, SidesTakeNoLineEndsAndDrawLikeLinesOfTheirOwn) {
    // A polygon's record keeps no line ends, so its sides take none from
    // the default line ends of new lines (arrow heads here) ...
    LINE_END_PROPERTY *ends = DEFAULT_PROPERTY::default_property->get_line_end_property();
    ASSERT_NE(ends, nullptr);
    ends->set_line_end(2);
    POLYGON_OBJECT *p = screen_polygon(&ddev, 4, 120, 90, 170, 90, 0, 6);
    ends->set_line_end(0);
    ASSERT_EQ(LINE_END_OBJECT::get_line_end_type(p->get_side(1)->get_property()->get_line_end_property()->get_line_end()), 0);
    // ... and the polygon draws as its sides do.
    for (int dither : {0, 1}) {
        memset(screen_base, 0, size_t(W) * H);
        if (dither) p->draw_dither_object(6);
        else p->draw_object(6);
        std::vector<unsigned char> got = snapshot();
        memset(screen_base, 0, size_t(W) * H);
        for (int k = 0; k < 4; k++) {
            if (dither) p->get_side(k)->draw_dither_object(6);
            else p->get_side(k)->draw_object(6);
        }
        EXPECT_EQ(got, snapshot()) << (dither ? "dithered" : "plain");
    }
    delete p;
}

// The sides of a polygon, made, read back or made again with another count,
// hold one property between them, with the polygon's colour and no ends;
// a polygon of another colour has sides of its own colour.
TEST_F(PolygonDrawing, TheSidesHoldOnePropertyOfThePolygonsColour) {
    for (int n : {3, 6, 17}) {
        POLYGON_OBJECT *a = screen_polygon(&ddev, n, 120, 90, 160, 90, 0, 6);
        POLYGON_OBJECT *b = screen_polygon(&ddev, n, 60, 50, 80, 50, 1, 9);
        std::string doc = save_objects({a, b}, DATA_FILE_EXPORT);
        OBJECT_LIST *back = read_objects(doc);
        ASSERT_NE(back, nullptr);
        POLYGON_OBJECT *ra = get_polygon_object(back->get(0)), *rb = get_polygon_object(back->get(1));
        POLYGON_OBJECT *remade = get_polygon_object(a->clone_object());
        remade->change_poly_lines(n + 2);
        struct {
            POLYGON_OBJECT *p;
            int sides, colour;
            const char *what;
        } cases[] = {{a, n, 6, "made"},  {b, n, 9, "made, other colour"}, {ra, n, 6, "read"},
                     {rb, n, 9, "read, other colour"}, {remade, n + 2, 6, "made again"}};
        for (const auto &c : cases) {
            ASSERT_EQ(c.p->get_num_sides(), c.sides) << c.what;
            const PROPERTY *first = c.p->get_side(0)->read_property();
            ASSERT_NE(first, nullptr) << c.what;
            EXPECT_EQ(first->get_colour(), c.colour) << c.what;
            EXPECT_EQ(LINE_END_OBJECT::get_line_end_type(
                          const_cast<PROPERTY *>(first)->get_line_end_property()->get_line_end()),
                      0)
                << c.what;
            for (int k = 1; k < c.sides; k++) EXPECT_EQ(c.p->get_side(k)->read_property(), first) << c.what << " " << k;
        }
        EXPECT_NE(a->get_side(0)->read_property(), b->get_side(0)->read_property()) << n;
        EXPECT_EQ(save_objects({ra, rb}, DATA_FILE_EXPORT), doc) << n;
        delete remade;
        delete back;
        delete a;
        delete b;
    }
}

namespace {
// What a polygon shows: its centre, corner and radius on the screen, its
// box, its sides' ends and boxes, and its outline and fill drawn.
struct PolygonView {
    std::vector<int> numbers;
    std::vector<unsigned char> outline, fill;
    bool operator==(const PolygonView &o) const {
        return numbers == o.numbers && outline == o.outline && fill == o.fill;
    }
};
PolygonView view_of(POLYGON_OBJECT *p, int w, int h) {
    PolygonView v;
    v.numbers = {p->get_x1(), p->get_y1(), p->get_x2(),  p->get_y2(),
                 p->get_radius(), p->get_bx1(), p->get_by1(), p->get_bx2(), p->get_by2()};
    for (int k = 0; k < p->get_num_sides(); k++) {
        LINE_OBJECT *s = p->get_side(k);
        for (int c : {s->get_x1(), s->get_y1(), s->get_x2(), s->get_y2(), s->get_bx1(), s->get_by1(), s->get_bx2(),
                      s->get_by2()})
            v.numbers.push_back(c);
    }
    memset(screen_base, 0, size_t(w) * h);
    p->draw_object(6);
    v.outline.assign(screen_base, screen_base + size_t(w) * h);
    memset(screen_base, 0, size_t(w) * h);
    p->draw_fill_object(6);
    v.fill.assign(screen_base, screen_base + size_t(w) * h);
    return v;
}
}  // namespace

// A polygon read, alone or in a group, stands on the screen as it does
// once scaled again in its frame, at any zoom and origin of the window.
TEST_F(PolygonDrawing, APolygonReadIsScaledAsItsFrameWouldScaleIt) {
    std::vector<GRAPHIC_OBJECT_CORE *> made = {screen_polygon(&ddev, 5, 60, 50, 83, 41, 0, 6),
                                               screen_polygon(&ddev, 3, 31, 77, 30, 60, 2, 7),
                                               screen_polygon(&ddev, 8, 101, 33, 117, 36, 5, 8)};
    OBJECT_LIST *members = new OBJECT_LIST();
    members->append(screen_polygon(&ddev, 6, 150, 120, 171, 131, 1, 9));
    members->append(screen_polygon(&ddev, 4, 190, 100, 196, 118, 0, 10));
    made.push_back(new GROUP_OBJECT(GROUP_OBJECT::GROUP_OBJECT_GUARD, &ddev, 140, 90, 205, 150, members, -1));
    std::string doc = save_objects(made, DATA_FILE_EXPORT);
    for (GRAPHIC_OBJECT_CORE *o : made) delete o;

    for (DDEV frame : reading_frames()) {
        OBJECT_LIST *back = read_objects_in(doc, &frame);
        ASSERT_NE(back, nullptr) << frame.scale;
        ASSERT_EQ(back->get_len(), 4) << frame.scale;
        std::vector<POLYGON_OBJECT *> read;
        for (int i = 0; i < 3; i++) read.push_back(get_polygon_object(back->get(i)));
        GROUP_OBJECT *g = get_group_object(back->get(3));
        for (int i = 0; i < g->get_members()->get_len(); i++)
            read.push_back(get_polygon_object(g->get_members()->get(i)));
        ASSERT_EQ(read.size(), 5u);
        for (size_t i = 0; i < read.size(); i++) {
            PolygonView as_read = view_of(read[i], W, H);
            if (frame.scale == 1 && i == 0) {
                EXPECT_NE(as_read.outline, std::vector<unsigned char>(size_t(W) * H, 0));
            }
            read[i]->scale_object();
            EXPECT_TRUE(as_read == view_of(read[i], W, H)) << "scale " << frame.scale << ", polygon " << i;
        }
        delete back;
    }
}
