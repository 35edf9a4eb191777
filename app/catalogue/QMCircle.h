#pragma once
// QMCircle: a circle by its centre and radius, in the coordinates of the view it belongs to. The pour
// target of a cup design (GameAssetManager::pourCircleForCup); the zero circle means "none".

struct QMCircle {
    double x = 0;
    double y = 0;
    double radius = 0;
    bool operator==(QMCircle const&) const = default;
};
