#pragma once
// Helpers of the routing tests on top of the scene fixture: where pieces are on screen, where a
// finger reaches them, dragging a piece with a finger, and laying the table stage by stage as a
// child would (every move a real touch at screen points).

#include "app/SceneTestSupport.h"

#include "table/Accessory.h"
#include "table/AccessoryMenu.h"
#include "table/PlaceMat.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace routingtest {

class RoutingTest : public scenetest::SceneTest {
protected:
    RoutingTest();
    // Lets every animation still running end (an animation keeps its context and delegate until its
    // end report), so that nothing is left waiting when the host goes.
    void TearDown() override;

    // The scene launched with "InstructionsViewShownCount" at `shownCount`, the tray slid in.
    void launchAndSettle(std::int64_t shownCount = 0, core::ScreenSize screen = { 768, 1024 });

    // --- Where things are (screen points) ---
    static ui::Point onScreen(ui::View const& view, ui::Point point);
    static ui::Point centreOnScreen(ui::View const& view);
    // The spot of `type` on `mat`.
    static ui::Point spotOnScreen(PlaceMat const& mat, AccessoryType type);
    // A screen point where a touch reaches `piece` (tried from its centre outwards); nothing when
    // other views cover it everywhere.
    std::optional<ui::Point> touchPoint(Accessory const& piece) const;
    // A point where a piece of `type` held there overlaps no mat (and stays clear of the edges).
    ui::Point pointOverNoMat(AccessoryType type) const;

    // --- Pieces ---
    std::vector<std::shared_ptr<Accessory>> trayPieces() const;
    // A piece of the tray that can be dragged now and is reachable by a finger.
    std::shared_ptr<Accessory> draggableTrayPiece(std::function<bool(Accessory const&)> const& wanted = nullptr) const;
    std::shared_ptr<PlaceMat> mat(int index) const; // 0 left, 1 right, 2 top

    // --- Fingers ---
    // Drags `piece` from where a finger reaches it to `to`; with `lift` false the finger stays down.
    void dragPiece(Accessory const& piece, ui::Point to, int steps = 12, std::uint64_t finger = 1, bool lift = true);
    // A tap where a finger reaches `piece`.
    void tapPiece(Accessory const& piece);

    // --- Laying the table ---
    // Drags the first cloth onto the cloth's hint and waits until the plates are in the tray.
    void chooseCloth(std::int64_t design = -1);
    // Lays a piece of the stage's type on the left, right and top mats (in that order) and waits
    // until the tray is back (or, after the cookies, the stage has moved on).
    void layStage(AccessoryType type);
    // Cloth, plates, cups and cookies.
    void layWholeTable();
    // Launched with the overlay already seen, the whole table laid, and the serving plates and pots
    // come in: the guests are being served.
    void startServing(core::ScreenSize screen = { 768, 1024 });
    // Lets the tray slide out and back in (2 x 1.0 s) and a little more.
    void waitForTrayRound() { advanceSeconds(2.2); }

    // --- The guests' request timer ---
    // Steps frames until the request timer has just run (it draws random values while serving), so
    // that the next few frames draw nothing for it.
    void justAfterATic();
    // Right after a tic, with whatever the guests asked for at random taken down again.
    void quietTable();
};

} // namespace routingtest
