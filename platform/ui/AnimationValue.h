#pragma once
// ui::AnimationValue: what a layer animation moves: a number (opacity, "transform.rotation.z"), a point
// (position), a size ("bounds.size", "transform.translation"), a rectangle (bounds), a transform or a
// colour. LayerState is the set of animatable layer properties; readKeyPath/writeKeyPath reach one of
// them by key path, including the transform's parts:
//   position, position.x, position.y, bounds, bounds.size, bounds.origin, opacity, backgroundColor,
//   transform, transform.rotation(.z), transform.scale(.x/.y), transform.translation(.x/.y).
// A part of the transform is read from and written into its decomposition (AffineTransform::Parts).

#include "ui/Color.h"
#include "ui/Geometry.h"

#include <string_view>
#include <variant>

namespace ui {

using AnimationValue = std::variant<std::monostate, double, Point, Size, Rect, AffineTransform, Color>;

inline bool hasValue(AnimationValue const& v) { return !std::holds_alternative<std::monostate>(v); }

struct LayerState {
    Point position;
    Rect bounds;
    AffineTransform transform;
    double opacity = 1;
    Color backgroundColor;
    bool operator==(LayerState const&) const = default;
};

// Whether the key path names an animatable property.
bool isAnimatableKeyPath(std::string_view keyPath);
// Nothing (monostate) for an unknown key path.
AnimationValue readKeyPath(LayerState const& state, std::string_view keyPath);
// Ignores a value of the wrong kind or an unknown key path; answers whether it wrote.
bool writeKeyPath(LayerState& state, std::string_view keyPath, AnimationValue const& value);

// Linear blend of two values of one kind (t may leave 0..1 for overshooting curves). Transforms blend
// by their parts (translation, scale, rotation, shear), so a turn stays a turn. Values of different
// kinds give `to` from t >= 0.5 on, else `from`.
AnimationValue interpolate(AnimationValue const& from, AnimationValue const& to, double t);
// from + by, for the "by" form of basic animations; transforms concatenate (by first, then from).
AnimationValue addValues(AnimationValue const& from, AnimationValue const& by);
// to - by.
AnimationValue subtractValues(AnimationValue const& to, AnimationValue const& by);
// A distance for paced keyframes (0 for kinds that have none).
double distance(AnimationValue const& a, AnimationValue const& b);

} // namespace ui
