#pragma once
// Light: one candle on the play scene's table - a candle holder that flickers (two pictures, 0.2 s a
// cycle) with a flame above it (five pictures, 0.4 s a cycle), both without end while lit. The candle
// is made at its point on the table and sizes itself to the holder's picture about that point; the
// flame is centred on it. It starts invisible (alpha 0) and unlit; the scene fades it in and lights
// it, and the child toggles it through a button laid over it. Main thread only.

#include "ui/ImageView.h"

#include <memory>

class Light : public ui::ImageView {
public:
    // A candle centred on `point`.
    explicit Light(ui::Point point);
    static std::shared_ptr<Light> make(ui::Point point);

    std::shared_ptr<ui::ImageView> const& fire() const { return m_fire; }
    // Whether the flame shows and burns.
    bool isLit() const { return !m_fire->isHidden(); }

    // The holder flickers; the flame shows and burns.
    void startAnimating() override;
    // The holder stops flickering; the flame hides and stops.
    void stopAnimating() override;
    // Unlit: startAnimating(); lit: stopAnimating().
    void toggleLight();

private:
    void addFire();

    std::shared_ptr<ui::ImageView> m_fire;
};
