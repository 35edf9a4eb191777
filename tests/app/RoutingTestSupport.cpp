/*
 * Helpers for driving the laid-table scene by touch. Each touch first finds a point where the
 * window's hit test lands on the piece itself, then taps or drags there. The table is laid in a
 * fixed order, cloth then plates, cups and cookies, before serving starts. Mats are addressed by
 * index: 0 is left, 1 is right, and any other index is top. Each stage ends by waiting for the
 * tray's round, so the next stage finds its pieces in the tray.
 */
#include "app/RoutingTestSupport.h"

#include "table/Cup.h"
#include "table/SpeachBubble.h"

#include "ui/ImageView.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

namespace routingtest {

RoutingTest::RoutingTest() = default;

void RoutingTest::TearDown()
{
    // After every test, a launched scene is given three more seconds of host time; a host that was
    // never launched is left alone.
    if (host.isLaunched())
        advanceSeconds(3);
}

void RoutingTest::launchAndSettle(std::int64_t shownCount, core::ScreenSize screen)
{
    // The shown count is stored as a default before launch; startServing passes 6.
    host.setDefault(kInstructionsViewShownCountKey, core::Value(shownCount));
    launchScene(screen);
    advanceSeconds(1.1);
}

ui::Point RoutingTest::onScreen(ui::View const& view, ui::Point point)
{
    return view.convertPointToView(point, nullptr);
}

ui::Point RoutingTest::centreOnScreen(ui::View const& view)
{
    auto parent = view.superview();
    // center() is in the superview's coordinates; a view without a superview returns its own
    // centre unconverted.
    return parent ? parent->convertPointToView(view.center(), nullptr) : view.center();
}

ui::Point RoutingTest::spotOnScreen(PlaceMat const& mat, AccessoryType type)
{
    return onScreen(mat, mat.accessoryPosition(type));
}

std::optional<ui::Point> RoutingTest::touchPoint(Accessory const& piece) const
{
    auto const w = window();
    auto const b = piece.bounds();
    // The centre first, then a grid over the piece from the middle outwards.
    std::vector<ui::Point> candidates { { b.midX(), b.midY() } };
    for (double fy : { 0.5, 0.35, 0.65, 0.2, 0.8 })
        for (double fx : { 0.5, 0.35, 0.65, 0.2, 0.8 })
            candidates.push_back({ b.minX() + b.width() * fx, b.minY() + b.height() * fy });
    for (auto const& local : candidates) {
        auto const point = onScreen(piece, local);
        auto const hit = w->hitTest(point, nullptr);
        // A candidate is accepted only if the hit view is the piece or lies inside it; if all 26
        // candidates are covered, there is no point.
        if (hit && (hit.get() == &piece || hit->isDescendantOf(piece)))
            return point;
    }
    return std::nullopt;
}

ui::Point RoutingTest::pointOverNoMat(AccessoryType type) const
{
    auto const s = scene();
    auto const bounds = s->view()->bounds();
    double const margin = type == AccessoryTypeTableCloth ? 200 : 110; // more than half a lifted piece
    // Scans from the bottom up and left to right in 10-point steps. Each point's square of side
    // 2*margin, 220 points for most pieces, must miss all three mats' frames.
    for (double y = bounds.maxY() - margin; y > margin; y -= 10) {
        for (double x = margin; x < bounds.maxX() - margin; x += 10) {
            ui::Rect const held { x - margin, y - margin, 2 * margin, 2 * margin };
            bool clear = true;
            for (int i = 0; i < 3; ++i)
                clear = clear && !mat(i)->frame().intersects(held);
            if (clear)
                return { x, y };
        }
    }
    ADD_FAILURE() << "no place on the scene lies clear of the mats";
    return {};
}

std::vector<std::shared_ptr<Accessory>> RoutingTest::trayPieces() const
{
    std::vector<std::shared_ptr<Accessory>> pieces;
    for (auto const& child : scene()->accessoryMenu()->subviews())
        if (auto piece = std::dynamic_pointer_cast<Accessory>(child))
            pieces.push_back(piece);
    return pieces;
}

std::shared_ptr<Accessory> RoutingTest::draggableTrayPiece(std::function<bool(Accessory const&)> const& wanted) const
{
    for (auto const& piece : trayPieces())
        if (piece->panningEnabled() && (!wanted || wanted(*piece)) && touchPoint(*piece))
            return piece;
    return nullptr;
}

std::shared_ptr<PlaceMat> RoutingTest::mat(int index) const
{
    auto const s = scene();
    return index == 0 ? s->leftSpot() : index == 1 ? s->rightSpot() : s->topSpot();
}

void RoutingTest::dragPiece(Accessory const& piece, ui::Point to, int steps, std::uint64_t finger, bool lift)
{
    auto const from = touchPoint(piece);
    ASSERT_TRUE(from) << "no finger reaches the piece";
    drag(*from, to, steps, finger, lift);
}

void RoutingTest::tapPiece(Accessory const& piece)
{
    auto const at = touchPoint(piece);
    ASSERT_TRUE(at) << "no finger reaches the piece";
    tap(*at);
}

void RoutingTest::chooseCloth(std::int64_t design)
{
    auto cloth = draggableTrayPiece();
    ASSERT_NE(cloth, nullptr);
    // A negative design keeps the design the tray gave the cloth.
    if (design >= 0)
        cloth->setAssetIndex(design);
    dragPiece(*cloth, centreOnScreen(*scene()->tableClothHint()));
    advanceSeconds(0.35);
    // Dropping the cloth moves the game on to the plates stage.
    ASSERT_EQ(scene()->currentGameStateValue(), GameStatePlates);
    waitForTrayRound();
}

void RoutingTest::layStage(AccessoryType type)
{
    for (int i = 0; i < 3; ++i) {
        auto piece = draggableTrayPiece();
        ASSERT_NE(piece, nullptr) << "no piece to drag for mat " << i;
        ASSERT_EQ(piece->type(), type);
        dragPiece(*piece, spotOnScreen(*mat(i), type));
        advanceSeconds(0.25); // the mat's glide
        // After the mat's glide, the piece must count as placed on mat i.
        ASSERT_TRUE(mat(i)->accessoryIsPlaced(type)) << "mat " << i;
    }
    waitForTrayRound();
}

void RoutingTest::startServing(core::ScreenSize screen)
{
    launchAndSettle(6, screen);
    ASSERT_NO_FATAL_FAILURE(layWholeTable());
    advanceSeconds(1.1); // the serving plates and pots come in
    ASSERT_EQ(scene()->currentGameStateValue(), GameStateServing);
}

void RoutingTest::justAfterATic()
{
    auto const count = scene()->ticCount();
    // Steps one frame at a time until the tic count changes, so the caller starts just after a
    // tic.
    while (scene()->ticCount() == count)
        stepFrames(1);
}

void RoutingTest::quietTable()
{
    justAfterATic();
    for (int i = 0; i < 3; ++i)
        mat(i)->speachBubble()->setHidden(true);
}

void RoutingTest::layWholeTable()
{
    // The stages must run in this order; each stage waits for the tray to bring the next pieces.
    ASSERT_NO_FATAL_FAILURE(chooseCloth());
    ASSERT_NO_FATAL_FAILURE(layStage(AccessoryTypePlate));
    ASSERT_NO_FATAL_FAILURE(layStage(AccessoryTypeCup));
    ASSERT_NO_FATAL_FAILURE(layStage(AccessoryTypeCookie));
}

} // namespace routingtest
