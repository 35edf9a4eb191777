/*
 * Fills the bottom tray with the pieces of a game state and slides the tray in and out of view.
 * populateForGameState builds pieces from a per-state grid of columns and stack depth, records
 * each piece's home position, and runs checkActiveAccessories, which lets only the top piece of
 * each plate or cup column be dragged. Pieces on their way back sit in m_placing, and
 * stackLevelFor counts them together with the tray's own pieces of the same design, so a returning
 * plate or cup gets the slot on top. setHidden starts a transform animation; animationDidStop
 * commits its end and tells the tray's delegate, and a slide removed on resign-active is played
 * again on return to the foreground.
 */
#include "table/AccessoryMenu.h"

#include "table/Accessory.h"
#include "table/Cup.h"

#include "catalogue/GameAssetManager.h"
#include "core/Device.h"
#include "core/RandomSource.h"
#include "ui/ApplicationNotifications.h"
#include "ui/BasicAnimation.h"
#include "ui/Layer.h"

#include <algorithm>
#include <chrono>
#include <string>

using namespace std::chrono_literals;

namespace {

constexpr char kSlideKey[] = "transform";
constexpr core::Duration kSlideDuration = 1s;

// Columns times depth gives the piece count of a state, so cups make 4 × 3 = 12 pieces and cookies
// 9 × 1.
struct Grid {
    AccessoryType type = AccessoryTypeUnknown;
    int columns = 0;
    int depth = 0;
};

// States without pieces get type Unknown and zero columns, so the loops in populateForGameState
// make nothing and preloading returns early.
Grid gridFor(GameState state)
{
    switch (state) {
    case GameStateTableCloth:
        return { AccessoryTypeTableCloth, 3, 1 };
    case GameStatePlates:
        return { AccessoryTypePlate, 3, 3 };
    case GameStateCups:
        return { AccessoryTypeCup, 4, 3 };
    case GameStateCookies:
        return { AccessoryTypeCookie, 9, 1 };
    default:
        return {};
    }
}

// Only plates and cups form stacks, so checkActiveAccessories never touches the panning of cloths
// or cookies.
bool isStacked(AccessoryType type)
{
    return type == AccessoryTypePlate || type == AccessoryTypeCup;
}

} // namespace

AccessoryMenu::AccessoryMenu()
{
    setUserInteractionEnabled(true);
    // The tokens end the observation with the tray, so the handlers never outlive it.
    auto& center = core::NotificationCenter::defaultCenter();
    m_resignObservation = center.observe(ui::ApplicationWillResignActiveNotification, nullptr,
        [this](core::Notification const&) { applicationWillResignActive(); });
    m_foregroundObservation = center.observe(ui::ApplicationWillEnterForegroundNotification, nullptr,
        [this](core::Notification const&) { applicationWillEnterForeground(); });
}

AccessoryMenu::~AccessoryMenu() = default;

void AccessoryMenu::setHidden(bool hidden, bool animated)
{
    // The flag is set before any slide starts, so isTrayHidden and tellDelegate report the target
    // even while the tray is still moving.
    m_hidden = hidden;
    auto const target = transformForHidden(hidden);
    if (!animated) {
        layer().setTransform(target);
        tellDelegate();
        return;
    }
    ui::BasicAnimation slide(kSlideKey);
    // Starting from the presentation value means a slide that replaces a running one under the
    // same key begins where the tray is shown, not at the old model transform.
    slide.setFromValue(layer().presentationValue(kSlideKey));
    slide.setToValue(target);
    slide.setDuration(kSlideDuration);
    slide.setTimingFunction(ui::TimingFunction::easeInEaseOut());
    slide.setDelegate(sharedAs<ui::AnimationDelegate>());
    // Kept and filled forwards so the tray stays at the target until animationDidStop writes the
    // model transform; the animated path never writes it itself.
    slide.setRemovedOnCompletion(false);
    slide.setFillMode(ui::FillMode::Forwards);
    layer().addAnimation(slide, kSlideKey);
}

void AccessoryMenu::animationDidStop(std::shared_ptr<ui::Animation const> const& animation, bool finished)
{
    auto const* slide = dynamic_cast<ui::BasicAnimation const*>(animation.get());
    // Slides that were stopped or replaced end here, so the delegate hears only of slides that
    // reach their end.
    if (!finished || !slide || slide->keyPath() != kSlideKey)
        return;
    auto protector = sharedAs<AccessoryMenu>();
    // The model transform is written before the animation is removed, so the tray stays in place
    // when the forwards fill goes away.
    if (auto const* end = std::get_if<ui::AffineTransform>(&slide->toValue()))
        layer().setTransform(*end);
    layer().removeAnimationForKey(kSlideKey);
    tellDelegate();
}

