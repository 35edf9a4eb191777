#include "promotion/BrimbleService.h"

#include "KeluBrimble/KeluBrimble.h"

#include "core/Context.h"
#include "core/Log.h"

#include <cstdio>

namespace {

char const* yesNo(bool value)
{
    return value ? "YES" : "NO";
}

} // namespace

std::shared_ptr<BrimbleService> const& BrimbleService::sharedInstance()
{
    return core::Context::current().shared<BrimbleService>([] { KeluBrimble::sharedInstance(); return std::make_shared<BrimbleService>(Token {}); });
}

void BrimbleService::loadAsync()
{
    core::Log::debug("BrimbleService loadAsync");
}

void BrimbleService::reloadPromoContentShowPromoTileAfterDelay(float delay)
{
    char text[96];
    std::snprintf(text, sizeof text, "BrimbleService reloadPromoContentShowPromoTileAfterDelay %.3g", double(delay));
    core::Log::debug(text);
}

void BrimbleService::hidePromoTileAnimated(bool animated)
{
    core::Log::debug(std::string("BrimbleService hidePromoTileAnimated ") + yesNo(animated));
}

void BrimbleService::openURL(std::string const& url, bool modally)
{
    m_lastOpenedURL = url;
    // The address is a setting's value, which never goes to a log.
    core::Log::debug(std::string("BrimbleService openURL modally=") + yesNo(modally));
}
