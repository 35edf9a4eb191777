#pragma once
// Accessory: a table item the child moves - a table cloth, plate, cup, cookie or pot. It is an image
// view whose picture is the catalogue's picture for its type, mode and design (assetIndex). It does
// not decide where it goes: it reports every touch and pan to its AccessoryDelegate (held weakly) and
// lets the delegate veto every change of mode; the controller, the tray, the place mats and the dish
// bowl move it between views, lock it (panningEnabled) and set its mode. Rules of its own:
//  - a missing delegate refuses every change of mode;
//  - a table cloth never leaves menu mode;
//  - a locked plate or cup keeps its picture; an eaten-up cookie shows its crumbs;
//  - touch-down lifts an item that lies in the tray, on a serving plate or on the table (never one on
//    a place mat, nor a bitten cookie) and centres a lifted, unlocked item under the finger; a lift in
//    the tray or on a serving plate glides it back to its menuPosition.
// The item belongs to its superview; everyone else holds it without owning it. Main thread only.
// The first setDelegate() installs the item's pan recognizer (one or two fingers).

#include "table/AccessoryDelegate.h"
#include "table/GameTypes.h"

#include "ui/Animation.h"
#include "ui/Geometry.h"
#include "ui/ImageView.h"
#include "ui/TouchGestureRecognizer.h"

#include <cstdint>
#include <memory>

class CookiePlate;

class Accessory : public ui::ImageView, public ui::GestureRecognizerDelegate, public ui::AnimationDelegate {
protected:
    // Items are made with make() (a view adds its children once it is owned by a shared_ptr).
    struct Token {
        explicit Token() = default;
    };

public:
    explicit Accessory(Token);
    ~Accessory() override;
    static std::shared_ptr<Accessory> make() { return create<Accessory>(); }

    // --- Kind, look and design ---
    AccessoryType type() const { return m_type; }
    // Stores the type, reloads the picture of type, mode and design, resets the bite / stage counter
    // of a cookie (5 stages) or cup (2) and takes the picture's size about the centre.
    void setType(AccessoryType type);
    AccessoryMode mode() const { return m_mode; }
    // Asks the delegate first (not when the mode is already `mode`); a refusal changes nothing.
    virtual void setMode(AccessoryMode mode);
    std::int64_t assetIndex() const { return m_assetIndex; }
    // Clamps the design to the type-and-mode list (past the end or negative: the last design; an
    // empty list stores `index` as it is) and shows that design's picture.
    virtual void setAssetIndex(std::int64_t index);
    // The image view's picture with the item's rules (eaten-up cookie, locked plate or cup); takes
    // the picture's size about the centre.
    void setImage(std::shared_ptr<ui::Image const> image) override;

    // --- Delegate ---
    std::shared_ptr<AccessoryDelegate> delegate() const { return m_delegate.lock(); }
    // Installs the pan recognizer when the item has no recognizer at all, then stores `delegate`.
    void setDelegate(std::weak_ptr<AccessoryDelegate> delegate);

    // --- Places (plain fields; the tray, mats and controller keep them) ---
    ui::Point lastPosition() const { return m_lastPosition; }
    void setLastPosition(ui::Point position) { m_lastPosition = position; }
    // The home centre in the tray or on the serving plate: the snap-back target and the tray's sort key.
    ui::Point menuPosition() const { return m_menuPosition; }
    void setMenuPosition(ui::Point position) { m_menuPosition = position; }
    std::shared_ptr<CookiePlate> cookiePlate() const { return m_cookiePlate.lock(); }
    void setCookiePlate(std::weak_ptr<CookiePlate> plate) { m_cookiePlate = std::move(plate); }
    PlaceMatDirection currentPlaceMat() const { return m_currentPlaceMat; }
    void setCurrentPlaceMat(PlaceMatDirection direction) { m_currentPlaceMat = direction; }
    std::int64_t menuReferensNumber() const { return m_menuReferensNumber; }
    void setMenuReferensNumber(std::int64_t level) { m_menuReferensNumber = level; }
    std::int64_t menuReferensNumberRow() const { return m_menuReferensNumberRow; }
    void setMenuReferensNumberRow(std::int64_t column) { m_menuReferensNumberRow = column; }

    // --- Locking and tracking ---
    bool panningEnabled() const { return m_panningEnabled; }
    void setPanningEnabled(bool enabled) { m_panningEnabled = enabled; }
    // From touch-down until the touch lifts (or is cancelled outside a pan) or the item's pan ends.
    bool tracking() const { return m_tracking; }

