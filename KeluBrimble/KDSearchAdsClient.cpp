#include "KeluBrimble/KDSearchAdsClient.h"

#include "core/Context.h"

#include <mutex>

namespace {

// The installed provider of the current context.
struct InstalledProvider {
    std::mutex lock;
    KDSearchAdsClient::Provider provider;
};

InstalledProvider& installed()
{
    return core::Context::current().service<InstalledProvider>();
}

} // namespace

std::shared_ptr<KDSearchAdsClient> KDSearchAdsClient::shared()
{
    Provider lookUp;
    {
        auto& state = installed();
        std::lock_guard lock(state.lock);
        lookUp = state.provider;
    }
    // This system has no search-ads service of its own.
    return lookUp ? lookUp() : nullptr;
}

void KDSearchAdsClient::setProvider(Provider provider)
{
    auto& state = installed();
    std::lock_guard lock(state.lock);
    state.provider = std::move(provider);
}