void AccessoryMenu::populateForGameState(GameState state)
{
    // Keeps the tray alive while its children are taken off; the child list is copied because each
    // removal changes subviews().
    auto protector = sharedAs<AccessoryMenu>();
    auto const children = subviews();
    for (auto const& child : children)
        child->removeFromSuperview();
    m_placing.clear();

    auto const grid = gridFor(state);
    double const midY = bounds().midY();
    double const screenWidth = core::Device::current().screenSize().width;
    double const trayWidth = bounds().width();
    for (int i = 0; i < grid.columns; ++i) {
        for (int k = 0; k < grid.depth; ++k) {
            // Cups get the Cup subclass, which carries liquid, spill and steam; every other type
            // gets a plain Accessory.
            std::shared_ptr<Accessory> piece = grid.type == AccessoryTypeCup ? Cup::make() : Accessory::make();
            piece->setType(grid.type);
            piece->setMode(AccessoryModeMenu);

            switch (grid.type) {
            case AccessoryTypeTableCloth:
                // Example on a 1024-point screen: column 0 sits at 1024 / 3.7 − 30 ≈ 246.8, and
                // each column draws a random design from its own group of three, so column 1 gets
                // 3, 4 or 5.
                piece->setCenter({ screenWidth / 3.7 * (i + 1) - 30, midY - 10 * k + 10 });
                piece->setAssetIndex(std::int64_t(core::RandomSource::shared().next() % 3) + 3 * i);
                break;
            case AccessoryTypePlate: {
                piece->setCenter(plateSlot(i, k));
                auto const delegate = m_delegate.lock();
                // With no delegate the cloth reads as −1 and plates keep their default design;
                // only 0, 3 and 6 select a group, so column 2 under cloth 3 gets design 5.
                auto const cloth = delegate ? delegate->clothNumber() : -1;
                if (cloth == 0 || cloth == 3 || cloth == 6)
                    piece->setAssetIndex(i + cloth);
                break;
            }
            case AccessoryTypeCup: {
                piece->setAssetIndex(i);
                piece->setCenter(cupSlot(i, k)); // the middle cup of a stack set aside
                auto cup = std::static_pointer_cast<Cup>(piece);
                cup->setFrontAndLiquidForAsset();
                // Columns 0 and 1 hold tea and columns 2 and 3 lemonade; the design is set first,
                // so the liquid picture of that design is the one loaded.
                cup->setLiquidType(i > 1 ? LiquidTypeLemonade : LiquidTypeTea);
                break;
            }
            case AccessoryTypeCookie:
                // Even columns form the lower row and odd columns the upper one: in a 1000-point
                // tray, column 0 sits at x ≈ 166.9 and column 1 at x = 200.
                piece->setCenter(i % 2 == 0 ? ui::Point { trayWidth / 13 * (i + 1) + 90, midY + 40 } : ui::Point { trayWidth / 10 * (i + 1), midY - 50 });
                piece->setAssetIndex(i);
                break;
            default:
                break;
            }

            // The laid-out centre becomes both the home position and the last position, which is
            // where a lifted piece snaps back to.
            piece->setMenuPosition(piece->center());
            piece->setLastPosition(piece->menuPosition());
            piece->setDelegate(m_accessoryDelegate);
            piece->initializeHighlight();
            addSubview(piece);
            // Column and level are set after adding the piece; checkActiveAccessories then runs
            // once per piece, and only the run after the whole grid reflects the final stacks.
            piece->setMenuReferensNumber(k);
            piece->setMenuReferensNumberRow(i);
            checkActiveAccessories();
        }
    }
}

void AccessoryMenu::preloadGraphicsForGameState(GameState state) const
{
    auto const grid = gridFor(state);
    if (grid.type == AccessoryTypeUnknown)
        return;
    auto const& catalogue = GameAssetManager::sharedAssetManager();
    // Loading a picture through the catalogue puts it in the named-picture cache.
    auto const typeKey = std::string(GameAssetManager::typeName(grid.type));
    (void)catalogue.imageForTypeAndMode(typeKey + ".menu", 0);
    if (grid.type == AccessoryTypeCup) {
        for (auto list : { "cups.fronts", "cups.liquidTea", "cups.liquidLemonade", "cups.spill", "cups.highlights" })
            (void)catalogue.imageForTypeAndMode(list, 0);
    } else if (grid.type == AccessoryTypeCookie) {
        (void)catalogue.imageForTypeAndMode("cookies.highlights", 0);
    }
}

void AccessoryMenu::layoutForGameState(GameState state)
{
    // Table cloths and empty states keep their existing order.
    if (state != GameStatePlates && state != GameStateCups && state != GameStateCookies)
        return;
    std::vector<std::shared_ptr<Accessory>> pieces;
    for (auto const& child : subviews())
        if (auto piece = std::dynamic_pointer_cast<Accessory>(child))
            pieces.push_back(std::move(piece));
    // The comparison never answers "same", so it is no strict weak order on its own; "before" is
    // read as answering -1, which is one, and the stable sort keeps equal pieces in their order.
    std::stable_sort(pieces.begin(), pieces.end(), [](auto const& a, auto const& b) { return a->menuPositionCompare(*b) == -1; });
    // Bringing pieces forward in sorted order leaves the last one in front; for cups that is the
    // piece lowest on screen, which is the highest stack level.
    for (auto const& piece : pieces)
        bringSubviewToFront(*piece);
}

