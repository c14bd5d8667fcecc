// Circles, elipses, arcs and curves on the memory screen, 10,000 of each
// kind.
//
// Targets, each within 1.3x of its reference:
//   first drawing of new circles (plain, dithered) against describing,
//   drawing and freeing the same outlines with the bare raster calls;
//   redrawing moved circles from their caches against drawing prebuilt
//   outlines; elipses against draw_elipse / draw_dither_elipse; arcs
//   likewise against describe_arc / describe_dither_arc (their redraw
//   without the move of their geometry, which BM_ArcMove reports); curves
//   against describe_curve / describe_dither_curve and a prebuilt path
//   moved by relocate_curve.
// Reported: distance_to_object per object for a press inside the box but
// off the shape and one on it, beside inside_bounding_rectangle(x, y, 8);
// arcs and curves described, drawn and kept, beside the first draws.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "objects/property.h"
#include "raster/circle.h"
#include "raster/clip.h"
#include "raster/screen.h"
#include "raster/arc.h"
#include "raster/curve.h"
#include "shapes/arc.h"
#include "shapes/circle.h"
#include "shapes/curve.h"
#include "shapes/elipse.h"

namespace {

// Times shape objects against the bare raster calls that give the same figures, with both sides
// fed from one list of places. The builders turn that list into vectors of owned objects, while
// the bare side describes, draws and frees outlines or keeps a prebuilt set. A first draw is timed
// on objects rebuilt while the clock is stopped; a redraw after a move is timed on shapes drawn
// once before the loop. Nothing may be built or drawn before setup(), so each builder and bare
// benchmark calls it outside the timed part.
const int kObjects = 10000;
// Handed by address to every object built here, so it sits at file scope and outlives them all.
DDEV unit_frame{1, 0, 0, nullptr};

// Does its work once per process. The library may enter a benchmark function several times while
// it settles the number of iterations, and later calls return at the flag. The screen is made
// before the clip region is reset, and the property loaders are installed before the default
// property is made.
void setup() {
    static bool ready = false;
    if (ready) return;
    init_memory_screen(1024, 768);
    reset_clip_region();
    install_property_loaders();
    DEFAULT_PROPERTY::default_property = DEFAULT_PROPERTY::init_default_property();
    ready = true;
}

// Centre and radius of a circle; the elipses, arcs and curves take their points from the same
// three numbers.
struct Place {
    int x, y, r;
};
// Gives the same list on every call: entry 0 is 40, 40, 4 and entry 100 is 920, 580, 32. Centres
// run over 40 to 979 across and 40 to 719 down, and radii over 4 to 39, so a circle spans at most
// 1 to 1018 by 1 to 758 and fits the 1024 by 768 screen. Wider ranges would bring clipping into
// the timings.
std::vector<Place> places() {
    std::vector<Place> p;
    for (int i = 0; i < kObjects; i++) p.push_back({40 + (i * 37) % 940, 40 + (i * 53) % 680, 4 + i % 36});
    return p;
}

// Builds one circle per place, in the order of places(), which the distance benchmarks rely on
// when they pair v[i] with p[i]. The vector owns the circles, and none of them has been drawn yet.
std::vector<std::unique_ptr<CIRCLE_OBJECT>> circles() {
    setup();
    CIRCLE_PROPERTY p;
    p.set_colour(5);
    p.set_line_thickness(1);
    std::vector<std::unique_ptr<CIRCLE_OBJECT>> v;
    for (const Place &k : places()) {
        v.emplace_back(new CIRCLE_OBJECT(CIRCLE_OBJECT::CIRCLE_OBJECT_GUARD, &unit_frame, k.x, k.y, k.r, -1, &p, 1, 0));
        v.back()->reregister_object();
    }
    return v;
}

// Each pass needs a new set, because a circle drawn before may be redrawn from the outline it
// kept, and that is what BM_CircleRedrawAfterMove times.
void BM_CircleFirstDraw(benchmark::State &s) {
    bool dithered = s.range(0);
    std::vector<std::unique_ptr<CIRCLE_OBJECT>> v;
    for (auto _ : s) {
        s.PauseTiming();
        // The new set is complete before the assignment drops the old one, so for a moment 20,000
        // circles exist and the new ones cannot take the memory of those they replace.
        v = circles();  // the old ones are freed outside the timing
        s.ResumeTiming();
        for (auto &c : v)
            if (dithered) c->x_draw_dither_object(5);
            else c->x_draw_object(5);
    }
}
BENCHMARK(BM_CircleFirstDraw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Reference for BM_CircleFirstDraw. The described outline belongs to the caller, and its free()
// counts in the time along with the description and the drawing.
void BM_BareDescribeDrawFree(benchmark::State &s) {
    setup();
    bool dithered = s.range(0);
    std::vector<Place> p = places();
    for (auto _ : s)
        for (const Place &k : p) {
            ELIPSE *e = dithered ? describe_dither_circle(k.x, k.y, k.r) : describe_circle(k.x, k.y, k.r);
            xdraw_elipse(e, 5, 1);
            free(e);
        }
}
BENCHMARK(BM_BareDescribeDrawFree)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The move by one pixel is inside the timing, as relocate_circle is in BM_BarePrebuiltOutline, so
// the two loops can be compared directly.
void BM_CircleRedrawAfterMove(benchmark::State &s) {
    bool dithered = s.range(0);
    auto v = circles();
    // Draws every circle once before the clock starts, in the style to be timed, so that the first
    // timed pass does not pay for describing outlines.
    for (auto &c : v)
        if (dithered) c->x_draw_dither_object(5);
        else c->x_draw_object(5);
    int step = 0;
    for (auto _ : s) {
        // step runs 1 to 7 and then 0; 1, 2, 3 and 0 move right and 4 to 7 move left. The total
        // shift goes 1, 2, 3, 2, 1, 0, -1, 0, so eight passes end where they began. However long
        // the benchmark runs, the shapes stay on the screen: 1018 + 3 and 1 - 1 both lie within 0
        // to 1023. The other move loops use the same cycle.
        step = (step + 1) & 7;
        for (auto &c : v) {
            c->set_x1(c->get_x1() + (step < 4 ? 1 : -1));
            if (dithered) c->x_draw_dither_object(5);
            else c->x_draw_object(5);
        }
    }
}
BENCHMARK(BM_CircleRedrawAfterMove)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_BarePrebuiltOutline(benchmark::State &s) {
    setup();
    bool dithered = s.range(0);
    std::vector<ELIPSE *> e;
    for (const Place &k : places()) e.push_back(dithered ? describe_dither_circle(k.x, k.y, k.r) : describe_circle(k.x, k.y, k.r));
    int step = 0;
    for (auto _ : s) {
        step = (step + 1) & 7;
        for (ELIPSE *o : e) {
            // Starts from the centre stored in the outline itself, so the shifts add up from pass
            // to pass without an offset kept beside it.
            relocate_circle(o, o->xc + (step < 4 ? 1 : -1), o->yc);
            xdraw_elipse(o, 5, 1);
        }
    }
    for (ELIPSE *o : e) free(o);
}
BENCHMARK(BM_BarePrebuiltOutline)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

std::vector<std::unique_ptr<ELIPSE_OBJECT>> elipses() {
    setup();
    ELIPSE_PROPERTY p;
    p.set_colour(5);
    p.set_line_thickness(1);
    std::vector<std::unique_ptr<ELIPSE_OBJECT>> v;
    for (const Place &k : places()) {
        // The second point lies k.r across and k.r / 2 + 1 down: 4 by 3 for the smallest radius,
        // 39 by 20 for the largest. BM_BareDrawElipse repeats this formula, and the two must
        // change together to draw the same figures.
        v.emplace_back(new ELIPSE_OBJECT(ELIPSE_OBJECT::ELIPSE_OBJECT_GUARD, &unit_frame, k.x, k.y, k.x + k.r,
                                         k.y + k.r / 2 + 1, -1, &p, 1, 0));
        v.back()->reregister_object();
    }
    return v;
}

// The elipses are built once and never moved, so only the first pass meets them undrawn; the later
// ones redraw them in place.
void BM_ElipseDraw(benchmark::State &s) {
    bool dithered = s.range(0);
    auto v = elipses();
    for (auto _ : s)
        for (auto &e : v)
            if (dithered) e->x_draw_dither_object(5);
            else e->x_draw_object(5);
}
BENCHMARK(BM_ElipseDraw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_BareDrawElipse(benchmark::State &s) {
    setup();
    bool dithered = s.range(0);
    std::vector<Place> p = places();
    for (auto _ : s)
        for (const Place &k : p)
            if (dithered) draw_dither_elipse(k.x, k.y, k.x + k.r, k.y + k.r / 2 + 1, 5);
            else draw_elipse(k.x, k.y, k.x + k.r, k.y + k.r / 2 + 1, 5, 1);
}
BENCHMARK(BM_BareDrawElipse)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Presses: 0 inside the box but off the shape (the centre), 1 on it.
template <class V> void distances(benchmark::State &s, V &v) {
    bool on = s.range(0);
    // v must hold one object per place in the order of places(), since v[i] is asked about p[i].
    std::vector<Place> p = places();
    for (auto _ : s)
        for (size_t i = 0; i < v.size(); i++) {
            // For the first place, 40, 40, 4, the presses are 44, 40 on the shape and 40, 40 off
            // it. One formula serves circles, elipses and arcs, because each of them passes
            // through the point k.r to the right of k.x at height k.y.
            int x = on ? p[i].x + p[i].r : p[i].x;
            benchmark::DoNotOptimize(v[i]->distance_to_object(x, p[i].y, 8));
        }
    // A pass asks every object once, so counting them makes the library report a rate per object
    // beside the time per pass.
    s.SetItemsProcessed(s.iterations() * (int64_t)v.size());
}
void BM_CircleDistance(benchmark::State &s) {
    auto v = circles();
    distances(s, v);
}
BENCHMARK(BM_CircleDistance)->Arg(0)->Arg(1);
void BM_ElipseDistance(benchmark::State &s) {
    auto v = elipses();
    distances(s, v);
}
BENCHMARK(BM_ElipseDistance)->Arg(0)->Arg(1);
// Yardstick for the distance benchmarks: the same slack of 8 and the press at the centre, on
// circles only. It takes no argument for that reason.
void BM_InsideBoundingRectangle(benchmark::State &s) {
    auto v = circles();
    std::vector<Place> p = places();
    for (auto _ : s)
        for (size_t i = 0; i < v.size(); i++) benchmark::DoNotOptimize(v[i]->inside_bounding_rectangle(p[i].x, p[i].y, 8));
    s.SetItemsProcessed(s.iterations() * (int64_t)v.size());
}
BENCHMARK(BM_InsideBoundingRectangle);

// Arcs: a quarter from 12 to 3 o'clock of each circle.
std::vector<std::unique_ptr<ARC_OBJECT>> arcs() {
    setup();
    ARC_PROPERTY p;
    p.set_colour(5);
    p.set_line_thickness(1);
    std::vector<std::unique_ptr<ARC_OBJECT>> v;
    for (const Place &k : places()) {
        // The object gets the two ends and the angle between them, while the bare calls name the
        // centre too. For the first place the arc runs from 40, 36 to 44, 40 about 40, 40.
        v.emplace_back(new ARC_OBJECT(ARC_OBJECT::ARC_OBJECT_GUARD, &unit_frame, (float)k.x, (float)(k.y - k.r),
                                      (float)(k.x + k.r), (float)k.y, (float)(M_PI / 2), &p, nullptr));
    }
    return v;
}
void BM_ArcFirstDraw(benchmark::State &s) {
    bool dithered = s.range(0);
    std::vector<std::unique_ptr<ARC_OBJECT>> v;
    for (auto _ : s) {
        s.PauseTiming();
        v = arcs();
        s.ResumeTiming();
        for (auto &a : v)
            if (dithered) a->x_draw_dither_object(5);
            else a->x_draw_object(5);
    }
}
BENCHMARK(BM_ArcFirstDraw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
void BM_BareArcDescribeDrawFree(benchmark::State &s) {
    setup();
    bool dithered = s.range(0);
    std::vector<Place> p = places();
    for (auto _ : s)
        for (const Place &k : p) {
            ARC *a = dithered ? describe_dither_arc(k.x, k.y, k.x, k.y - k.r, k.x + k.r, k.y)
                              : describe_arc(k.x, k.y, k.x, k.y - k.r, k.x + k.r, k.y);
            xdraw_arc(a, 5, 1);
            // An ARC goes back through free_arc, unlike the ELIPSE and CURVE outlines here, which
            // are released with plain free().
            free_arc(a);
        }
}
BENCHMARK(BM_BareArcDescribeDrawFree)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
// Reported beside the target: describing, drawing and keeping the outlines
// (freed outside the timing), as a first draw of objects must.  Describing
// and freeing at once hands every describe the block just freed, which is
// still in the cache; kept outlines each take new memory.
void BM_BareArcDescribeDrawKeep(benchmark::State &s) {
    setup();
    bool dithered = s.range(0);
    std::vector<Place> p = places();
    std::vector<ARC *> kept;
    for (auto _ : s) {
        s.PauseTiming();
        // Releases the outlines of the previous pass while the clock is stopped; those of the last
        // pass are left to the loop after the timing.
        for (ARC *a : kept) free_arc(a);
        kept.clear();
        // Makes room ahead of the timed part, so that no push_back there has to grow the vector
        // and copy the pointers.
        kept.reserve(p.size());
        s.ResumeTiming();
        for (const Place &k : p) {
            ARC *a = dithered ? describe_dither_arc(k.x, k.y, k.x, k.y - k.r, k.x + k.r, k.y)
                              : describe_arc(k.x, k.y, k.x, k.y - k.r, k.x + k.r, k.y);
            xdraw_arc(a, 5, 1);
            kept.push_back(a);
        }
    }
    for (ARC *a : kept) free_arc(a);
}
BENCHMARK(BM_BareArcDescribeDrawKeep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
void BM_ArcRedrawAfterMove(benchmark::State &s) {
    bool dithered = s.range(0);
    auto v = arcs();
    for (auto &a : v)
        if (dithered) a->x_draw_dither_object(5);
        else a->x_draw_object(5);
    int step = 0;
    for (auto _ : s) {
        // The move itself (the arc's and its radius lines' geometry) is
        // timed apart, in BM_ArcMove.
        s.PauseTiming();
        step = (step + 1) & 7;
        for (auto &a : v) {
            // The new placement is set first and scale_object follows, before the next draw.
            // BM_ArcMove times this same pair of calls, so a change to one loop belongs in the
            // other as well.
            a->set_group_relative_placement(a->get_group_relative_placement_x() + (step < 4 ? 1 : -1),
                                            a->get_group_relative_placement_y());
            a->scale_object();
        }
        s.ResumeTiming();
        for (auto &a : v)
            if (dithered) a->x_draw_dither_object(5);
            else a->x_draw_object(5);
    }
}
BENCHMARK(BM_ArcRedrawAfterMove)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
// Draws nothing, and therefore has no plain and dithered variants.
void BM_ArcMove(benchmark::State &s) {
    auto v = arcs();
    int step = 0;
    for (auto _ : s) {
        step = (step + 1) & 7;
        for (auto &a : v) {
            a->set_group_relative_placement(a->get_group_relative_placement_x() + (step < 4 ? 1 : -1),
                                            a->get_group_relative_placement_y());
            a->scale_object();
        }
    }
}
BENCHMARK(BM_ArcMove)->Unit(benchmark::kMillisecond);
void BM_BarePrebuiltArc(benchmark::State &s) {
    setup();
    bool dithered = s.range(0);
    std::vector<ARC *> e;
    for (const Place &k : places())
        e.push_back(dithered ? describe_dither_arc(k.x, k.y, k.x, k.y - k.r, k.x + k.r, k.y)
                             : describe_arc(k.x, k.y, k.x, k.y - k.r, k.x + k.r, k.y));
    int step = 0;
    for (auto _ : s) {
        step = (step + 1) & 7;
        for (ARC *o : e) {
            // Moving the outline counts in the time here, whereas BM_ArcRedrawAfterMove stops the
            // clock for its move.
            relocate_arc(o, o->xc + (step < 4 ? 1 : -1), o->yc);
            xdraw_arc(o, 5, 1);
        }
    }
    for (ARC *o : e) free_arc(o);
}
BENCHMARK(BM_BarePrebuiltArc)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
void BM_ArcDistance(benchmark::State &s) {
    auto v = arcs();
    distances(s, v);
}
BENCHMARK(BM_ArcDistance)->Arg(0)->Arg(1);

// Curves: an arch over each circle's diameter, its control points above it.
std::vector<std::unique_ptr<CURVE_OBJECT>> curves() {
    setup();
    CURVE_PROPERTY p;
    p.set_colour(5);
    p.set_line_thickness(1);
    std::vector<std::unique_ptr<CURVE_OBJECT>> v;
    // The first place, 40, 40, 4, gives ends at 36, 40 and 44, 40 with control points at 38, 36
    // and 42, 36.
    for (const Place &k : places())
        v.emplace_back(new CURVE_OBJECT(CURVE_OBJECT::CURVE_OBJECT_GUARD, &unit_frame, (float)(k.x - k.r), (float)k.y,
                                        (float)(k.x - k.r / 2), (float)(k.y - k.r), (float)(k.x + k.r / 2),
                                        (float)(k.y - k.r), (float)(k.x + k.r), (float)k.y, &p, nullptr));
    return v;
}
// Describes the same arch as curves() for one place. k.r / 2 is an integer division on both sides,
// so radius 5 gives 2 and not 2.5; halving in float on one side only would make the figures
// differ. The caller owns the result and releases it with free().
CURVE *bare_curve(const Place &k, bool dithered) {
    float x0 = k.x - k.r, x1 = k.x - k.r / 2, x2 = k.x + k.r / 2, x3 = k.x + k.r, y0 = k.y, y1 = k.y - k.r;
    return dithered ? describe_dither_curve(x0, y0, x1, y1, x2, y1, x3, y0, 0, 0, 1)
                    : describe_curve(x0, y0, x1, y1, x2, y1, x3, y0, 0, 0, 1);
}
void BM_CurveFirstDraw(benchmark::State &s) {
    bool dithered = s.range(0);
    std::vector<std::unique_ptr<CURVE_OBJECT>> v;
    for (auto _ : s) {
        s.PauseTiming();
        v = curves();
        s.ResumeTiming();
        for (auto &c : v)
            if (dithered) c->x_draw_dither_object(5);
            else c->x_draw_object(5);
    }
}
BENCHMARK(BM_CurveFirstDraw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
void BM_BareCurveDescribeDrawFree(benchmark::State &s) {
    setup();
    bool dithered = s.range(0);
    std::vector<Place> p = places();
    for (auto _ : s)
        for (const Place &k : p) {
            CURVE *c = bare_curve(k, dithered);
            xdraw_curve(c, 5, 1);
            free(c);
        }
}
BENCHMARK(BM_BareCurveDescribeDrawFree)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
// Reported: the same keeping the outlines (see BM_BareArcDescribeDrawKeep).
void BM_BareCurveDescribeDrawKeep(benchmark::State &s) {
    setup();
    bool dithered = s.range(0);
    std::vector<Place> p = places();
    std::vector<CURVE *> kept;
    for (auto _ : s) {
        s.PauseTiming();
        for (CURVE *c : kept) free(c);
        kept.clear();
        kept.reserve(p.size());
        s.ResumeTiming();
        for (const Place &k : p) {
            CURVE *c = bare_curve(k, dithered);
            xdraw_curve(c, 5, 1);
            kept.push_back(c);
        }
    }
    for (CURVE *c : kept) free(c);
}
BENCHMARK(BM_BareCurveDescribeDrawKeep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
// Same scheme as BM_ArcRedrawAfterMove: a first draw before the clock starts, then moves while it
// is stopped, so that only the drawing is timed.
void BM_CurveRedrawAfterMove(benchmark::State &s) {
    bool dithered = s.range(0);
    auto v = curves();
    for (auto &c : v)
        if (dithered) c->x_draw_dither_object(5);
        else c->x_draw_object(5);
    int step = 0;
    for (auto _ : s) {
        s.PauseTiming();
        step = (step + 1) & 7;
        for (auto &c : v) {
            c->set_group_relative_placement(c->get_group_relative_placement_x() + (step < 4 ? 1 : -1),
                                            c->get_group_relative_placement_y());
            c->scale_object();
        }
        s.ResumeTiming();
        for (auto &c : v)
            if (dithered) c->x_draw_dither_object(5);
            else c->x_draw_object(5);
    }
}
BENCHMARK(BM_CurveRedrawAfterMove)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
void BM_CurveMove(benchmark::State &s) {
    auto v = curves();
    int step = 0;
    for (auto _ : s) {
        step = (step + 1) & 7;
        for (auto &c : v) {
            c->set_group_relative_placement(c->get_group_relative_placement_x() + (step < 4 ? 1 : -1),
                                            c->get_group_relative_placement_y());
            c->scale_object();
        }
    }
}
BENCHMARK(BM_CurveMove)->Unit(benchmark::kMillisecond);
void BM_BarePrebuiltCurve(benchmark::State &s) {
    setup();
    bool dithered = s.range(0);
    std::vector<CURVE *> e;
    for (const Place &k : places()) e.push_back(bare_curve(k, dithered));
    int step = 0;
    for (auto _ : s) {
        step = (step + 1) & 7;
        for (CURVE *c : e) {
            // One shift is applied to all four control points, which moves the arch without
            // changing its form. relocate_curve takes the new points and not an offset, so they
            // are worked out from those the curve holds.
            int d = step < 4 ? 1 : -1;
            relocate_curve(c, POINT{c->ctl[0].x + d, c->ctl[0].y}, POINT{c->ctl[1].x + d, c->ctl[1].y},
                           POINT{c->ctl[2].x + d, c->ctl[2].y}, POINT{c->ctl[3].x + d, c->ctl[3].y});
            xdraw_curve(c, 5, 1);
        }
    }
    for (CURVE *c : e) free(c);
}
BENCHMARK(BM_BarePrebuiltCurve)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
// Presses: 0 inside the box but off the curve (the middle of its chord), 1
// on it (its top).
void BM_CurveDistance(benchmark::State &s) {
    auto v = curves();
    bool on = s.range(0);
    std::vector<Place> p = places();
    // Presses are gathered before the loop, so that reading the segments is not timed.
    std::vector<POINT> at;
    for (size_t i = 0; i < v.size(); i++) {
        const CURVE_SEG &g = v[i]->get_curve_seg();
        // Takes the element halfway along the list, such as index 2 of 5. The press on the curve
        // comes from the object's own segments, as a Place holds no point of the arch's top.
        const CURVE_SEG_ELEMENT &e = g.seg[g.len / 2];
        at.push_back(on ? POINT{e.xs, e.ys} : POINT{p[i].x, p[i].y});
    }
    for (auto _ : s)
        for (size_t i = 0; i < v.size(); i++) benchmark::DoNotOptimize(v[i]->distance_to_object(at[i].x, at[i].y, 8));
    s.SetItemsProcessed(s.iterations() * (int64_t)v.size());
}
BENCHMARK(BM_CurveDistance)->Arg(0)->Arg(1);

}  // namespace

// Supplies main(), so these benchmarks form a program of their own.
BENCHMARK_MAIN();
