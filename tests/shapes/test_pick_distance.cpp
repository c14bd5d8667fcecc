// How far a press is from the straight parts of the shapes: a line, a
// polygon's sides (the closing one among them), an arc's radius lines and
// the pieces of a curve all answer the distance from their nearest point,
// so a press beyond a line's end is as far as that end.
#include <cmath>

#include "shape_support.h"
#include "shapes/arc.h"
#include "shapes/curve.h"

namespace {

struct Press {
    const char *what;
    GRAPHIC_OBJECT_CORE *o;
    int x, y, limit;
    double distance;  // from the nearest point of the part, worked out by hand
};

// A result below the limit counts as near; a polygon reports "not near" as
// the limit itself, the others as -1.
int near_or_not(int r, int limit) { return r < 0 || r >= limit ? -1 : r; }

}  // namespace

TEST_F(ShapeTest, PressesAgainstTheTrueDistanceOfLinesSidesRadiusLinesAndCurves) {
    LINE_PROPERTY lp;
    style(lp, 5, 1);
    LINE_OBJECT flat(LINE_OBJECT::LINE_OBJECT_GUARD, &ddev, 0, 0, 70, 0, -1, &lp, 1, 0);
    LINE_OBJECT slant(LINE_OBJECT::LINE_OBJECT_GUARD, &ddev, 20, 20, 80, 80, -1, &lp, 1, 0);
    flat.reregister_object();
    slant.reregister_object();

    // A square standing on a corner: vertices (140, 100), (100, 140),
    // (60, 100), (100, 60); side 3, from (100, 60) back to (140, 100), closes it.
    POLYGON_PROPERTY pp;
    style(pp, 5, 1);
    POLYGON_OBJECT square(POLYGON_OBJECT::POLYGON_OBJECT_GUARD, &ddev, 4, 100, 100, 140, 100, 0, -1, &pp, 1, 0);
    square.reregister_object();

    // A quarter of the circle of radius 50 about (100, 100) from 12 to 3
    // o'clock; selected, it shows its radius lines to (100, 50) and (150, 100).
    ARC_PROPERTY ap;
    style(ap, 5, 1);
    ARC_OBJECT arc(ARC_OBJECT::ARC_OBJECT_GUARD, &ddev, 100, 50, 150, 100, (float)(M_PI / 2), &ap, nullptr);
    ARC_OBJECT plain_arc(ARC_OBJECT::ARC_OBJECT_GUARD, &ddev, 100, 50, 150, 100, (float)(M_PI / 2), &ap, nullptr);
    arc.make_connected(1);

    // Straight curves along each axis: every piece of their flattened path
    // has a box one pixel thick.
    CURVE_PROPERTY cp;
    style(cp, 5, 1);
    CURVE_OBJECT along_x(CURVE_OBJECT::CURVE_OBJECT_GUARD, &ddev, 100, 100, 110, 100, 120, 100, 130, 100, &cp, nullptr);
    CURVE_OBJECT along_y(CURVE_OBJECT::CURVE_OBJECT_GUARD, &ddev, 50, 20, 50, 40, 50, 60, 50, 80, &cp, nullptr);

    const Press presses[] = {
        {"line, beyond its start on its axis", &flat, -11, 0, 12, 11},
        {"line, beyond its end, just inside the limit", &flat, 81, 0, 12, 11},
        {"line, beyond its end at the limit", &flat, 82, 0, 12, 12},
        {"line, beside and beyond its end", &flat, 75, 3, 12, std::sqrt(34.0)},
        {"line, beside its middle", &flat, 35, -3, 12, 3},
        {"slanted line, on its axis beyond its end", &slant, 86, 86, 12, std::sqrt(72.0)},
        {"slanted line, on its axis farther beyond", &slant, 90, 90, 12, std::sqrt(200.0)},
        {"slanted line, beside its middle", &slant, 50, 40, 12, 10 / std::sqrt(2.0)},
        {"closing side, beyond vertex 0 on its axis", &square, 145, 105, 8, std::sqrt(50.0)},
        {"closing side, beside its middle", &square, 128, 82, 8, 6 / std::sqrt(2.0)},
        {"first side, beyond vertex 0 on its axis", &square, 145, 95, 8, std::sqrt(50.0)},
        {"square, its centre", &square, 100, 100, 8, 40 / std::sqrt(2.0)},
        {"radius lines, beyond the centre", &arc, 100, 106, 8, 6},
        {"radius lines, beyond the centre, not selected", &plain_arc, 100, 106, 8, 44},
        {"start radius line, beside its middle", &arc, 95, 75, 8, 5},
        {"end radius line, beyond the centre on its axis", &arc, 93, 100, 8, 7},
        {"curve along x, beside its middle", &along_x, 115, 101, 8, 1},
        {"curve along x, 7 beside", &along_x, 115, 93, 8, 7},
        {"curve along x, 8 beside", &along_x, 115, 108, 8, 8},
        {"curve along x, beside and beyond its end", &along_x, 135, 103, 8, std::sqrt(34.0)},
        {"curve along x, beyond its start", &along_x, 95, 100, 8, 5},
        {"curve along y, beside its middle", &along_y, 53, 50, 8, 3},
        {"curve along y, beyond its end", &along_y, 50, 86, 8, 6},
    };
    for (const Press &p : presses) {
        int want = p.distance < p.limit ? (int)p.distance : -1;
        EXPECT_EQ(near_or_not(p.o->distance_to_object(p.x, p.y, p.limit), p.limit), want)
            << p.what << " (" << p.x << ", " << p.y << ")";
    }
}

TEST_F(ShapeTest, ALinesEndNoLongerOutranksANearerLine) {
    // A press 3 beyond the end of one line and 2 beside another: the
    // second is the nearer, and the smaller distance says so.
    LINE_PROPERTY lp;
    style(lp, 5, 1);
    LINE_OBJECT a(LINE_OBJECT::LINE_OBJECT_GUARD, &ddev, 10, 50, 60, 50, -1, &lp, 1, 0);
    LINE_OBJECT b(LINE_OBJECT::LINE_OBJECT_GUARD, &ddev, 65, 20, 65, 80, -1, &lp, 1, 0);
    a.reregister_object();
    b.reregister_object();
    EXPECT_EQ(a.distance_to_object(63, 50, 8), 3);
    EXPECT_EQ(b.distance_to_object(63, 50, 8), 2);
}
