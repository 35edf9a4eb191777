/*
 * Builds a candle view: a holder that flickers through its own picture list, and a child flame
 * view. Whether the candle is lit is simply the flame's hidden flag. startAnimating() and
 * stopAnimating() set that flag together with both animations, and toggleLight() reads it. The
 * flame exists only after make() calls addFire(), and all three of these methods dereference it.
 */
#include "table/Light.h"

#include "ui/Image.h"

#include <chrono>
#include <cstdio>
#include <string>

using namespace std::chrono_literals;

namespace {

// Fills `format` with 0 to count - 1. Example: "animation_ljus_vitt%04d.png" with 3 gives
// "animation_ljus_vitt0003.png". Missing pictures are skipped, so the list can be shorter than
// count.
std::vector<std::shared_ptr<ui::Image const>> frames(char const* format, int count)
{
    std::vector<std::shared_ptr<ui::Image const>> images;
    for (int i = 0; i < count; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, format, i);
        if (auto image = ui::Image::named(name))
            images.push_back(std::move(image));
    }
    return images;
}

} // namespace

Light::Light(ui::Point point) : ImageView(ui::Image::named("ljusstake0.png"))
{
    // Example: a holder picture of 40x80 at (100, 200) gives a frame starting at (80, 160). A
    // missing picture gives a frame of zero size at the point.
    auto const size = image() ? image()->size() : ui::Size {};
    setFrame({ point.x - size.width / 2, point.y - size.height / 2, size.width, size.height });
    setContentMode(ui::ContentMode::Center);
    setAnimationImages(frames("ljusstake%d.png", 2));
    setImageAnimationDuration(200ms);
    // Invisible until the scene raises alpha; being unlit is a separate thing.
    setAlpha(0);
}

std::shared_ptr<Light> Light::make(ui::Point point)
{
    auto light = std::make_shared<Light>(point);
    light->addFire();
    return light;
}

void Light::addFire()
{
    m_fire = ui::ImageView::make(ui::Image::named("animation_ljus_vitt0000.png"));
    m_fire->setContentMode(ui::ContentMode::Center);
    m_fire->setAnimationImages(frames("animation_ljus_vitt%04d.png", 5));
    m_fire->setImageAnimationDuration(400ms);
    m_fire->setHidden(true);
    auto const b = bounds();
    // Bounds coordinates, so the flame sits on the holder's middle.
    m_fire->setCenter({ b.midX(), b.midY() });
    addSubview(m_fire);
}

void Light::startAnimating()
{
    ImageView::startAnimating();
    m_fire->setHidden(false);
    m_fire->startAnimating();
}

void Light::stopAnimating()
{
    ImageView::stopAnimating();
    m_fire->setHidden(true);
    m_fire->stopAnimating();
}

void Light::toggleLight()
{
    // Decides by the flame's hidden flag alone.
    if (m_fire->isHidden())
        startAnimating();
    else
        stopAnimating();
}
