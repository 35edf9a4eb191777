#include "KeluBrimble/KDSearchAdsClient.h"

#include <mutex>

namespace {

std::mutex s_lock;

KDSearchAdsClient::Provider& provider()
{
    static KDSearchAdsClient::Provider installed;
    return installed;
}

} // namespace

std::shared_ptr<KDSearchAdsClient> KDSearchAdsClient::shared()
{
    Provider lookUp;
    {
        std::lock_guard lock(s_lock);
        lookUp = provider();
    }
    // This system has no search-ads service of its own.
    return lookUp ? lookUp() : nullptr;
}

void KDSearchAdsClient::setProvider(Provider provider)
{
    std::lock_guard lock(s_lock);
    ::provider() = std::move(provider);
}
