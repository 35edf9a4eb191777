#pragma once
// DishBowlDelegate: what the washing-up bowl tells the play-scene controller about its slide in and
// out. The bowl holds its delegate weakly; calls come on the main thread with the bowl kept alive.

#include <memory>

class DishBowl;

class DishBowlDelegate {
public:
    virtual ~DishBowlDelegate() = default;

    virtual void dishBowlWillAppear(std::shared_ptr<DishBowl> const& bowl) = 0;
    virtual void dishBowlDidAppear(std::shared_ptr<DishBowl> const& bowl) = 0;
    virtual void dishBowlWillDisappear(std::shared_ptr<DishBowl> const& bowl) = 0;
    virtual void dishBowlDidDisappear(std::shared_ptr<DishBowl> const& bowl) = 0;
};
