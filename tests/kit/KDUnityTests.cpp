/*
 * Checks the host hooks the app installs in KDUnity. A message to a game object becomes a single
 * default-centre notification named after its method, with no sender and no info; the target name
 * and the message text are dropped. Pausing never takes, and resume and the audio hooks post
 * nothing. The file also covers a null method and an empty set of hooks, where a message is only
 * logged.
 */
#include "KeluBrimble/KDUnity.h"

#include "promotion/HostHooks.h"

#include "support/TestContext.h"

#include "KitTestSupport.h"

#include "core/NotificationCenter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every test of this program runs with the app's hooks, as the app does after launch.
bool const registered = (testsupport::configureEachContext([] { KDUnity::setHostHooks(appHostHooks()); }), true);

// Every post of the default centre while it lives, as "name sender? info?".
class PostRecorder {
public:
    PostRecorder()
    {
        // The tap sees every post; the suffixes record whether a sender object or user info came
        // with it.
        core::NotificationCenter::defaultCenter().setTap([this](core::Notification const& note) {
            posts.push_back(note.name + (note.object ? " sender" : "") + (note.userInfo.isNull() ? "" : " info"));
        });
    }
    // Clearing the tap on destruction stops later posts from reaching a recorder that no longer
    // exists.
    ~PostRecorder() { core::NotificationCenter::defaultCenter().setTap(nullptr); }
    std::vector<std::string> posts;
};

} // namespace

TEST(KDUnityHostHooks, AMessageBecomesOneNotificationNamedByItsMethod)
{
    PostRecorder recorder;
    int observed = 0;
    auto token = core::NotificationCenter::defaultCenter().observe("OnPromoTap", nullptr, [&](core::Notification const&) { ++observed; });

    KDUnity::sendMessageToGameObject("KeluBrimble", "OnPromoTap", "");

    EXPECT_EQ(recorder.posts, std::vector<std::string> { "OnPromoTap" });
    EXPECT_EQ(observed, 1);
}

TEST(KDUnityHostHooks, TheMessageTextIsLost)
{
    PostRecorder recorder;
    KDUnity::sendMessageToGameObject("KeluBrimble", "InvokeOnWebViewDidDisappear", "error");
    KDUnity::sendMessageToGameObject("KeluBrimble", "InvokeOnWebViewDidDisappear", "");
    // A different target name still gives the same kind of post, so the target is ignored as well.
    KDUnity::sendMessageToGameObject("SomeoneElse", "OnWebViewCustomLink", "zorbel://x?a=1");

    EXPECT_EQ(recorder.posts, (std::vector<std::string> { "InvokeOnWebViewDidDisappear", "InvokeOnWebViewDidDisappear", "OnWebViewCustomLink" }));
}

TEST(KDUnityHostHooks, IsNeverPausedAndTheOtherHooksDoNothing)
{
    PostRecorder recorder;
    EXPECT_FALSE(KDUnity::isPaused());
    KDUnity::pause();
    EXPECT_FALSE(KDUnity::isPaused());
    KDUnity::resume();
    KDUnity::activateAudio();
    KDUnity::deactivateAudio();
    EXPECT_FALSE(KDUnity::isPaused());
    EXPECT_TRUE(recorder.posts.empty());
}

TEST(KDUnityHostHooks, AMissingMethodPostsNothing)
{
    PostRecorder recorder;
    // Calls the hook function directly with a null method name.
    HostHookSendMessage("KeluBrimble", nullptr, "");
    EXPECT_TRUE(recorder.posts.empty());
}

TEST(KDUnityHostHooks, WithoutHooksAMessageGoesNowhereAndTheHostIsNeverPaused)
{
    // With empty hooks, the message's only trace is one log line that names its method.
    KDUnity::setHostHooks({});
    PostRecorder recorder;
    kittest::LogCapture log;
    KDUnity::sendMessageToGameObject("KeluBrimble", "OnPromoTap", "");
    KDUnity::pause();
    EXPECT_FALSE(KDUnity::isPaused());
    EXPECT_TRUE(recorder.posts.empty());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("OnPromoTap"), std::string::npos) << log.lines()[0];
}
