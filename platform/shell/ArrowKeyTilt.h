#pragma once
// shell::ArrowKeyTilt: tilt readings from the arrow keys, for machines without an accelerometer.
// While Left or Right is held the device reads as tilted by `tilt` g along x (left negative), while Up
// or Down is held along y (up positive: the top edge tips down); released keys read 0. Opposite keys
// held together cancel out. z keeps the reading one g long (lying flat, face up, at rest). A plain
// value; the window feeds it key presses and hands reading() to ui::Accelerometer.

#include "ui/Accelerometer.h"

namespace shell {

enum class Arrow { Left, Right, Up, Down };

class ArrowKeyTilt {
public:
    explicit ArrowKeyTilt(double tilt = 0.5) : m_tilt(tilt) {}

    // Answers whether the reading changed.
    bool setPressed(Arrow arrow, bool pressed);
    void releaseAll();
    ui::Accelerometer::Reading reading() const;

private:
    double m_tilt;
    bool m_held[4] = { false, false, false, false };
};

// The reading of a device tilted by (x, y) g: z is what makes it one g long (0 past that).
ui::Accelerometer::Reading tiltReading(double x, double y);

} // namespace shell
