/*
 * Keeps a process-wide stack of open transactions. begin() pushes a record that starts with the
 * enclosing transaction's duration and disable-actions setting. commit() pops the record and
 * commits its AnimationCompletion. The completion calls the block through a shared pointer at the
 * moment it fires, so a block set any time before that is the one that runs. Setters change only
 * the innermost record, and getters return defaults when none is open.
 */
#include "ui/Transaction.h"

#include "core/Check.h"

#include "ui/AnimationCompletion.h"

#include "core/Log.h"


namespace ui {

namespace {

// The block pointer is shared between the record and the completion's callback, so
// setCompletionBlock() can fill it in after begin().
struct OpenTransaction {
    std::shared_ptr<AnimationCompletion> completion;
    std::shared_ptr<std::function<void()>> block; // set by setCompletionBlock, read when it fires
    // Default for an outermost transaction; animationDuration() returns the same value when no
    // transaction is open.
    core::Duration duration { 250'000'000 };
    bool disableActions = false;
};

std::vector<OpenTransaction>& stack()
{
    static std::vector<OpenTransaction> transactions;
    return transactions;
}

} // namespace

void Transaction::begin()
{
    OpenTransaction t;
    t.block = std::make_shared<std::function<void()>>();
    // The callback ignores its bool argument and calls whatever the shared block holds when it
    // fires; an empty block is skipped.
    t.completion = std::make_shared<AnimationCompletion>([block = t.block](bool) {
        if (*block) {
            // Copying first means the call runs on its own function object, even if the stored
            // block is replaced during the call.
            auto call = *block;
            call();
        }
    });
    // Nested transactions inherit the enclosing settings. Changes made inside do not flow back,
    // because commit() pops them.
    if (!stack().empty()) {
        t.duration = stack().back().duration;
        t.disableActions = stack().back().disableActions;
    }
    stack().push_back(std::move(t));
}

void Transaction::commit()
{
    ZORBEL_CHECK(!stack().empty(), "call Transaction::begin() before commit()");
    // The pointer is copied before pop_back() destroys the record, so the completion is committed
    // while the stack no longer holds it.
    auto completion = stack().back().completion;
    stack().pop_back();
    completion->commit();
}

void Transaction::setCompletionBlock(std::function<void()> completion)
{
    // With no open transaction the block is dropped; the other setters likewise do nothing then.
    if (!stack().empty())
        *stack().back().block = std::move(completion);
}

void Transaction::setAnimationDuration(core::Duration duration)
{
    if (!stack().empty())
        stack().back().duration = duration;
}

core::Duration Transaction::animationDuration()
{
    return stack().empty() ? core::Duration(250'000'000) : stack().back().duration;
}

void Transaction::setDisableActions(bool disable)
{
    if (!stack().empty())
        stack().back().disableActions = disable;
}

bool Transaction::disableActions()
{
    return !stack().empty() && stack().back().disableActions;
}

std::vector<std::shared_ptr<AnimationCompletion>> Transaction::openCompletions(Badge<Layer>)
{
    std::vector<std::shared_ptr<AnimationCompletion>> all;
    // Outermost first, innermost last.
    for (auto const& t : stack())
        all.push_back(t.completion);
    return all;
}

} // namespace ui
