// The number-pad text field and the on-screen pad: focus, typing through the pad and the window,
// the delegate's veto, and the four keyboard notifications in order and time.

#include "UiTestSupport.h"

#include "ui/Button.h"
#include "ui/Keyboard.h"
#include "ui/TextField.h"
#include "ui/Window.h"

#include "core/NotificationCenter.h"

#include "support/CommaLocale.h"

#include <gtest/gtest.h>

namespace {

using ui::Rect;
using ui::TouchPhase;

class Recorder : public ui::TextFieldDelegate {
public:
    explicit Recorder(uitest::Trace& trace) : m_trace(trace) {}
    bool textFieldShouldChangeCharactersInRange(ui::TextField& field, ui::TextRange range, std::string const& text) override
    {
        // Each proposed change is traced as location+length and the text to insert.
        m_trace.add("change " + std::to_string(range.location) + "+" + std::to_string(range.length) + " '" + text + "'");
        // At most four digits.
        return field.text().size() - range.length + text.size() <= 4;
    }
    void textFieldDidBeginEditing(ui::TextField&) override { m_trace.add("begin-editing"); }
    void textFieldDidEndEditing(ui::TextField&) override { m_trace.add("end-editing"); }

private:
    uitest::Trace& m_trace;
};

class KeyboardFlow : public uitest::LoopTest {
protected:
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(Rect { 0, 0, 768, 1024 });
    std::shared_ptr<ui::TextField> field = ui::TextField::make({ 100, 100, 200, 44 });
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>(trace);
    std::vector<core::NotificationCenter::Token> tokens;
    double t = 0;

