#pragma once
// KDParentalLock: the year-of-birth gate in front of the parents' area, a view that covers the whole
// screen: a dimmed backdrop and, in its middle, a card with a greeting and a close mark, a two-line
// instruction with its keywords in green, the year field, a privacy note and a green enter button.
// Images come from the kit bundle (bundleImageNamed), texts from its strings table "ParentalLock",
// fonts by the kit's font names (the default sans face at the same size when one is not registered).
// Every metric is given for a phone and doubled on a tablet.
//
// The caller makes a gate with view() and shows it with displayWithCompletion(); the gate then gives
// exactly one answer, after it has taken itself off the screen: the completion after a year of birth
// 14 to 119 years back (counted in calendar years against the run loop clock's current year in the
// device's time zone), the failure otherwise. A refused year, or an empty field while the keyboard is
// up, lowers the keyboard, waits until the card is back down, shakes the card for 0.28 s and then
// answers; an empty field with the keyboard down, or a touch that ends on the gate outside the field
// and the enter button, answers at once. Both answers share one "answered" flag, so nothing that
// comes later (a shake that ends after a touch answered, a pending keyboard step) answers twice.
//
// The card rises above the on-screen number pad when the pad would cover the enter button (on a
// tablet it always rises 100 points) and comes back down when the pad hides. Once shown, the view tree
// that holds the gate keeps it alive; it keeps its two blocks until it is destroyed. Main thread only.

#include "ui/Font.h"
#include "ui/View.h"

#include "core/NotificationCenter.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class KDTextFieldYear;

namespace ui {
class KeyframeAnimation;
}

class KDParentalLock final : public ui::View {
public:
    using Block = std::function<void()>;

    static constexpr char const* kStringsTable = "ParentalLock";
    static constexpr char const* kBlackFontName = "VAGRoundedStd-Black";
    static constexpr char const* kLightFontName = "VAGRoundedStd-Light";
    static constexpr char const* kShakeAnimationKey = "ShakeAnimtaion";
    // A year of birth is accepted from this many years back...
    static constexpr int kMinimumAge = 14;
    // ... up to one year less than this many.
    static constexpr int kMaximumAge = 120;

    // A new gate, not yet shown, covering the whole screen in the current orientation.
    static std::shared_ptr<KDParentalLock> view();
    // A gate of `frame` with its whole card built, without the instruction (display lays that out).
    static std::shared_ptr<KDParentalLock> make(ui::Rect frame);
    ~KDParentalLock() override;

    // Shows the gate over the key window's root view controller's view (over the window itself when
    // it has none). Either block may be empty. Nothing is shown, and nothing ever runs, when there is
    // no window or an alert is in front. Call it once per gate.
    void displayWithCompletion(Block completion, Block failure);
    // Stores the two (already wrapped) answers and lays out the instruction.
    void prepareForDisplayWithCompletion(Block completion, Block failure);

    // --- The instruction's layout ---
    // Lays out `instruction` in the body above the year row: full stops dropped, the first two lines
    // centred one under the other, one full stop ending the last; a text without a line break makes
    // one line. Each word of `keywordPhrase` is a keyword. prepareForDisplay passes the table's texts.
    void layOutInstruction(std::string instruction, std::string const& keywordPhrase);
    // The runs of one line: plain text gathered between keywords, each keyword a run of its own, a
    // run of one space between two keywords, and a space ending plain text before a keyword.
    static std::vector<std::string> getPartsOfString(std::string const& line, std::vector<std::string> const& keywords);
    // One line: a label per run, side by side, keywords in green; as high as the font's point size.
    std::shared_ptr<ui::View> createLayoutWithStringParts(std::vector<std::string> const& parts, std::vector<std::string> const& keywords) const;

    // --- Metrics (points, for the current device) ---
    static bool isPad();
    static double captionFontSize();
    static double instructionFontSize();
    static double disclaimerFontSize();
    static double contentPadding();
    static double innerContentPadding();
    static double instructionsHeight();
    static double width();
    static ui::Rect yearRect();
    static ui::Rect disclaimerRect();
    static double bodyHeight();
    double buttonHeight() const;
    ui::Rect privacyLabelRect() const;
    ui::Rect buttonRect() const;
    static ui::Size textViewContentPadding();
    ui::Rect yearLabelRect() const;

    // --- Colours ---
    static ui::Color green();
    static ui::Color lightGrey();
    static ui::Color slate();
    static ui::Color offWhite();
    static ui::Color backdrop();

    // --- Parts ---
    bool keyboardVisible() const { return m_keyboardVisible; }
    double keyboardOffset() const { return m_keyboardOffset; }
    ui::Font const& instructionFont() const { return m_instructionFont; }
    ui::Font const& lightFont() const { return m_lightFont; }
    std::shared_ptr<ui::View> const& container() const { return m_container; }
    std::shared_ptr<ui::View> const& header() const { return m_header; }
    std::shared_ptr<ui::View> const& body() const { return m_body; }
    std::shared_ptr<ui::View> const& footer() const { return m_footer; }
    std::shared_ptr<ui::View> const& yearView() const { return m_yearView; }
    std::shared_ptr<ui::View> const& disclaimerView() const { return m_disclaimerView; }
    std::shared_ptr<KDTextFieldYear> const& yearTextView() const { return m_yearTextView; }

    // The enter button's action.
    void done();

    void touchesBegan(ui::TouchSet const& touches, ui::Event const* event) override;
    void touchesMoved(ui::TouchSet const& touches, ui::Event const* event) override;
    void touchesEnded(ui::TouchSet const& touches, ui::Event const* event) override;
    void touchesCancelled(ui::TouchSet const& touches, ui::Event const* event) override;

private:
    struct Token {};

public:
    // Through make(): the card is built once the gate is owned.
    KDParentalLock(Token, ui::Rect frame);

private:
    void buildCard(ui::Rect frame);

    void success();
    void failureWithAnimation(bool animated);
    void shakeWithCompletion(Block completion);
    static ui::KeyframeAnimation shakeAnimation(ui::Rect rect);
    static bool acceptedBirthYear(std::optional<int> year);

    void registerForKeyboardNotifications();
    bool attachToWindowAndMakeTopmostSubview();
    void keyboardWillShow(core::Notification const& notification);
    void keyboardDidShow(core::Notification const& notification);
    void keyboardWillBeHidden(core::Notification const& notification);
    void keyboardDidHide(core::Notification const& notification);
    // Where the enter button's bottom-left corner is, in the gate's coordinates.
    ui::Point enterButtonProbe() const;
    // Moves the card by `offset` points down (negative: up) as the keyboard moves.
    void moveCard(double offset, core::Notification const& notification, std::function<void(bool)> completion);

    bool m_keyboardVisible = false;
    Block m_completionBlock;
    Block m_failureBlock;
    ui::Font m_instructionFont;
    ui::Font m_lightFont;
    std::shared_ptr<ui::View> m_container;
    std::shared_ptr<ui::View> m_header;
    std::shared_ptr<ui::View> m_body;
    std::shared_ptr<ui::View> m_footer;
    std::shared_ptr<ui::View> m_yearView;
    std::shared_ptr<ui::View> m_disclaimerView;
    std::shared_ptr<KDTextFieldYear> m_yearTextView;
    Block m_keyboardHiddenBlock;
    double m_keyboardOffset = 0;
    std::vector<core::NotificationCenter::Token> m_keyboardObservers;
};
