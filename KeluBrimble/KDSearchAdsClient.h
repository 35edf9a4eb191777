#pragma once
// KDSearchAdsClient: the platform's search-ads service, which answers where an install came from when
// it was the result of a search ad. There is no such service on this system: shared() answers null
// unless a provider was installed (tests, the headless host), and the kit then logs that it is not
// available.
//
// requestAttributionDetails() answers exactly once, on a thread of the service's choosing (callers
// move the answer to the main queue): either the details dictionary or an error code. Codes: 0 the
// details are not available yet (worth asking again), 1 the request is not allowed (do not retry);
// other codes end the request.

#include "core/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class KDSearchAdsClient {
public:
    struct Answer {
        std::optional<core::Value::Dictionary> details; // set when there is no error
        std::optional<std::int64_t> errorCode;          // set when there are no details
    };
    using Completion = std::function<void(Answer answer)>;
    using Provider = std::function<std::shared_ptr<KDSearchAdsClient>()>;

    virtual ~KDSearchAdsClient() = default;

    // The service's shared client, looked up on every call; null when the system has none.
    static std::shared_ptr<KDSearchAdsClient> shared();
    // Installs where shared() looks (an empty provider: the system's lookup, which finds none).
    static void setProvider(Provider provider);

    // Whether this client offers the attribution-details request at all.
    virtual bool offersAttributionDetails() const { return true; }
    virtual void requestAttributionDetails(Completion completion) = 0;
};