    void SetUp() override
    {
        window->makeKeyAndVisible();
        window->addSubview(field);
        field->setKeyboardType(ui::KeyboardType::NumberPad);
        field->setDelegate(recorder);
        for (auto name : { ui::KeyboardWillShowNotification, ui::KeyboardDidShowNotification, ui::KeyboardWillHideNotification, ui::KeyboardDidHideNotification }) {
            // Each token is kept in tokens, which TearDown clears after the last hide has played
            // out.
            tokens.push_back(core::NotificationCenter::defaultCenter().observe(name, nullptr, [this](core::Notification const& n) {
                auto end = ui::Keyboard::rectFromString(n.userInfo.find(ui::KeyboardFrameEndUserInfoKey)->textValue());
                // The part between the first 8 and the last 12 characters of the name is kept, so
                // the trace reads as short name, time in milliseconds and the end frame's y.
                std::string shortName = n.name.substr(8, n.name.size() - 8 - 12); // "WillShow"
                trace.add(shortName + "@" + std::to_string(int(now() * 1000)) + " end-y " + std::to_string(int(end->origin.y)));
            }));
        }
    }
    void TearDown() override
    {
        // Resigning, then advancing half a second, lets the hide slide finish and post its
        // notifications while the observers are still registered.
        field->resignFirstResponder();
        advance(0.5);
        tokens.clear();
        LoopTest::TearDown();
    }
    void tap(ui::Point p)
    {
        // Each tap is 0.05 s later than the one before, with began and ended at the same point and
        // time.
        t += 0.05;
        window->sendTouches({ { 1, TouchPhase::Began, p } }, core::TimePoint(core::seconds(t)));
        window->sendTouches({ { 1, TouchPhase::Ended, p } }, core::TimePoint(core::seconds(t)));
    }
    // The point is converted out of the view's own coordinates, since sendTouches takes positions
    // in the window.
    ui::Point centerOf(ui::View& view) { return view.convertPointToView(view.bounds().center(), nullptr); }
};

TEST_F(KeyboardFlow, ATapBringsThePadUpAndItsKeysType)
{
    tap({ 150, 120 });
    EXPECT_TRUE(field->isFirstResponder());
    // WillShow is posted at 0 ms before the delegate hears begin-editing, with the pad ending at y
    // 760, 264 points above the bottom of the 1024-point screen.
    EXPECT_EQ(trace.take(), "WillShow@0 end-y 760, begin-editing");
    advance(0.1);
    EXPECT_EQ(trace.take(), "");
    advance(0.2);
    // DidShow comes only once the 250 ms slide is over, not after 100 ms.
    EXPECT_EQ(trace.take(), "DidShow@250 end-y 760");

    auto keyboard = ui::Keyboard::shared();
    for (char key : { '1', '9', '8', '4', '5' })
        tap(centerOf(*keyboard->keyFor(key)));
    EXPECT_EQ(field->text(), "1984");
    // The fifth key is still proposed at 4+0, but the recorder refuses it, so the text stays at
    // four digits.
    EXPECT_EQ(trace.take(), "change 0+0 '1', change 1+0 '9', change 2+0 '8', change 3+0 '4', change 4+0 '5'");
    // Buttons never take the focus away.
    EXPECT_TRUE(field->isFirstResponder());
    tap(centerOf(*keyboard->keyFor('\b')));
    EXPECT_EQ(field->text(), "198");
    // Physical keys: digits only on a number pad.
    window->sendText("7a");
    // On a number pad the 7 is typed and the letter is dropped.
    EXPECT_EQ(field->text(), "1987");
    trace.take();
}

TEST_F(KeyboardFlow, DidHideComesAfterTheSlideNeverAtOnce)
{
    field->becomeFirstResponder();
    advance(0.5);
    trace.take();
    // Enter ends editing; WillHide and end-editing follow at once, at 500 ms.
    window->sendKey(ui::Key::Enter);
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_EQ(trace.take(), "WillHide@500 end-y 1024, end-editing");
    // Settling the loop without moving the clock does not post DidHide.
    driver.settle();
    EXPECT_EQ(trace.take(), "");
    advance(0.3);
    // DidHide arrives 250 ms after WillHide, and the pad is no longer in any view.
    EXPECT_EQ(trace.take(), "DidHide@750 end-y 1024");
    EXPECT_EQ(ui::Keyboard::shared()->superview(), nullptr);
}

TEST_F(KeyboardFlow, TurningRoundDuringTheSlidePostsOnlyTheLastDidNotification)
{
    field->becomeFirstResponder();
    advance(0.1);
    field->resignFirstResponder();
    advance(0.5);
    // Resigning at 100 ms, halfway up, means DidShow is never posted; DidHide comes 250 ms after
    // WillHide.
    EXPECT_EQ(trace.take(), "WillShow@0 end-y 760, begin-editing, WillHide@100 end-y 1024, end-editing, DidHide@350 end-y 1024");
}

void expectTextFormReadsBack()
{
    // The text form is "{{x, y}, {w, h}}" with no trailing zeros. Parsing accepts extra spaces and
    // exponents, and rejects a missing or unclosed inner pair.
    EXPECT_EQ(ui::Keyboard::stringFromRect({ 0, 760, 768, 264 }), "{{0, 760}, {768, 264}}");
    EXPECT_EQ(ui::Keyboard::stringFromRect({ 12.5, -3, 768, 260.25 }), "{{12.5, -3}, {768, 260.25}}");
    EXPECT_EQ(ui::Keyboard::rectFromString("{{0, 760.5}, {768, 264}}"), (Rect { 0, 760.5, 768, 264 }));
    EXPECT_EQ(ui::Keyboard::rectFromString(" {{12.5 , -3} , {1e3, 2.5}}"), (Rect { 12.5, -3, 1000, 2.5 }));
    EXPECT_FALSE(ui::Keyboard::rectFromString("{0, 760}"));
    EXPECT_FALSE(ui::Keyboard::rectFromString("{{0, 760}, {768, 264}"));
}

TEST(KeyboardFrames, TextFormReadsBack)
{
    expectTextFormReadsBack();
}

// GTK takes the locale from the environment; one with a decimal comma changes nothing.
TEST(KeyboardFrames, TextFormIsTheSameUnderADecimalCommaLocale)
{
    // With the comma locale active, the same checks must give identical strings and numbers.
    testsupport::CommaLocale commaLocale;
    ASSERT_TRUE(commaLocale.isActive()) << "localedef cannot make a test locale here (scripts/packages.txt: locales)";
    expectTextFormReadsBack();
}

} // namespace
