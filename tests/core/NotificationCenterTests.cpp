#include "core/NotificationCenter.h"

#include <gtest/gtest.h>

using namespace core;

namespace {
struct Sender : Object { };
} // namespace

TEST(NotificationCenter, DeliversInRegistrationOrderBySenderOrAny)
{
    NotificationCenter center;
    auto a = std::make_shared<Sender>();
    auto b = std::make_shared<Sender>();
    std::string trace;
    int self1 = 0, self2 = 0;
    center.addObserver(&self1, "N", nullptr, [&](Notification const&) { trace += "any "; });
    center.addObserver(&self2, "N", a, [&](Notification const&) { trace += "fromA "; });
    center.addObserver(&self1, "Other", nullptr, [&](Notification const&) { trace += "other "; });

    center.post("N", a);
    center.post("N", b);
    center.post("N");
    EXPECT_EQ(trace, "any fromA any any ");
}

TEST(NotificationCenter, ObserverRemovedDuringAPostGetsNothingMore)
{
    NotificationCenter center;
    std::string trace;
    int first = 0, second = 0;
    center.addObserver(&first, "N", nullptr, [&](Notification const&) {
        trace += "first ";
        center.removeObserver(&second);
        // Added during the post: called from the next post on.
        center.addObserver(&first, "N", nullptr, [&](Notification const&) { trace += "late "; });
    });
    center.addObserver(&second, "N", nullptr, [&](Notification const&) { trace += "second "; });
    center.post("N");
    EXPECT_EQ(trace, "first ");
    center.removeObserver(&first, "N");
    center.post("N");
    EXPECT_EQ(trace, "first ");
}

TEST(NotificationCenter, PostDuringDeliveryAndTokensAndTap)
{
    NotificationCenter center;
    std::string trace;
    center.setTap([&](Notification const& n) { trace += "[" + n.name + "] "; });
    auto outer = center.observe("A", nullptr, [&](Notification const&) {
        trace += "a ";
        center.post("B", nullptr, Value::makeDictionary({ { "k", 1 } }));
    });
    auto inner = center.observe("B", nullptr, [&](Notification const& n) { trace += "b" + n.userInfo.find("k")->description() + " "; });
    center.post("A");
    EXPECT_EQ(trace, "[A] a [B] b1 ");
    inner.reset();
    trace.clear();
    center.post("B");
    EXPECT_EQ(trace, "[B] ");
}

TEST(NotificationCenter, GoneSenderMatchesNothing)
{
    NotificationCenter center;
    int calls = 0;
    auto sender = std::make_shared<Sender>();
    auto token = center.observe("N", sender, [&](Notification const&) { ++calls; });
    sender.reset();
    center.post("N", std::make_shared<Sender>());
    center.post("N");
    EXPECT_EQ(calls, 0);
}
