#include "support/TestContext.h"

#include "core/Context.h"
#include "core/RandomSource.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

namespace {

std::vector<std::function<void()>>& configurations()
{
    static std::vector<std::function<void()>> list;
    return list;
}

// Fixtures are made after OnTestStart and destroyed before OnTestEnd, so a test's objects never
// outlive its context.
class ContextPerTest final : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(::testing::TestInfo const& test) override
    {
        m_test.emplace();
        // The values a test draws without scripting them are the same on every run, so a failure
        // replays; a test that wants others seeds its own.
        std::string const name = std::string(test.test_suite_name()) + "." + test.name();
        core::RandomSource::shared().seed(std::hash<std::string> {}(name));
        for (auto const& configure : configurations())
            configure();
    }
    void OnTestEnd(::testing::TestInfo const&) override { m_test.reset(); }

private:
    std::optional<core::Context> m_test;
};

} // namespace

void configureEachContext(std::function<void()> configure)
{
    configurations().push_back(std::move(configure));
}

} // namespace testsupport

int main(int argc, char** argv)
{
    // The program's own context: global environments and suite set-ups use it, and so does the child
    // of a "threadsafe" death test, which runs its statement without the listeners.
    core::Context program;
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new testsupport::ContextPerTest);
    return RUN_ALL_TESTS();
}
