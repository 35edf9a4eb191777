#include "core/Log.h"
#include "core/Object.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

namespace zorbeltest {

class PlainView : public core::Object { };

template<class T>
class Box : public core::Object {
public:
    class Lid : public core::Object { };
};

namespace {
class Hidden : public core::Object { };
} // namespace

} // namespace zorbeltest

class GlobalController : public core::Object { };

TEST(ObjectClassName, DropsNamespacesAndTemplateArguments)
{
    EXPECT_EQ(std::make_shared<zorbeltest::PlainView>()->className(), "PlainView");
    EXPECT_EQ(std::make_shared<GlobalController>()->className(), "GlobalController");
    EXPECT_EQ(std::make_shared<zorbeltest::Box<std::vector<std::string>>>()->className(), "Box");
    EXPECT_EQ(std::make_shared<zorbeltest::Hidden>()->className(), "Hidden");
}

TEST(ObjectClassName, NestedClassOfATemplateIsNamedByItsOwnName)
{
    EXPECT_EQ(std::make_shared<zorbeltest::Box<zorbeltest::PlainView>::Lid>()->className(), "Lid");
}

TEST(ObjectClassName, ClassNameReportsTheDynamicType)
{
    std::shared_ptr<core::Object> object = std::make_shared<zorbeltest::PlainView>();
    EXPECT_EQ(object->className(), "PlainView");
}

TEST(ObjectClassName, FunctionLocalClassIsNamedByItsOwnName)
{
    struct LocalThing : core::Object { };
    EXPECT_EQ(std::make_shared<LocalThing>()->className(), "LocalThing");
}

TEST(ObjectClassName, TextThatIsNotAMangledNameIsKeptAsItStands)
{
    EXPECT_EQ(core::demangledClassName("not a mangled name"), "not a mangled name");
}

TEST(ObjectSharedAs, AnswersTheObjectAsItsOwnTypeOrNothing)
{
    auto view = std::make_shared<zorbeltest::PlainView>();
    core::Object& object = *view;
    EXPECT_EQ(object.sharedAs<zorbeltest::PlainView>(), view);
    EXPECT_EQ(object.sharedAs<GlobalController>(), nullptr);
    EXPECT_EQ(object.weakAs<zorbeltest::PlainView>().lock(), view);
}

namespace {

struct CapturedLines {
    std::vector<std::string> lines;
    core::Log::SinkHandle handle = core::Log::addSink([this](core::LogLevel level, std::string const& line) {
        lines.push_back((level == core::LogLevel::System ? "system: " : "debug: ") + line);
    });
};

// Keeps the test output quiet while system lines are logged on purpose.
struct QuietStandardError {
    QuietStandardError() { core::Log::setSystemToStandardError(false); }
    ~QuietStandardError() { core::Log::setSystemToStandardError(true); }
};

} // namespace

TEST(LogSink, ReceivesSystemAndDebugLinesInOrder)
{
    QuietStandardError quiet;
    CapturedLines captured;
    core::Log::system("first");
    core::Log::debug("second");
    core::Log::system("third");
    EXPECT_EQ(captured.lines, (std::vector<std::string> { "system: first", "debug: second", "system: third" }));
}

TEST(LogSink, EverySinkReceivesEachLine)
{
    CapturedLines one;
    CapturedLines two;
    core::Log::debug("both");
    EXPECT_EQ(one.lines, std::vector<std::string> { "debug: both" });
    EXPECT_EQ(two.lines, std::vector<std::string> { "debug: both" });
}

TEST(LogSink, DestroyedOrResetHandleRemovesItsSinkOnly)
{
    CapturedLines kept;
    std::vector<std::string> removed;
    {
        auto handle = core::Log::addSink([&](core::LogLevel, std::string const& line) { removed.push_back(line); });
        core::Log::debug("while registered");
    }
    core::Log::debug("after destruction");

    std::vector<std::string> reset;
    auto handle = core::Log::addSink([&](core::LogLevel, std::string const& line) { reset.push_back(line); });
    handle.reset();
    core::Log::debug("after reset");

    EXPECT_EQ(removed, std::vector<std::string> { "while registered" });
    EXPECT_TRUE(reset.empty());
    EXPECT_EQ(kept.lines, (std::vector<std::string> { "debug: while registered", "debug: after destruction", "debug: after reset" }));
}

TEST(LogSink, MovedHandleKeepsTheSinkUntilItsNewOwnerGoes)
{
    std::vector<std::string> lines;
    core::Log::SinkHandle outer;
    {
        auto inner = core::Log::addSink([&](core::LogLevel, std::string const& line) { lines.push_back(line); });
        outer = std::move(inner);
    }
    core::Log::debug("moved");
    outer = core::Log::SinkHandle();
    core::Log::debug("gone");
    EXPECT_EQ(lines, std::vector<std::string> { "moved" });
}

TEST(LogStandardError, SystemLinesCarryThePrefixAndDebugLinesStayOffByDefault)
{
    testing::internal::CaptureStderr();
    core::Log::system("visible");
    core::Log::debug("hidden");
    core::Log::setPrefix("Tester");
    core::Log::setDebugToStandardError(true);
    core::Log::debug("shown");
    core::Log::setDebugToStandardError(false);
    core::Log::setPrefix("Zorbel");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Zorbel: visible\nTester: shown\n");
}