void AccessoryMenu::checkActiveAccessories()
{
    auto const children = subviews();
    // A column outside 0..3 reads as −1, so such a piece is never counted, never draggable, and
    // never used to index the array.
    auto columnOf = [](Accessory const& piece) -> std::int64_t {
        auto const column = piece.menuReferensNumberRow();
        return column >= 0 && column < kColumns ? column : -1;
    };
    for (auto const& child : children) {
        auto piece = std::dynamic_pointer_cast<Accessory>(child);
        if (piece && isStacked(piece->type()) && columnOf(*piece) >= 0)
            ++m_numberOfAccessoriesInRow[std::size_t(columnOf(*piece))];
    }
    for (auto const& child : children) {
        auto piece = std::dynamic_pointer_cast<Accessory>(child);
        if (!piece || !isStacked(piece->type()))
            continue;
        auto const column = columnOf(*piece);
        // Example: a column holding levels 0, 1 and 2 counts 3, so only level 2 may pan; once that
        // piece leaves the tray, the next run counts 2 and level 1 becomes draggable.
        piece->setPanningEnabled(column >= 0 && piece->menuReferensNumber() == m_numberOfAccessoriesInRow[std::size_t(column)] - 1);
    }
    // Counts are cleared after every run, so each call starts from zero.
    m_numberOfAccessoriesInRow.fill(0);
}

void AccessoryMenu::beginPlacingAccessory(std::shared_ptr<Accessory> const& piece)
{
    if (piece)
        m_placing.push_back(piece);
}

void AccessoryMenu::endPlacingAccessory(Accessory const& piece)
{
    // Pieces are matched by address, so a piece that was never placed changes nothing, and any
    // duplicates are all removed.
    std::erase_if(m_placing, [&](auto const& placed) { return placed.get() == &piece; });
}

void AccessoryMenu::resetMenuPropertiesForPlate(Accessory& plate)
{
    // Example: with one other plate of the same design in the tray and none on the way, the level
    // is 1 and the slot's y is midY.
    auto const level = stackLevelFor(plate);
    plate.setMenuReferensNumber(level);
    plate.setMenuPosition(plateSlot(plate.menuReferensNumberRow(), level));
}

void AccessoryMenu::resetMenuPropertiesForCup(Accessory& cup)
{
    auto const level = stackLevelFor(cup);
    cup.setMenuReferensNumber(level);
    cup.setMenuPosition(cupSlot(cup.menuReferensNumberRow(), level));
}

void AccessoryMenu::applicationWillResignActive()
{
    // Only a running slide is removed and remembered; the model transform still holds the previous
    // end, because animated slides write it only when they finish.
    if (!layer().hasAnimations())
        return;
    layer().removeAllAnimations();
    m_enteredBackgroundAnimating = true;
}

void AccessoryMenu::applicationWillEnterForeground()
{
    if (m_enteredBackgroundAnimating)
        setHidden(m_hidden, true);
    m_enteredBackgroundAnimating = false;
}

ui::AffineTransform AccessoryMenu::transformForHidden(bool hidden) const
{
    return hidden ? ui::AffineTransform::makeTranslation(0, bounds().height() + 50) : ui::AffineTransform::identity();
}

void AccessoryMenu::tellDelegate()
{
    // Keeps the tray alive while the delegate runs; this same pointer is the one passed to the
    // delegate.
    auto protector = sharedAs<AccessoryMenu>();
    auto delegate = m_delegate.lock();
    if (!delegate)
        return;
    if (m_hidden)
        delegate->accessoryMenuDidDisappear(protector);
    else
        delegate->accessoryMenuDidAppear(protector);
}

std::int64_t AccessoryMenu::stackLevelFor(Accessory const& piece) const
{
    std::int64_t level = 0;
    for (auto const& child : subviews()) {
        auto const* other = dynamic_cast<Accessory const*>(child.get());
        if (other && other != &piece && other->assetIndex() == piece.assetIndex())
            ++level;
    }
    // Pieces still moving back are counted too, so two pieces returning at once take different
    // levels.
    for (auto const& other : m_placing)
        if (other.get() != &piece && other->assetIndex() == piece.assetIndex())
            ++level;
    return level;
}

ui::Point AccessoryMenu::plateSlot(std::int64_t column, std::int64_t level) const
{
    // Filling and return both use the tray's own width, so a returning plate lands on its stack.
    return { bounds().width() / 3.7 * double(column + 1) - 30, bounds().midY() - 10 * double(level) + 10 };
}

ui::Point AccessoryMenu::cupSlot(std::int64_t column, std::int64_t level) const
{
    // Example: level 0 sits at midY − 55, level 1 at midY − 15 and level 2 at midY + 25; level 1
    // also shifts 20 points left in even columns and right in odd ones.
    ui::Point slot { bounds().width() / 5.1 * double(column + 1) + 30, bounds().midY() + 40 * double(level) - 55 };
    if (level == 1)
        slot.x += column % 2 == 0 ? -20 : 20;
    return slot;
}
