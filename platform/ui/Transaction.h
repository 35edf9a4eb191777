#pragma once
// ui::Transaction: groups layer changes and animations. begin() ... commit(); transactions nest. A
// completion block runs (posted to the main run loop) once every animation added to a layer while the
// transaction was open has stopped - or at once, later, when none was added. Layers here are the
// views' own layers, which never animate implicitly: setting a layer property inside or outside a
// transaction changes it at once; the duration and disable-actions settings are kept for code that
// reads them back. Main thread only.

#include "ui/Badge.h"

#include "core/Clock.h"

#include <functional>
#include <memory>
#include <vector>

namespace ui {

class AnimationCompletion;
class Layer;

class Transaction {
public:
    static void begin();
    // Ends the innermost transaction. A commit without a begin is a broken invariant and aborts.
    static void commit();

    static void setCompletionBlock(std::function<void()> completion);
    static void setAnimationDuration(core::Duration duration);
    static core::Duration animationDuration();
    static void setDisableActions(bool disable);
    static bool disableActions();

    // The completions of every open transaction, innermost last (for Layer::addAnimation).
    static std::vector<std::shared_ptr<AnimationCompletion>> openCompletions(Badge<Layer>);
};

} // namespace ui
