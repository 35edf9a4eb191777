#pragma once
// KDParentalLock: the year-of-birth gate in front of the parents' area, a view that covers the whole
// screen. The caller makes one with view() and shows it with displayWithCompletion(); the gate then
// gives exactly one answer - the completion after an accepted year, the failure otherwise - after it
// has taken itself off the screen, and holds its two blocks until it is destroyed. Once shown, the view
// tree that holds it keeps it alive.
//
// For now the gate has no card and no year field: it dims the screen, and a touch that ends on it
// answers with the failure, as a touch beside the card does. answer() gives the answer as a user
// would (tests, and until the card exists). Main thread only.

#include "ui/View.h"

#include <functional>
#include <memory>

class KDParentalLock final : public ui::View {
public:
    using Block = std::function<void()>;

    // A new gate, not yet shown, covering the whole screen.
    static std::shared_ptr<KDParentalLock> view();
    explicit KDParentalLock(ui::Rect frame);

    // Shows the gate over the key window's root view controller's view (over the window itself when
    // it has none). Either block may be empty. Nothing is shown, and nothing ever runs, without a
    // window. Call it once per gate.
    void displayWithCompletion(Block completion, Block failure);
    bool isDisplayed() const { return m_displayed; }

    // The one answer: takes the gate off the screen, then runs the completion (accepted) or the
    // failure. Later answers, and answers before display, do nothing.
    void answer(bool accepted);

    void touchesBegan(ui::TouchSet const& touches, ui::Event const* event) override;
    void touchesMoved(ui::TouchSet const& touches, ui::Event const* event) override;
    void touchesEnded(ui::TouchSet const& touches, ui::Event const* event) override;
    void touchesCancelled(ui::TouchSet const& touches, ui::Event const* event) override;

private:
    Block m_completionBlock;
    Block m_failureBlock;
    bool m_displayed = false;
    bool m_answered = false;
};
