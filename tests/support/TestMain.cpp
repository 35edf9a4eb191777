#include "support/TestContext.h"

#include "core/Context.h"
#include "core/RandomSource.h"

#include <gtest/gtest.h>

#include <cstdio>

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
    auto& unit = *::testing::UnitTest::GetInstance();
    unit.listeners().Append(new testsupport::ContextPerTest);
    int status = RUN_ALL_TESTS();
    // A skipped test tested nothing, yet gtest counts the program green: here it fails the program, so
    // that no check passes for want of a display, a generated file or a library's feature. A test that
    // cannot run in some build is left out of that build's entry (a filter, or not compiled) instead.
    if (int skipped = unit.skipped_test_count()) {
        std::printf("%d test(s) skipped, which fails the program:\n", skipped);
        for (int i = 0; i < unit.total_test_suite_count(); ++i) {
            auto const& suite = *unit.GetTestSuite(i);
            for (int j = 0; j < suite.total_test_count(); ++j) {
                auto const& test = *suite.GetTestInfo(j);
                if (test.should_run() && test.result()->Skipped())
                    std::printf("  %s.%s\n", suite.name(), test.name());
            }
        }
        status = status ? status : 1;
    }
    return status;
}
