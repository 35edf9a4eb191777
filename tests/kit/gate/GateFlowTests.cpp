// The gate's flow on the manual clock with the on-screen number pad: the age rule at its edges, the
// answers with the keyboard up and down, the shake after the card is back down, touches beside the
// controls, the card lifted above the pad, the year field's filter, and one answer per display.

#include "GateTestSupport.h"

#include "KeluBrimble/KDTextFieldYear.h"
#include "KeluBrimble/KDTextFieldYearDelegate.h"

#include "ui/AlertView.h"
#include "ui/Keyboard.h"
#include "ui/Label.h"
#include "ui/Layer.h"

#include "core/NotificationCenter.h"

#include <gtest/gtest.h>

using gatetest::GateTest;

namespace {

// A shake is detected by its named animation on the card's layer, not by the card's position.
bool isShaking(KDParentalLock const& gate)
{
    return gate.container()->layer().animationForKey(KDParentalLock::kShakeAnimationKey) != nullptr;
}

} // namespace

TEST_F(GateTest, YearsFourteenTo119YearsBackAreAcceptedAndOthersRefusedWhateverTheDayOfTheYear)
{
    struct Case {
        std::string text;
        bool accepted;
    } const cases[] = {
        { "2012", true }, { "1907", true }, { "1990", true },
        { "2013", false }, { "1906", false }, { "2026", false }, { "12", false }, { "0000", false }, { "0", false },
        { "9999", false },
    };
    // The first and last minutes of 2026 both accept 2012 down to 1907, that is 14 to 119 years
    // back; years outside that range, short texts like "12", and "0000" are refused.
    for (auto const& date : { gatetest::utcDate(2026, 1, 1, 0, 0), gatetest::utcDate(2026, 12, 31, 23, 59) }) {
        clock->setWallDate(date);
        for (auto const& c : cases) {
            // A new gate for each case; the previous one left the screen when it answered, as
            // checked below.
            showGate();
            gate->yearTextView()->setText(c.text);
            int const start = ms();
            gate->done();
            advance(0.3);
            // A refusal shakes first: its answer comes on the first frame after the 0.28 s shake.
            auto const [answer, delay] = answerAfter(start);
            EXPECT_EQ(answer, c.accepted ? "completion" : "failure") << c.text;
            if (c.accepted)
                EXPECT_EQ(delay, 0) << c.text;
            else
                EXPECT_TRUE(delay >= 280 && delay < 297) << c.text << " after " << delay << " ms";
            EXPECT_EQ(gate->superview(), nullptr) << c.text;
        }
    }
}

TEST_F(GateTest, TheCurrentYearIsTheYearInTheDevicesTimeZone)
{
    // 31 December 2026, 23:30 in UTC is already 2027 in Stockholm: 2013 is then 14 years back.
    clock->setWallDate(gatetest::utcDate(2026, 12, 31, 23, 30));
    core::Device::current().setTimeZone("Europe/Stockholm");
    showGate();
    gate->yearTextView()->setText("2013");
    gate->done();
    // The trace reads answer@milliseconds; an accepted year answers at once.
    EXPECT_EQ(trace.take(), "completion@0");
}

TEST_F(GateTest, AnEmptyFieldWithTheKeyboardDownAnswersAtOnceWithoutAShake)
{
    showGate();
    // An empty field is refused without the shake that a wrong year gets.
    gate->done();
    EXPECT_EQ(trace.take(), "failure@0");
    EXPECT_FALSE(isShaking(*gate));
    EXPECT_EQ(gate->superview(), nullptr);
}

