#pragma once
// CookiePlate: a serving plate with three cookies of one design. The plate is an image view made by
// the scene's interface file; it makes its three cookie items at construction and holds them through
// its view tree (a cookie taken off the plate is no longer the plate's). Its delegate (weak) is handed
// on to its cookies, which installs their pan recognizers; until then their mode changes are refused
// and they stay in menu mode. Main thread only.

#include "table/AccessoryDelegate.h"

#include "ui/ImageView.h"

#include <cstdint>
#include <memory>

class Accessory;

class CookiePlate : public ui::ImageView {
    struct Token {
        explicit Token() = default;
    };

public:
    // The plate with its three cookies (they are its children, so the plate is made owned).
    static std::shared_ptr<CookiePlate> make();
    explicit CookiePlate(Token);

    std::shared_ptr<Accessory> cookie1() const { return m_cookie1.lock(); }
    std::shared_ptr<Accessory> cookie2() const { return m_cookie2.lock(); }
    std::shared_ptr<Accessory> cookie3() const { return m_cookie3.lock(); }

    std::int64_t assetIndex() const { return m_assetIndex; }
    // The cookie design of all three: table mode (the delegate asked) and the design, in that order.
    void setAssetIndex(std::int64_t index);

    std::shared_ptr<AccessoryDelegate> delegate() const { return m_delegate.lock(); }
    // Stores the delegate and gives it to every item on the plate.
    void setDelegate(std::weak_ptr<AccessoryDelegate> delegate);

    // A plate drawn smaller than the tablet's (a phone's) keeps its cookies on it: the cookies still
    // on it move, and are put back, to their places drawn together by `factor` and gathered round
    // the plate's middle, so that the three lie evenly on the smaller plate. Once, at the build; a
    // factor of 1 (the tablet) leaves the places as they are.
    void scaleCookiePlaces(double factor);

    // Whether every cookie has been taken off.
    bool isEmpty() const { return subviews().empty(); }

private:
    void makeCookies();

    std::weak_ptr<Accessory> m_cookie1;
    std::weak_ptr<Accessory> m_cookie2;
    std::weak_ptr<Accessory> m_cookie3;
    std::weak_ptr<AccessoryDelegate> m_delegate;
    std::int64_t m_assetIndex = 0;
};
