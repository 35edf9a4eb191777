#pragma once
// BrimbleService: the app's process-wide cross-promotion service, the one object through which the
// play app reaches the promotion side of the kit: the launch-time load, the promotion tile on the menu
// and opening the maker's pages.
//
// For now it holds the operations the app calls with the least behaviour: each call leaves a debug
// log line (so the headless trace shows it) and nothing else happens - no request, no tile, no page.
// The address handed to openURL() is kept (lastOpenedURL()) but never logged: it comes from the
// settings. One instance per core::Context, made on first use. Main thread only.

#include "core/Object.h"

#include <memory>
#include <string>

class BrimbleService final : public core::Object {
    struct Token {
        explicit Token() = default;
    };

public:
    // The service, made on first use.
    static std::shared_ptr<BrimbleService> const& sharedInstance();
    explicit BrimbleService(Token) { }

    // The launch-time load of the maker's app list and promotion; never shows the tile itself.
    void loadAsync();
    // Shows the promotion tile after `delay` seconds (fetching the promotion again first when it is
    // old).
    void reloadPromoContentShowPromoTileAfterDelay(float delay);
    // Cancels every pending show and hides the tile.
    void hidePromoTileAnimated(bool animated);
    // Opens `url` in the kit's web page screen, presented modally or added inline.
    void openURL(std::string const& url, bool modally);

    // The address of the last openURL() call (empty before the first).
    std::string const& lastOpenedURL() const { return m_lastOpenedURL; }

private:
    std::string m_lastOpenedURL;
};
