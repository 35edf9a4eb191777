/*
 * Checks the ui geometry types: half-open Rect containment, intersection with positive area only,
 * insets and flipped rectangles, and AffineTransform concatenation order, screen-clockwise
 * rotation, inversion, decomposition and rotated bounding boxes. Each test builds values directly
 * and compares them against hand-worked numbers. expectNear absorbs the rounding that trigonometry
 * leaves in transformed points.
 */
#include "ui/Geometry.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace ui;

namespace {

// Both coordinates must match within 1e-9, since rotated or inverted points are never exact.
void expectNear(Point a, Point b)
{
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
}

} // namespace

TEST(Rect, ContainsMinEdgesButNotMaxEdges)
{
    // The rectangle spans x 20..748 and y 20..1004; the cases pin that the minimum edges count as
    // inside and the maximum edges as outside.
    Rect r { 20, 20, 728, 984 };
    struct Case {
        Point p;
        bool inside;
    } cases[] = {
        { { 20, 20 }, true },
        { { 20, 500 }, true },
        { { 747.999, 1003.999 }, true },
        { { 748, 500 }, false },
        { { 500, 1004 }, false },
        { { 19.999, 500 }, false },
    };
    for (auto const& c : cases)
        EXPECT_EQ(r.contains(c.p), c.inside) << c.p.x << "," << c.p.y;
}

TEST(Rect, IntersectsOnlyWithPositiveArea)
{
    Rect a { 0, 0, 10, 10 };
    EXPECT_TRUE(a.intersects({ 9, 9, 5, 5 }));
    // At x = 10 the two rectangles share an edge but no area, so this is not an intersection.
    EXPECT_FALSE(a.intersects({ 10, 0, 5, 5 })); // touching edge
    EXPECT_FALSE(a.intersects({ 20, 20, 5, 5 }));
    // The second rectangle spans x 5..15 and y -5..5; clipped to 0..10 on both axes it leaves x
    // 5..10 and y 0..5, which is {5, 0, 5, 5}.
    EXPECT_EQ(a.intersection({ 5, -5, 10, 10 }), (Rect { 5, 0, 5, 5 }));
    EXPECT_FALSE(a.intersection({ 0, 10, 10, 10 }).has_value());
}

TEST(Rect, InsetsAndNegativeSizes)
{
    EXPECT_EQ((Rect { 0, 0, 768, 1024 }.insetBy(20, 20)), (Rect { 20, 20, 728, 984 }));
    // The four values are taken as top, left, bottom, right: x moves by 2 and y by 1, the width
    // loses 2 + 4 = 6 and the height loses 1 + 3 = 4.
    EXPECT_EQ((Rect { 0, 0, 100, 100 }.inset({ 1, 2, 3, 4 })), (Rect { 2, 1, 94, 96 }));
    // A negative size reaches back from the origin, so this covers 0..10 on both axes;
    // standardized() moves the origin to the minimum corner and contains() already accepts the
    // flipped form.
    Rect flipped { 10, 10, -10, -10 };
    EXPECT_EQ(flipped.standardized(), (Rect { 0, 0, 10, 10 }));
    EXPECT_TRUE(flipped.contains(Point { 5, 5 }));
}

TEST(AffineTransform, ConcatAppliesFirstThenSecond)
{
    // (1, 1) is translated to (11, 1) and then scaled to (22, 2), so the receiver's step runs
    // before the argument's.
    auto t = AffineTransform::makeTranslation(10, 0).concat(AffineTransform::makeScale(2, 2));
    expectNear(t.apply(Point { 1, 1 }), { 22, 2 });
    // translated() puts the new step first.
    auto u = AffineTransform::makeScale(2, 2).translated(10, 0);
    expectNear(u.apply(Point { 1, 1 }), { 22, 2 });
}

TEST(AffineTransform, RotationTurnsClockwiseOnScreen)
{
    auto r = AffineTransform::makeRotation(std::numbers::pi / 2);
    // With y growing downwards, taking (1, 0) to (0, 1) is a clockwise quarter turn on screen.
    expectNear(r.apply(Point { 1, 0 }), { 0, 1 });
    // A mat of 380 points turning its plate spot about its centre.
    Point m { 190, 190 }, spot { 140, 180 };
    // The offset from the centre is (-50, -10); applyAbout turns it with the matrix and adds the
    // centre back. For pi/2 that gives (10, -50), hence (200, 140).
    Point d = spot - m;
    auto applyAbout = [&](double angle) {
        auto t = AffineTransform::makeRotation(angle);
        return m + Point { t.a * d.x + t.c * d.y + t.tx, t.b * d.x + t.d * d.y + t.ty };
    };
    expectNear(applyAbout(std::numbers::pi / 2), { 200, 140 });
    expectNear(applyAbout(-std::numbers::pi / 2), { 180, 240 });
    expectNear(applyAbout(std::numbers::pi), { 240, 200 });
}

TEST(AffineTransform, InvertsAndRefusesSingular)
{
    // Rotation, uneven scale and translation together make a general invertible matrix for the
    // round trip.
    auto t = AffineTransform::makeRotation(0.3).scaled(2, 3).translated(5, -7);
    auto inv = t.inverted();
    ASSERT_TRUE(inv);
    expectNear(inv->apply(t.apply(Point { 3, 4 })), { 3, 4 });
    // A zero x scale collapses the plane, so the matrix has no inverse and inverted() answers
    // empty.
    EXPECT_FALSE(AffineTransform::makeScale(0, 1).inverted());
}

TEST(AffineTransform, DecomposesAndComposesBack)
{
    // The cases include a reflection (negative x scale) and a pure shear, which decompose() must
    // still express so that compose() can rebuild all six coefficients.
    AffineTransform cases[] = {
        AffineTransform::identity(),
        AffineTransform::makeRotation(2.5),
        AffineTransform::makeScale(0.9, 1.0).concat(AffineTransform::makeRotation(-1)).concat(AffineTransform::makeTranslation(4, 5)),
        AffineTransform::makeScale(-1, 2),
        AffineTransform { 1, 0, 0.5, 1, 0, 0 },
    };
    for (auto const& t : cases) {
        auto back = AffineTransform::compose(t.decompose());
        EXPECT_NEAR(back.a, t.a, 1e-9);
        EXPECT_NEAR(back.b, t.b, 1e-9);
        EXPECT_NEAR(back.c, t.c, 1e-9);
        EXPECT_NEAR(back.d, t.d, 1e-9);
        EXPECT_NEAR(back.tx, t.tx, 1e-9);
        EXPECT_NEAR(back.ty, t.ty, 1e-9);
    }
    auto parts = AffineTransform::makeRotation(0.7).scaled(2, 3).decompose();
    EXPECT_NEAR(parts.rotation, 0.7, 1e-9);
    EXPECT_NEAR(parts.scaleX, 2, 1e-9);
    EXPECT_NEAR(parts.scaleY, 3, 1e-9);
}

TEST(AffineTransform, BoundingBoxOfRotatedRect)
{
    // A quarter turn sends (x, y) to (-y, x), so the corners of 10 x 20 land across x -20..0 and y
    // 0..10, giving origin (-20, 0) and size 20 x 10.
    auto r = AffineTransform::makeRotation(std::numbers::pi / 2).apply(Rect { 0, 0, 10, 20 });
    EXPECT_NEAR(r.origin.x, -20, 1e-9);
    EXPECT_NEAR(r.origin.y, 0, 1e-9);
    EXPECT_NEAR(r.size.width, 20, 1e-9);
    EXPECT_NEAR(r.size.height, 10, 1e-9);
}
