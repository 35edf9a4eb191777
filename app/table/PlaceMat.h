#pragma once
// PlaceMat: one guest's place at the table (top, left or right). A mat knows where on it a plate, a
// cup and a cookie sit (turned and moved about its centre by accessoryTransform), shows a faint
// outline of the spot for the kind of piece the child is carrying, takes a piece with a 0.2 s glide
// onto its spot, tells whether its guest would ask for more, and owns the guest's speech bubble.
// It decides nothing about the stages of the game: the play-scene controller offers it pieces, asks
// it questions and tells it when to put a request up.
//
// Outline counting: every mat observes "ShowHintsNotification" and "HideHintsNotification" (object:
// the carried item) and counts the carried pieces of each type; an outline fades in when a piece of
// a type the mat lacks is picked up, and fades out when the last carried piece of that type is put
// down. The counts never go below 0.
//
// The mat holds its plate, cup and cookie weakly: the pieces belong to the view tree, and a piece
// that is gone answers nothing. Sounds go through the shared sound service. Main thread only.

#include "table/GameTypes.h"

#include "core/NotificationCenter.h"
#include "ui/View.h"

#include <array>
#include <cstdint>
#include <memory>

class Accessory;
class Cup;
class SpeachBubble;

namespace ui {
class ImageView;
class Image;
}

inline constexpr char kShowHintsNotification[] = "ShowHintsNotification";
inline constexpr char kHideHintsNotification[] = "HideHintsNotification";

class PlaceMat : public ui::View {
    struct Token {
        explicit Token() = default;
    };

public:
    // The outlines and the bubble are made; the mat observes the hint notifications until it ends.
    static std::shared_ptr<PlaceMat> make(ui::Rect frame = {});
    PlaceMat(Token, ui::Rect frame);
    ~PlaceMat() override;

    PlaceMatDirection direction() const { return m_direction; }
    void setDirection(PlaceMatDirection direction) { m_direction = direction; }
    ui::AffineTransform accessoryTransform() const { return m_accessoryTransform; }
    // Stores the spot transform and centres the three outlines on their spots.
    void setAccessoryTransform(ui::AffineTransform const& transform);

    // The spot of a kind of piece in the mat's coordinates: the untransformed spot turned and moved
    // by accessoryTransform about the centre of the mat's bounds. (0, 0) spots for other kinds.
    ui::Point accessoryPosition(AccessoryType type) const;
    // A mat drawn smaller than the tablet's (a phone's, by the screen's width factor) keeps its
    // pieces on the same parts of it: the untransformed spots are multiplied by `factor` (1 at first).
    // Call before setAccessoryTransform, which places the outlines.
    void setSpotScale(double factor);
    bool accessoryIsPlaced(AccessoryType type) const;

    std::shared_ptr<Accessory> plate() const { return m_plate.lock(); }
    std::shared_ptr<Cup> cup() const { return m_cup.lock(); }
    std::shared_ptr<Accessory> cookie() const { return m_cookie.lock(); }
    // Stores the cookie reference only (a fresh cookie replacing an eaten one).
    void setCookie(std::weak_ptr<Accessory> cookie) { m_cookie = std::move(cookie); }
    std::shared_ptr<SpeachBubble> const& speachBubble() const { return m_speachBubble; }
    std::shared_ptr<ui::ImageView> const& plateHint() const { return m_plateHint; }
    std::shared_ptr<ui::ImageView> const& cupHint() const { return m_cupHint; }
    std::shared_ptr<ui::ImageView> const& cookieHint() const { return m_cookieHint; }
    // How many pieces of the type are being carried now, as this mat counted them.
    std::int64_t showHintsCount(AccessoryType type) const;

    // --- Outlines ---
    // Unless the mat holds a piece of `type`: the outline of `type` fades in and the other two out
    // (so a cloth or pot clears all three); in 0.1 s when animated.
    void showHintForAccessoryType(AccessoryType type, bool animated);
    // The outline of `type` fades out; the other two stay as they are.
    void hideHintForAccessoryType(AccessoryType type, bool animated);
    // The cookie outline takes the carried cookie's own outline picture, resized about its centre.
    void setCookieHintImage(std::shared_ptr<ui::Image const> image);
    // Stops the highlights of the mat's cup and cookie.
    void removeHighlights();

    // --- Pieces ---
    // Flags the type, moves the item into the mat keeping its place on screen and glides it onto its
    // spot in 0.2 s; a cup or plate becomes the mat's at once, a cookie when the glide ends. The
    // glide's end plays the placing sound of the type.
    void placeAccessory(std::shared_ptr<Accessory> const& item);
    // Clears the type's flag and reference, gives the item the mat's view transform and takes it off
    // the mat's books (currentPlaceMat none). Moving it out of the mat's view is the caller's.
    void removeAccessory(Accessory& item);

    // --- Requests ---
    // Whether the guest would ask for more of `type`: a cookie when eaten up or missing, a drink when
    // the cup is empty, tipped over or missing; NO for other types.
    bool willAskForMore(AccessoryType type) const;
    bool isAskingForMoreOfAnything() const;
    bool isAskingForMore(AccessoryType type) const;
    // Put a request up in the bubble, moved into `view` (the scene view) beside the guest's cup or
    // plate: a drink for an upright cup that wants more, a cookie of `design` likewise, a tissue for a
    // tipped-over cup. The drink and cookie requests play the place's "more" sound.
    void showSpeachBubbleForPotInView(std::shared_ptr<ui::View> const& view);
    void showSpeachBubbleForCookie(std::int64_t design, std::shared_ptr<ui::View> const& view);
    void showSpeachBubbleForTissueDispenserInView(std::shared_ptr<ui::View> const& view);

    // A cup standing out over the mat's edge still takes touches there.
    bool pointInside(ui::Point point, ui::Event const* event) const override;

private:
    enum class Request { Pot, Cookie, Tissue };

    void initialize();
    void showHintsNotification(core::Notification const& notification);
    void hideHintsNotification(core::Notification const& notification);
    void placeAnimationDidStop(std::shared_ptr<Accessory> const& item);
    void showRequest(Request request, std::int64_t design, std::shared_ptr<ui::View> const& view);
    std::shared_ptr<ui::ImageView> hintFor(AccessoryType type) const;
    static bool isSpotType(AccessoryType type) { return type >= 0 && type < kAccessoryTypeCount; }

    PlaceMatDirection m_direction = PlaceMatDirectionNone;
    std::array<ui::Point, kAccessoryTypeCount> m_accessoryPosition {};
    double m_spotScale = 1;
    std::array<bool, kAccessoryTypeCount> m_accessoryIsPlaced {};
    std::shared_ptr<ui::ImageView> m_plateHint;
    std::shared_ptr<ui::ImageView> m_cupHint;
    std::shared_ptr<ui::ImageView> m_cookieHint;
    std::weak_ptr<Accessory> m_plate;
    std::weak_ptr<Cup> m_cup;
    std::weak_ptr<Accessory> m_cookie;
    std::shared_ptr<SpeachBubble> m_speachBubble;
    std::array<std::int64_t, kAccessoryTypeCount> m_showHintsCounter {};
    ui::AffineTransform m_accessoryTransform;
    core::NotificationCenter::Token m_showHintsObservation;
    core::NotificationCenter::Token m_hideHintsObservation;
};