TEST_F(GateTest, ARefusedYearWithTheKeyboardDownShakesForAQuarterSecondThenAnswers)
{
    showGate();
    gate->yearTextView()->setText("2020");
    tapView(*enterButton());
    EXPECT_TRUE(isShaking(*gate));
    // The fixture's default screen is a tablet, hence the 552-point card; -27.6 is the translation
    // at the start of the shake.
    EXPECT_NEAR(std::get<double>(gate->container()->layer().presentationValue("transform.translation.x")), -27.6, 1e-9) << "swings 5% of 552 points";
    // Nothing answers within 0.27 s; the answer falls between 280 and 296 ms.
    advance(0.27);
    EXPECT_EQ(trace.take(), "");
    EXPECT_NE(gate->superview(), nullptr);
    advance(0.03);
    auto const [answer, delay] = answerAfter(0);
    EXPECT_EQ(answer, "failure");
    EXPECT_TRUE(delay >= 280 && delay < 297) << delay;
}

// With the pad up: enter hides it, the card comes back down, then shakes, then the answer comes.
class KeyboardUp : public GateTest, public testing::WithParamInterface<std::string> { };

TEST_P(KeyboardUp, TheKeyboardHidesTheCardComesDownItShakesThenTheFailureComes)
{
    showGate();
    double const restingY = gate->container()->frame().origin.y;
    // Typing on the pad raises the keyboard and lifts the card before enter is pressed.
    typeOnPad(GetParam());
    EXPECT_EQ(gate->yearTextView()->text(), GetParam());
    EXPECT_TRUE(gate->keyboardVisible());
    EXPECT_EQ(gate->container()->frame().origin.y, restingY - 100) << "a tablet's card rises 100 points";
    int const pressed = ms();
    // Enter with the pad up defers the answer until the pad has gone down and the card has
    // returned.
    tapView(*enterButton());
    EXPECT_EQ(trace.take(), "");
    EXPECT_FALSE(ui::Keyboard::shared()->isVisible());
    EXPECT_EQ(gate->container()->frame().origin.y, restingY) << "coming back down";
    advance(0.29);
    EXPECT_FALSE(isShaking(*gate)) << "the card is still on its way down";
    EXPECT_EQ(trace.take(), "");
    advance(0.02); // down after 0.05 s of delay and the keyboard's 0.25 s
    EXPECT_TRUE(isShaking(*gate));
    advance(0.3);
    auto const [answer, delay] = answerAfter(pressed);
    EXPECT_EQ(answer, "failure");
    // Measured from the press: 0.3 s for the card to come down plus the 0.28 s shake gives the 580
    // to 619 ms window.
    EXPECT_TRUE(delay >= 580 && delay < 620) << delay;
    EXPECT_FALSE(gate->keyboardVisible());
}

// The same flow runs with an empty field and with a refused year; with the pad up, the empty field
// shakes too.
INSTANTIATE_TEST_SUITE_P(Gate, KeyboardUp, testing::Values("", "2020"), [](testing::TestParamInfo<std::string> const& info) {
    return info.param.empty() ? std::string("EmptyField") : std::string("RefusedYear");
});

TEST_F(GateTest, AnAcceptedYearTypedOnThePadAnswersAtOnceAndTakesThePadDown)
{
    showGate();
    typeOnPad("1980");
    tapView(*enterButton());
    // An accepted year answers at the press time even with the pad up, and the pad still goes down
    // afterwards.
    EXPECT_EQ(trace.take(), "completion@" + std::to_string(ms()));
    EXPECT_EQ(gate->superview(), nullptr);
    advance(1);
    EXPECT_FALSE(ui::Keyboard::shared()->isVisible());
    EXPECT_EQ(trace.take(), "");
}

