// View animation blocks: the static begin/commit API of View and the block form animate(). Every
// open block gathers the layer animations that view property changes make while it is innermost;
// its AnimationCompletion reports once they have all stopped.
#include "ui/View.h"
#include "core/Check.h"

#include "ui/AnimationCompletion.h"
#include "ui/BasicAnimation.h"
#include "ui/Layer.h"

#include "core/Log.h"


namespace ui {

namespace {

// State that outlives the OpenBlock. The block and its completion closure share it, so the
// delegate, the did-stop callback and the completion set after beginAnimations() are still seen
// when the closure finally runs.
struct BlockEnd {
    std::string animationID;
    std::shared_ptr<core::Object> context;
    std::shared_ptr<core::Object> delegate;
    View::DidStopCallback didStop;
    std::function<void(bool)> completion;
};

// Timing settings of one open block. A nested block starts from a copy of its outer block's
// values, so these defaults apply only to an outermost block.
struct OpenBlock {
    core::Duration duration { 200'000'000 };
    core::Duration delay {};
    AnimationCurve curve = AnimationCurve::EaseInEaseOut;
    bool fromCurrentState = false;
    std::shared_ptr<BlockEnd> end;
    std::shared_ptr<AnimationCompletion> completion;
};

// Stack of open blocks in a function-local static. back() is the innermost block, the only one
// that setters and property changes see.
std::vector<OpenBlock>& blocks()
{
    static std::vector<OpenBlock> open;
    return open;
}

OpenBlock* innermost()
{
    return blocks().empty() ? nullptr : &blocks().back();
}

// The return after the switch covers a curve value outside the four listed ones.
TimingFunction timingFor(AnimationCurve curve)
{
    switch (curve) {
    case AnimationCurve::EaseInEaseOut:
        return TimingFunction::easeInEaseOut();
    case AnimationCurve::EaseIn:
        return TimingFunction::easeIn();
    case AnimationCurve::EaseOut:
        return TimingFunction::easeOut();
    case AnimationCurve::Linear:
        return TimingFunction::linear();
    }
    return TimingFunction::easeInEaseOut();
}

} // namespace

void View::beginAnimations(std::string animationID, std::shared_ptr<core::Object> context)
{
    OpenBlock block;
    // Only the timing settings are inherited. Every block gets its own end and completion, so an
    // inner commit never reports for the outer block.
    if (auto* outer = innermost()) {
        block.duration = outer->duration;
        block.delay = outer->delay;
        block.curve = outer->curve;
        block.fromCurrentState = outer->fromCurrentState;
    }
    block.end = std::make_shared<BlockEnd>();
    block.end->animationID = std::move(animationID);
    block.end->context = std::move(context);
    // The end keeps the context and the delegate alive until the callbacks have run.
    block.completion = std::make_shared<AnimationCompletion>([end = block.end](bool finished) {
        // The callbacks are copied first, so the callables that run are not the ones stored in
        // end, which a callback may replace while it runs.
        auto didStop = end->didStop;
        auto completion = end->completion;
        if (didStop)
            didStop(end->animationID, finished, end->context);
        if (completion)
            completion(finished);
        // The delegate and context are released once reported. The end itself stays as long as the
        // completion holds the closure.
        end->delegate = nullptr;
        end->context = nullptr;
    });
    blocks().push_back(std::move(block));
}

// Like the other setters below, this does nothing outside a block.
void View::setAnimationDuration(core::Duration duration)
{
    if (auto* block = innermost())
        block->duration = duration;
}

void View::setAnimationDelay(core::Duration delay)
{
    if (auto* block = innermost())
        block->delay = delay;
}

void View::setAnimationCurve(AnimationCurve curve)
{
    if (auto* block = innermost())
        block->curve = curve;
}

void View::setAnimationBeginsFromCurrentState(bool fromCurrentState)
{
    if (auto* block = innermost())
        block->fromCurrentState = fromCurrentState;
}

void View::setAnimationDelegate(std::shared_ptr<core::Object> delegate)
{
    if (auto* block = innermost())
        block->end->delegate = std::move(delegate);
}

void View::setAnimationDidStopCallback(DidStopCallback callback)
{
    if (auto* block = innermost())
        block->end->didStop = std::move(callback);
}

// The block is popped before commit(). Anything commit() sets off at once therefore sees the
// enclosing block, or none, as innermost.
void View::commitAnimations()
{
    ZORBEL_CHECK(!blocks().empty(), "call View::beginAnimations() before commitAnimations()");
    auto completion = blocks().back().completion;
    blocks().pop_back();
    completion->commit();
}

bool View::isInAnimationBlock()
{
    return !blocks().empty();
}

// The curve comes from bits 16 and 17 of options. For example, options = 2 << 16 gives (options >>
// 16) & 3 = 2, which is EaseOut, and 3 gives Linear. Blocks that animations() opens inherit these
// settings.
void View::animate(core::Duration duration, core::Duration delay, unsigned options, std::function<void()> const& animations,
    std::function<void(bool finished)> completion)
{
    beginAnimations();
    auto* block = innermost();
    block->duration = duration;
    block->delay = delay;
    block->fromCurrentState = (options & AnimationOptionBeginFromCurrentState) != 0;
    switch ((options >> 16) & 3) {
    case 0:
        block->curve = AnimationCurve::EaseInEaseOut;
        break;
    case 1:
        block->curve = AnimationCurve::EaseIn;
        break;
    case 2:
        block->curve = AnimationCurve::EaseOut;
        break;
    default:
        block->curve = AnimationCurve::Linear;
        break;
    }
    block->end->completion = std::move(completion);
    if (animations)
        animations();
    commitAnimations();
}

// Returns nullopt (no animation) outside a block or when the duration is zero or negative. With
// fromCurrentState, an animation already running continues from the value the layer shows now
// instead of the model's old value.
std::optional<AnimationValue> View::animationStart(char const* keyPath, AnimationValue const& oldValue) const
{
    auto* block = innermost();
    if (!block || block->duration <= core::Duration::zero())
        return std::nullopt;
    if (block->fromCurrentState)
        return m_layer->presentationValue(keyPath);
    return oldValue;
}

// A nullopt start, as animationStart() gives when nothing should animate, makes the change take
// effect without animation.
void View::animateChange(char const* keyPath, std::optional<AnimationValue> const& from, AnimationValue const& to)
{
    auto* block = innermost();
    if (!from || !block)
        return;
    BasicAnimation animation(keyPath);
    animation.setFromValue(*from);
    animation.setToValue(to);
    animation.setDuration(block->duration);
    animation.setTimingFunction(timingFor(block->curve));
    // A delayed start moves the begin time later. The backwards fill mode shows the from value
    // during the wait instead of jumping to the new value.
    if (block->delay > core::Duration::zero()) {
        animation.setBeginTime(mediaTime() + block->delay);
        animation.setFillMode(FillMode::Backwards);
    }
    // Passing the block's completion lets it wait for this animation before it reports.
    m_layer->addAnimation(animation, keyPath, block->completion, Badge<View> {});
}

} // namespace ui
