/*
 * Answers identity requests from the state file. Both requests share answer(), which reads the
 * key, and when the key is missing makes a random id and stores it. The result is posted to the
 * loop, so the completion always runs after the request returns.
 */
#include "services/CloudIdentity.h"

#include "services/RandomId.h"

namespace services {

CloudIdentity::CloudIdentity(std::filesystem::path stateFile, core::RunLoop& loop)
    : m_loop(loop)
    , m_state(std::move(stateFile))
{
}

void CloudIdentity::instanceToken(Completion completion)
{
    // 32 random bytes give a 43-character base64url token (256 bits in 6-bit characters).
    answer("instance_token", 32, std::move(completion));
}

void CloudIdentity::installationId(Completion completion)
{
    answer("installation_id", 16, std::move(completion));
}

void CloudIdentity::answer(char const* key, std::size_t bytes, Completion completion)
{
    std::optional<std::string> value;
    std::optional<std::string> error;
    // An unconfigured request fails without reading or writing the state file.
    if (!m_configured) {
        error = "the cloud platform is not configured";
    } else {
        auto state = m_state.read();
        auto found = state.find(key);
        // A stored value that is not text, or is empty, counts as missing and is replaced.
        if (found != state.end() && found->second.isText() && !found->second.text()->empty()) {
            value = *found->second.text();
        } else {
            value = randomId(bytes);
            state[key] = *value;
            // If the new id cannot be written, it is withheld, so a caller never receives an id
            // that would differ on the next launch.
            if (!m_state.write(state))
                error = "the identity cannot be kept";
            if (error)
                value.reset();
        }
    }
    // The weak pointer to m_alive lets the posted call notice that this object was destroyed and
    // drop the completion.
    m_loop.post([alive = std::weak_ptr<bool>(m_alive), completion = std::move(completion), value = std::move(value),
                    error = std::move(error)] {
        if (!alive.expired() && completion)
            completion(value, error);
    });
}

} // namespace services