TEST_F(GateTest, ATouchEndingBesideTheControlsAnswersAtOnceAndOnlyOnceEvenDuringTheShake)
{
    // The backdrop's corner, the greeting, the close mark, the instruction's band and the "Year" label.
    auto places = [this]() -> std::vector<ui::Point> {
        // Points are converted into window coordinates, which tap() takes, like the literal { 5, 5
        // }.
        auto at = [](ui::View const& view, ui::Point point) { return view.convertPointToView(point, nullptr); };
        auto center = [&](ui::View const& view) { return at(view, view.bounds().center()); };
        return { { 5, 5 }, center(*gate->header()->subviews().at(0)), center(*gate->header()->subviews().at(1)), at(*gate->body(), { 10, 10 }),
            center(*gate->yearView()->subviews().at(1)) };
    };
    for (std::size_t i = 0; i < 5; ++i) {
        showGate();
        // A touch outside the enter button and the field refuses at once, without a shake.
        tap(places()[i]);
        EXPECT_EQ(trace.take(), "failure@" + std::to_string(ms())) << "place " << i;
        EXPECT_EQ(gate->superview(), nullptr);
    }

    // A refused year shakes; a tap on the backdrop answers; the shake's end answers nothing more.
    showGate();
    gate->yearTextView()->setText("1800");
    gate->done();
    advance(0.1);
    tap({ 5, 5 });
    EXPECT_EQ(trace.take(), "failure@" + std::to_string(ms()));
    EXPECT_EQ(gate->superview(), nullptr);
    gate.reset(); // the gate is gone before its shake completes
    // Running past where the shake would end produces no second answer.
    advance(1);
    EXPECT_EQ(trace.take(), "");
}

TEST_F(GateTest, ThePendingStepAfterTheKeyboardAnswersNothingOnceATouchHasAnswered)
{
    showGate();
    typeOnPad("12");
    tapView(*enterButton()); // refused: waits for the card to come down
    // The backdrop tap answers before the card has come down.
    tap({ 5, 5 });
    EXPECT_EQ(trace.take(), "failure@" + std::to_string(ms()));
    advance(2);
    EXPECT_EQ(trace.take(), "");
    tapView(*enterButton());
    advance(1);
    EXPECT_EQ(trace.take(), "") << "the gate is off the screen";
}

TEST_F(GateTest, OnAPhoneTheCardRisesOnlyWhenThePadWouldCoverTheEnterButton)
{
    struct Case {
        core::ScreenSize screen;
        bool rises;
    } const cases[] = { { { 375, 667 }, false }, { { 320, 480 }, true } };
    // On the 667-point phone the enter button already clears the pad; on the 480-point phone the
    // card rises until the button's bottom is 8 points above the pad.
    for (auto const& c : cases) {
        useScreen(c.screen);
        showGate();
        double const restingY = gate->container()->frame().origin.y;
        tapView(*gate->yearTextView());
        advance(0.5);
        auto button = enterButton();
        double const buttonBottom = button->convertPointToView({ 0, button->bounds().size.height }, nullptr).y;
        // The pad's top in window coordinates, from its fixed height.
        double const padTop = c.screen.height - ui::Keyboard::height();
        if (c.rises)
            EXPECT_DOUBLE_EQ(buttonBottom, padTop - 8) << "8 points above the pad";
        else
            EXPECT_EQ(gate->container()->frame().origin.y, restingY);
        EXPECT_LT(buttonBottom, padTop);
        // Put away without answering: the card comes back to rest and nothing answers.
        gate->yearTextView()->resignFirstResponder();
        advance(0.5);
        EXPECT_EQ(gate->container()->frame().origin.y, restingY);
        EXPECT_EQ(trace.take(), "");
        // Removed by hand because nothing answered; the half second lets the keyboard settle
        // before the next case.
        gate->removeFromSuperview();
        advance(0.5);
    }
}

TEST_F(GateTest, OneKeyboardShowLiftsTheCardOnceAndTheKeyboardReportsOneHeight)
{
    std::vector<std::string> posts;
    std::vector<core::NotificationCenter::Token> tokens;
    for (auto name : { ui::KeyboardWillShowNotification, ui::KeyboardWillHideNotification }) {
        // Each post records its name and the begin and end frame heights, read from the user info
        // strings.
        tokens.push_back(core::NotificationCenter::defaultCenter().observe(name, nullptr, [&posts](core::Notification const& n) {
            auto begin = ui::Keyboard::rectFromString(n.userInfo.find(ui::KeyboardFrameBeginUserInfoKey)->textValue());
            auto end = ui::Keyboard::rectFromString(n.userInfo.find(ui::KeyboardFrameEndUserInfoKey)->textValue());
            posts.push_back(n.name + " " + std::to_string(int(begin->size.height)) + " " + std::to_string(int(end->size.height)));
        }));
    }
    showGate();
    double const restingY = gate->container()->frame().origin.y;
    tapView(*gate->yearTextView());
    advance(0.1);
    // These taps come while the field is already editing, one mid-animation and one after; they
    // must neither post again nor lift the card further.
    tapView(*gate->yearTextView());
    advance(0.5);
    tapView(*gate->yearTextView());
    advance(0.5);
    EXPECT_EQ(gate->container()->frame().origin.y, restingY - 100);
    gate->yearTextView()->resignFirstResponder();
    advance(0.5);
    EXPECT_EQ(gate->container()->frame().origin.y, restingY);
    // One show and one hide in total, each with a 264-point pad at both ends.
    EXPECT_EQ(posts, (std::vector<std::string> { "KeyboardWillShowNotification 264 264", "KeyboardWillHideNotification 264 264" }));
}

