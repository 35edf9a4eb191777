/*
 * Implements the whole-app fixture's helpers. The accessors chain from the application's delegate
 * to its navigation, menu and presented intro, and each returns null when the link before it is
 * missing. Input reaches the app as host touch phases one frame apart, and trace lines are picked
 * out by their kind field. The free functions search a view tree for the parental gate and its
 * button.
 */
#include "app/AppTestSupport.h"

#include "IntroViewController.h"
#include "MenuViewController.h"
#include "ZorbelAppDelegate.h"
#include "ZorbelLaunch.h"

#include "KeluBrimble/KDParentalLock.h"

#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/NavigationController.h"
#include "ui/Touch.h"

namespace apptest {

AppTest::~AppTest()
{
    host.driver().settle();
}

void AppTest::launch(core::ScreenSize size, double scale)
{
    // Width alone picks the idiom: the default 768×1024 is a tablet, and 767 or narrower is a
    // phone.
    host.setScreen(size, scale, size.width >= 768 ? core::Idiom::Tablet : core::Idiom::Phone);
    ASSERT_TRUE(host.launch(zorbel::launchApp));
    ASSERT_NE(delegate(), nullptr);
}

std::shared_ptr<ZorbelAppDelegate> AppTest::delegate() const
{
    // The cast gives null when there is no delegate yet or it is of another type.
    return std::dynamic_pointer_cast<ZorbelAppDelegate>(ui::Application::shared().delegate());
}

std::shared_ptr<ui::NavigationController> AppTest::navigation() const
{
    auto d = delegate();
    return d ? d->navigationController() : nullptr;
}

std::shared_ptr<MenuViewController> AppTest::menu() const
{
    auto d = delegate();
    return d ? d->menuVC() : nullptr;
}

std::shared_ptr<IntroViewController> AppTest::intro() const
{
    auto n = navigation();
    // Anything else presented, or nothing presented, gives null.
    return n ? std::dynamic_pointer_cast<IntroViewController>(n->presentedViewController()) : nullptr;
}

void AppTest::tap(ui::Point at, std::uint64_t finger)
{
    host.touch(finger, ui::TouchPhase::Began, at);
    host.stepFrames(1);
    host.touch(finger, ui::TouchPhase::Ended, at);
    host.flushTouches();
}

void AppTest::skipIntro()
{
    ASSERT_NE(intro(), nullptr) << "no intro to skip";
    auto const screen = core::Device::current().screenSize();
    // The tap lands a third of the way down the centre line, e.g. (384, 341.3) on the default
    // 768×1024 screen.
    tap({ screen.width / 2, screen.height / 3 });
    advanceSeconds(0.5); // the dismissal's slide
    ASSERT_EQ(intro(), nullptr) << "the intro is still up";
}

std::vector<std::string> AppTest::traceTexts(std::string_view kind, std::string_view filter)
{
    std::vector<std::string> out;
    for (auto const& line : host.trace().lines()) {
        // "<seconds> <kind> <text>"
        auto first = line.find(' ');
        if (first == std::string::npos)
            continue;
        auto second = line.find(' ', first + 1);
        if (second == std::string::npos)
            continue;
        if (std::string_view(line).substr(first + 1, second - first - 1) != kind)
            continue;
        auto text = line.substr(second + 1);
        if (text.find(filter) != std::string::npos)
            out.push_back(std::move(text));
    }
    return out;
}

std::shared_ptr<KDParentalLock> shownGate(ui::View& root)
{
    // The search is depth-first in subview order, and the first gate found at any depth wins.
    for (auto const& view : root.subviews()) {
        if (auto gate = std::dynamic_pointer_cast<KDParentalLock>(view))
            return gate;
        if (auto inner = shownGate(*view))
            return inner;
    }
    return nullptr;
}

ui::Point screenCenter(ui::View const& view)
{
    return view.convertPointToView(view.bounds().center(), nullptr);
}

std::shared_ptr<ui::Button> enterButton(KDParentalLock const& gate)
{
    // Only the disclaimer view's direct subviews are searched, and the first Button among them is
    // returned.
    for (auto const& view : gate.disclaimerView()->subviews()) {
        if (auto button = std::dynamic_pointer_cast<ui::Button>(view))
            return button;
    }
    return nullptr;
}

} // namespace apptest