    // --- Stages: a cookie's bites, a cup's stage ---
    std::int64_t currentAnimationStage() const { return m_currentAnimationStage; }
    void setCurrentAnimationStage(std::int64_t stage) { m_currentAnimationStage = stage; }
    std::int64_t animationStages() const { return m_animationStages; }
    void setAnimationStages(std::int64_t stages) { m_animationStages = stages; }

    // --- Overlays (children; the cup's layers exist only on cups) ---
    std::shared_ptr<ui::ImageView> const& highlight() const { return m_highlight; }
    std::shared_ptr<ui::ImageView> const& frontImageView() const { return m_frontImageView; }
    std::shared_ptr<ui::ImageView> const& liquidImageView() const { return m_liquidImageView; }
    std::shared_ptr<ui::ImageView> const& spill() const { return m_spill; }

    // --- Commands ---
    // Re-parents the item into `view` keeping its place on the screen; into the tray it also asks
    // for menu mode. Nothing when `view` is already the superview.
    void moveToView(std::shared_ptr<ui::View> const& view);
    // The washing tilt: plates slide 4 and cups 2 times the gravity (y up), everything is clamped
    // into `rect` (the superview's coordinates).
    void updateWithGravity(ui::Point gravity, ui::Rect rect);
    // A cookie takes its design's highlight picture; other types nothing.
    void initializeHighlight();
    // A cup's front, liquid, spill and highlight pictures of its design.
    void setFrontAndLiquidForAsset();
    // Shows the highlight pulsing (opacity to 0 and back every second, without end).
    void showHighlight();
    void removeHighlight();
    // The item stops panning for good (its recognizers are removed).
    void prepareCookieForDish();
    // The tray's order: -1 when this item comes before `other`, 1 when after; never 0.
    virtual int menuPositionCompare(Accessory const& other) const;
    // A 2 x 2 rectangle at the frame's origin moved by (10, 20).
    ui::Rect teaPotPourRect() const;

    // --- Touches ---
    void touchesBegan(ui::TouchSet const& touches, ui::Event const* event) override;
    void touchesEnded(ui::TouchSet const& touches, ui::Event const* event) override;
    void touchesCancelled(ui::TouchSet const& touches, ui::Event const* event) override;

    // --- ui::GestureRecognizerDelegate: any recognizer may begin ---
    bool gestureRecognizerShouldBegin(ui::GestureRecognizer&) override { return true; }

    // --- ui::AnimationDelegate: the end of a finished "position" animation (the wash) takes the
    // item out of its superview and drops its layer animations ---
    void animationDidStop(std::shared_ptr<ui::Animation const> const& animation, bool finished) override;

protected:
    template<class T>
    static std::shared_ptr<T> create()
    {
        auto item = std::make_shared<T>(Token {});
        static_cast<Accessory&>(*item).addChildViews();
        return item;
    }
    // Adds the item's child views (the highlight; a cup's layers). Overrides call the base first.
    virtual void addChildViews();
    // Cups make their layers; the item shows them.
    void setLayerViews(std::shared_ptr<ui::ImageView> spill, std::shared_ptr<ui::ImageView> liquid, std::shared_ptr<ui::ImageView> front);
    // The mode field alone, without the delegate or a new picture (a pot starts in table mode).
    void storeMode(AccessoryMode mode) { m_mode = mode; }
    // The drink whose liquid picture the cup shows; only cups have one.
    virtual LiquidType pictureLiquidType() const { return LiquidTypeTea; }

private:
    void pan(ui::TouchGestureRecognizer& recognizer);
    // The snap back into the tray or onto the serving plate at a lift or a cancel.
    void snapBack();
    void resizeToPicture();
    bool isOnPlaceMat() const;
    bool isInTray() const;
    bool isOnCookiePlate() const;

    AccessoryType m_type = AccessoryTypeUnknown;
    AccessoryMode m_mode = AccessoryModeMenu;
    std::int64_t m_assetIndex = 0;
    ui::Point m_lastPosition;
    ui::Point m_menuPosition;
    std::weak_ptr<CookiePlate> m_cookiePlate;
    PlaceMatDirection m_currentPlaceMat = PlaceMatDirectionNone;
    std::weak_ptr<AccessoryDelegate> m_delegate;
    bool m_panningEnabled = true;
    bool m_tracking = false;
    bool m_gestureActive = false;
    std::int64_t m_currentAnimationStage = 0;
    std::int64_t m_animationStages = 6;
    std::int64_t m_menuReferensNumber = 0;
    std::int64_t m_menuReferensNumberRow = 0;
    std::shared_ptr<ui::ImageView> m_frontImageView;
    std::shared_ptr<ui::ImageView> m_liquidImageView;
    std::shared_ptr<ui::ImageView> m_spill;
    std::shared_ptr<ui::ImageView> m_highlight;
};