TEST_F(GateTest, TheYearFieldTakesFourDigitsAtMostAndNothingElse)
{
    showGate();
    typeOnPad("19805");
    EXPECT_EQ(gate->yearTextView()->text(), "1980") << "a fifth digit changes nothing";
    // A letter is rejected, and so is a digit while four are present.
    window->sendText("a");
    window->sendText("7");
    EXPECT_EQ(gate->yearTextView()->text(), "1980");
    // Backspace on the pad frees one place, so the next digit fits: 198 plus 7.
    tapView(*ui::Keyboard::shared()->keyFor('\b'));
    window->sendText("7");
    EXPECT_EQ(gate->yearTextView()->text(), "1987");

    // The delegate works on a field of its own, without a gate.
    KDTextFieldYearDelegate filter;
    auto field = KDTextFieldYear::make({});
    field->setText("19");
    struct Case {
        ui::TextRange range;
        char const* replacement;
        bool allowed;
    } const cases[] = {
        { { 2, 0 }, "80", true }, { { 2, 0 }, "801", false }, { { 2, 0 }, "8a", false }, { { 2, 0 }, " 8", false },
        { { 0, 2 }, "", true }, { { 2, 0 }, "٢٠", true }, // Arabic-Indic digits are decimal digits too
        { { 3, 0 }, "1", false },
    };
    // Against the current "19": inserting "80" makes four digits and is allowed, "801" would make
    // five, and any non-digit, a space included, is refused; deleting both digits is allowed, and
    // a range starting at 3, past the end, is refused.
    for (auto const& c : cases)
        EXPECT_EQ(filter.textFieldShouldChangeCharactersInRange(*field, c.range, c.replacement), c.allowed) << c.replacement;
    // Only the digits are kept, in order; letters, signs, spaces and stray bytes are dropped.
    EXPECT_EQ(KDTextFieldYearDelegate::validCharactersForString("1a9-8 0\xff"), "1980");
}

TEST(GateYearField, TheYearIsReadWithoutThrowingWhateverTheText)
{
    struct Case {
        char const* text;
        std::optional<int> year;
    } const cases[] = {
        { "", std::nullopt }, { "1987", 1987 }, { "0042", 42 }, { "٢٠١٢", 2012 }, { "12a", 0 }, { "-12", 0 },
        { "99999999999999999999", 0 }, { "\xff", 0 },
    };
    // Empty text gives no year; the other unreadable texts here, including an overflowing number,
    // give 0 instead of throwing.
    for (auto const& c : cases)
        EXPECT_EQ(KDTextFieldYear::dateWithYearFromString(c.text), c.year) << c.text;
}

TEST_F(GateTest, WithAnAlertInFrontTheGateIsNotShownAndNeverAnswers)
{
    // An alert already in the window keeps the gate from being added at all.
    window->addSubview(ui::AlertView::make("Oops", "", {}, "OK"));
    showGate();
    EXPECT_EQ(gate->superview(), nullptr);
    tap({ 5, 5 });
    // The second tap is at the centre of the 768 x 1024 screen.
    tap({ 384, 512 });
    advance(1);
    EXPECT_EQ(trace.take(), "");
}
