/*
 * Builds a serving plate carrying three cookie items and keeps the cookies' placement, design and
 * delegate in step with the plate. make creates the plate as a shared pointer and only then makes
 * the cookies, because each cookie is given the plate through sharedAs. The plate keeps weak slots
 * to its cookies; a cookie moved elsewhere stops being a child and so misses later delegate
 * updates.
 */
#include "table/CookiePlate.h"

#include "table/Accessory.h"

#include <vector>

CookiePlate::CookiePlate(Token)
{
    setUserInteractionEnabled(true);
}

std::shared_ptr<CookiePlate> CookiePlate::make()
{
    auto plate = std::make_shared<CookiePlate>(Token {});
    plate->makeCookies();
    return plate;
}

void CookiePlate::makeCookies()
{
    ui::Point const places[] = { { 80, 120 }, { 160, 140 }, { 120, 80 } };
    std::weak_ptr<Accessory>* slots[] = { &m_cookie1, &m_cookie2, &m_cookie3 };
    for (int i = 0; i < 3; ++i) {
        auto cookie = Accessory::make();
        cookie->setType(AccessoryTypeCookie);
        cookie->setMode(AccessoryModeTable); // refused until the plate has its delegate
        cookie->setCenter(places[i]);
        cookie->setMenuPosition(places[i]);
        cookie->setCookiePlate(sharedAs<CookiePlate>());
        addSubview(cookie);
        cookie->initializeHighlight();
        *slots[i] = cookie;
    }
}

void CookiePlate::scaleCookiePlaces(double factor)
{
    // A factor of 1 returns at once, so the places are not even recentred on the plate's middle.
    if (factor == 1)
        return;
    std::vector<std::shared_ptr<Accessory>> cookies;
    ui::Point centroid;
    for (auto const& cookie : { m_cookie1.lock(), m_cookie2.lock(), m_cookie3.lock() }) {
        if (!cookie)
            continue;
        cookies.push_back(cookie);
        centroid = centroid + cookie->menuPosition();
    }
    if (cookies.empty())
        return;
    // Example: the starting places average to (120, 113.3); at factor 0.5 the cookie at (80, 120)
    // moves to the plate's middle plus (−20, 3.3).
    centroid = centroid * (1.0 / double(cookies.size()));
    auto const b = bounds();
    ui::Point const middle { b.midX(), b.midY() };
    for (auto const& cookie : cookies) {
        auto const place = middle + (cookie->menuPosition() - centroid) * factor;
        cookie->setCenter(place);
        cookie->setMenuPosition(place);
    }
}

void CookiePlate::setAssetIndex(std::int64_t index)
{
    m_assetIndex = index;
    auto const cookies = { m_cookie1.lock(), m_cookie2.lock(), m_cookie3.lock() };
    for (auto const& cookie : cookies)
        if (cookie)
            cookie->setMode(AccessoryModeTable);
    for (auto const& cookie : cookies)
        if (cookie)
            cookie->setAssetIndex(index);
}

void CookiePlate::setDelegate(std::weak_ptr<AccessoryDelegate> delegate)
{
    m_delegate = delegate;
    // The child list is copied first, and only cookies still on the plate receive the delegate.
    auto const children = subviews();
    for (auto const& child : children)
        if (auto item = std::dynamic_pointer_cast<Accessory>(child))
            item->setDelegate(delegate);
}
