#pragma once
// services::CloudIdentity: the install's instance token and installation id for the cloud platform.
// Both are made at random on first request and kept in a state file, so they stay the same for the
// install across launches. Answers come through the completion, later, on the main loop; while the
// platform is not configured every request fails with an error text. Main thread only; destroying it
// drops pending completions.

#include "core/RunLoop.h"
#include "services/StateFile.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace services {

class CloudIdentity {
public:
    // Exactly one of the two is set.
    using Completion = std::function<void(std::optional<std::string> const& value, std::optional<std::string> const& error)>;

    CloudIdentity(std::filesystem::path stateFile, core::RunLoop& loop = core::RunLoop::main());

    void setConfigured(bool configured) { m_configured = configured; }

    void instanceToken(Completion completion);
    void installationId(Completion completion);

private:
    void answer(char const* key, std::size_t bytes, Completion completion);

    core::RunLoop& m_loop;
    StateFile m_state;
    bool m_configured = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace services
