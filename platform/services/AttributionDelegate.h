#pragma once
// services::AttributionDelegate: hears of attribution changes, on the main thread, later than the
// change itself. Held weakly by the client's configuration.

#include "services/AttributionTypes.h"

namespace services {

class AttributionDelegate {
public:
    virtual ~AttributionDelegate() = default;
    virtual void attributionChanged(AttributionRecord const& attribution) = 0;
};

} // namespace services
