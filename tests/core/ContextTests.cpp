/*
 * Tests that a core::Context makes each service type once on first request and hands back that
 * same object afterwards. It destroys services in the reverse of the order their construction
 * finished. A nested context becomes current, with its own run loop and flags, until it is
 * destroyed. A failed ZORBEL_CHECK aborts with the condition, the hint and the source place.
 */
#include "core/Check.h"
#include "core/Context.h"
#include "core/ContextFlag.h"
#include "core/RunLoop.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Function-local static, so the list outlives every Context and records the destructions that
// happen at scope exit; each test that reads it clears it first.
std::vector<std::string>& destroyed()
{
    static std::vector<std::string> names;
    return names;
}

struct Recorded {
    explicit Recorded(std::string n) : name(std::move(n)) {}
    ~Recorded() { destroyed().push_back(name); }
    std::string name;
};
struct First : Recorded {
    First() : Recorded("first") {}
};
// Made after what it uses, so it goes before it.
struct UsesFirst : Recorded {
    UsesFirst() : Recorded("usesFirst"), first(core::Context::current().service<First>()) {}
    First& first;
};
struct Later : Recorded {
    Later() : Recorded("later") {}
};

struct SeenTag;

} // namespace

TEST(Context, MakesEachServiceOnceAndDestroysThemNewestFirst)
{
    destroyed().clear();
    {
        core::Context context;
        auto& uses = context.service<UsesFirst>();
        // UsesFirst's constructor asked the current context for First, so both requests must give
        // one object; this relies on context being current while the request above runs.
        EXPECT_EQ(&uses.first, &context.service<First>());
        EXPECT_EQ(&context.service<UsesFirst>(), &uses);
        EXPECT_EQ(context.existing<Later>(), nullptr);
        context.service<Later>();
        EXPECT_TRUE(destroyed().empty());
    }
    EXPECT_EQ(destroyed(), (std::vector<std::string> { "later", "usesFirst", "first" }));
}

TEST(Context, ANestedContextHidesTheOuterOneUntilItGoes)
{
    core::Context outer;
    auto& outerLoop = core::RunLoop::main();
    core::ContextFlag<SeenTag> seen;
    seen = true;
    {
        core::Context inner;
        EXPECT_EQ(&core::Context::current(), &inner);
        EXPECT_NE(&core::RunLoop::main(), &outerLoop);
        EXPECT_FALSE(seen) << "a new context starts with every flag down";
        seen = true;
    }
    EXPECT_EQ(&core::Context::current(), &outer);
    EXPECT_EQ(&core::RunLoop::main(), &outerLoop);
    EXPECT_TRUE(seen);
}

TEST(CheckDeathTest, AFailedCheckNamesTheConditionWhatToDoAndThePlace)
{
    int const sum = 1 + 1;
    EXPECT_DEATH(ZORBEL_CHECK(sum == 3, "add the numbers again"), "Check failed: sum == 3\n  add the numbers again\n  at .*ContextTests.cpp:[0-9]+");
    ZORBEL_CHECK(sum == 2, "never printed");
}
