// The generated art as the app's own classes lay it out, with the generated catalogue: the item tray
// filled for each stage that fills it, and place mats holding a plate, a cup and a cookie, with the
// cup steaming, puffing and spilled. Each test checks that the pieces fit where the scene puts them
// and writes its picture to <build>/snapshots/*.png, to be looked at after any change of the art.

#include "ui/UiTestSupport.h"

#include "table/AccessoryMenu.h"
#include "table/Cup.h"
#include "table/Light.h"
#include "table/PlaceMat.h"
#include "table/Radio.h"
#include "table/Tissue.h"
#include "table/TissueDispenser.h"

#include "catalogue/GameAssetManager.h"
#include "core/Bundle.h"
#include "core/RandomSource.h"
#include "media/AudioEngine.h"
#include "ui/CairoRenderer.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/RenderTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <tuple>
#include <vector>
#include <numbers>
#include <optional>

namespace {

namespace fs = std::filesystem;
using ui::Point;
using ui::Rect;

// Lets every piece change its look and chooses the second group of cloths for the plates.
class SceneStandIn : public AccessoryDelegate, public AccessoryMenuDelegate {
public:
    void accessoryWasTouched(std::shared_ptr<Accessory> const&) override { }
    void accessoryDidBecomeGestureControlled(std::shared_ptr<Accessory> const&) override { }
    void accessoryDidPan(std::shared_ptr<Accessory> const&, ui::PanGestureRecognizer&) override { }
    void accessoryTouchEnded(std::shared_ptr<Accessory> const&) override { }
    void accessoryTouchCancelled(std::shared_ptr<Accessory> const&) override { }
    bool accessoryShouldTransitionToMode(std::shared_ptr<Accessory> const&, AccessoryMode) override { return true; }
    void accessoryWasTapped(std::shared_ptr<Accessory> const&, ui::TapGestureRecognizer&) override { }

    void accessoryMenuDidAppear(std::shared_ptr<AccessoryMenu> const&) override { }
    void accessoryMenuDidDisappear(std::shared_ptr<AccessoryMenu> const&) override { }
    std::int64_t clothNumber() const override { return 3; }
};

class Snapshot : public uitest::LoopTest {
protected:
    void SetUp() override
    {
        // Placing a piece plays a sound: keep it off the sound card.
        media::AudioEngine::shared().configure(media::AudioEngineMode::Recording, core::RunLoop::main());
        auto bundle = core::Bundle::main();
        ASSERT_NE(bundle, nullptr) << "no resources folder above the test program; build the target `resources`";
        ASSERT_TRUE(bundle->pathForResource("GameAssets", "plist")) << "the catalogue was not generated";
        m_folder = bundle->resourcePath().parent_path() / "snapshots";
        fs::create_directories(m_folder);
        if (!Cup::firstCupMade())
            Cup::make(); // the first cup plays its animations unseen; not one of ours
    }
    void TearDown() override
    {
        root.reset();
        LoopTest::TearDown();
    }

    // The scene's floor and table, shifted so that `origin` of the scene is the root's top-left.
    void makeRoot(double width, double height, Point origin)
    {
        root = ui::View::make({ 0, 0, width, height });
        root->setBackgroundColor(ui::Color::rgba(0.79, 0.54, 0.29)); // the table's wood, where the table ends
        for (auto const* name : { "scene_background.png", "scene_table.png" }) {
            auto layer = ui::ImageView::make(ui::Image::named(name));
            layer->setFrame({ -origin.x, -origin.y, 768, 1024 });
            root->addSubview(layer);
        }
    }

    void write(std::string const& name)
    {
        auto tree = ui::RenderTree::build(*root, clock->now());
        auto picture = ui::CairoRenderer::render(*tree, 2, ui::Color::whiteColor());
        ASSERT_NE(picture, nullptr);
        EXPECT_TRUE(ui::CairoRenderer::writePng(*picture, m_folder / (name + ".png"))) << name;
    }

    std::shared_ptr<SceneStandIn> standIn = std::make_shared<SceneStandIn>();
    std::shared_ptr<ui::View> root;

private:
    fs::path m_folder;
};

TEST_F(Snapshot, TheTrayHoldsEveryStagesPiecesInsideItsRim)
{
    auto trayPicture = ui::Image::named("bricka.png");
    ASSERT_NE(trayPicture, nullptr);
    double const trayTop = 1024 - trayPicture->size().height;
    makeRoot(768, trayPicture->size().height + 70, { 0, trayTop - 70 });
    auto tray = AccessoryMenu::make();
    tray->setImage(trayPicture);
    tray->setFrame({ 0, 70, 768, trayPicture->size().height });
    tray->setDelegate(standIn);
    tray->setAccessoryDelegate(standIn);
    root->addSubview(tray);

    // The rim is about 24 points wide; shadows and the cups' saucers may lie on it, not beyond.
    Rect const inside = tray->bounds().insetBy(8, 6);
    struct Stage {
        GameState state;
        std::size_t pieces;
    } const stages[] = { { GameStateTableCloth, 3 }, { GameStatePlates, 9 }, { GameStateCups, 12 }, { GameStateCookies, 9 } };
    for (auto const& stage : stages) {
        SCOPED_TRACE("state " + std::to_string(stage.state));
        if (stage.state == GameStateTableCloth)
            core::RandomSource::shared().script({ 0, 1, 2 }); // one cloth of each group: designs 0, 4 and 8
        tray->populateForGameState(stage.state);
        tray->layoutForGameState(stage.state);
        ASSERT_EQ(tray->numberOfItems(), stage.pieces);
        for (auto const& piece : tray->subviews()) {
            ASSERT_NE(std::static_pointer_cast<ui::ImageView>(piece)->image(), nullptr);
            EXPECT_TRUE(inside.contains(piece->frame())) << piece->frame().origin.x << ", " << piece->frame().origin.y;
        }
        write("tray-state-" + std::to_string(stage.state));
    }
}

class MatSnapshot : public Snapshot {
protected:
    // A mat at `origin` of the root, unturned, holding a plate, a cup of `design` and `drink` at
    // `level`, and a cookie on the plate, all glided onto their spots.
    std::shared_ptr<PlaceMat> laidMat(Point origin, PlaceMatDirection direction, std::int64_t design, LiquidType drink, double level)
    {
        // The mat's picture lies under the mat's view, as the scene's interface file lays them.
        auto picture = ui::ImageView::make(ui::Image::named("tablett.png"));
        picture->setFrame({ origin.x, origin.y, 380, 380 });
        root->addSubview(picture);
        auto mat = PlaceMat::make({ origin.x, origin.y, 380, 380 });
        mat->setDirection(direction);
        mat->setAccessoryTransform({});
        root->addSubview(mat);
        auto place = [&](std::shared_ptr<Accessory> const& piece, AccessoryType type) {
            piece->setDelegate(standIn);
            piece->setType(type);
            piece->setMode(AccessoryModeTable);
            piece->setAssetIndex(type == AccessoryTypeCookie ? design * 2 : design);
            piece->setCenter(mat->center());
            root->addSubview(piece);
            mat->placeAccessory(piece);
        };
        place(Accessory::make(), AccessoryTypePlate);
        auto cup = Cup::make();
        place(cup, AccessoryTypeCup);
        cup->setFrontAndLiquidForAsset();
        cup->setLiquidType(drink);
        cup->setContentLevel(level, false);
        place(Accessory::make(), AccessoryTypeCookie);
        advance(0.3);
        return mat;
    }
};

TEST_F(MatSnapshot, APlateACupAndACookieLieOnTheMat)
{
    makeRoot(460, 460, { 154, 300 });
    auto mat = laidMat({ 40, 40 }, PlaceMatDirectionLeft, 0, LiquidTypeTea, 1);
    // Every piece lies on the mat, the cup's saucer included.
    for (std::shared_ptr<Accessory> const& piece : { mat->plate(), std::shared_ptr<Accessory>(mat->cup()), mat->cookie() }) {
        ASSERT_NE(piece, nullptr);
        EXPECT_TRUE(mat->bounds().contains(piece->frame())) << piece->type();
    }
    write("placemat");
}

TEST_F(MatSnapshot, ACupSteamsWhileTeaIsPouredPuffsWhenFullAndSpills)
{
    makeRoot(1220, 560, { 0, 300 });
    auto steaming = laidMat({ 20, 150 }, PlaceMatDirectionTop, 0, LiquidTypeTea, 0.6);
    auto puffing = laidMat({ 420, 150 }, PlaceMatDirectionLeft, 1, LiquidTypeTea, 1);
    auto spilled = laidMat({ 820, 150 }, PlaceMatDirectionLeft, 2, LiquidTypeLemonade, 0.8);

    // Both animations stand above the cup, inside the root, over their cup's middle.
    for (auto const& [cup, view] : { std::pair { steaming->cup(), steaming->cup()->smoke() }, std::pair { puffing->cup(), puffing->cup()->puff() } }) {
        auto const box = cup->bounds();
        EXPECT_NEAR(view->frame().midX(), box.midX(), 1) << "centred over the cup";
        EXPECT_LE(view->frame().maxY(), box.midY() + 0.5) << "not over the cup's front";
    }
    steaming->cup()->startAnimatingSmoke(1);
    advance(0.7);
    puffing->cup()->startAnimatingSmoke(0);
    advance(0.6);
    spilled->cup()->setAnimation(CupAnimationTippedOver);
    write("placemat-steam-puff-spill");
    advance(3.0);
}

TEST_F(Snapshot, SteamAndPuffThroughTheirRunAboveACup)
{
    // Top row: the steam every 0.45 s of its 3.0 s; bottom row: the puff every 0.55 s of its 3.5 s.
    // Each cup starts its animation earlier than the one to its left.
    int const count = 6;
    makeRoot(count * 200 + 40, 2 * 260, { 0, 200 });
    std::vector<std::shared_ptr<Cup>> cups;
    for (int row = 0; row < 2; ++row) {
        for (int i = 0; i < count; ++i) {
            auto cup = Cup::make();
            cup->setDelegate(standIn);
            cup->setType(AccessoryTypeCup);
            cup->setMode(AccessoryModeTable);
            cup->setAssetIndex(i % 4);
            cup->setFrontAndLiquidForAsset();
            cup->setContentLevel(row == 0 ? 0.5 : 1, false);
            cup->setCenter({ 120.0 + 200 * i, 170.0 + 260 * row });
            root->addSubview(cup);
            cups.push_back(cup);
        }
    }
    // (the time before the picture at which it starts, the cup, the kind), earliest first.
    std::vector<std::tuple<double, std::shared_ptr<Cup>, int>> starts;
    for (int i = 0; i < count; ++i) {
        starts.emplace_back(0.45 * (i + 1), cups[std::size_t(i)], 1);
        starts.emplace_back(0.55 * (i + 1), cups[std::size_t(count + i)], 0);
    }
    std::sort(starts.begin(), starts.end(), [](auto const& a, auto const& b) { return std::get<0>(a) > std::get<0>(b); });
    double before = std::get<0>(starts.front());
    for (auto const& [at, cup, kind] : starts) {
        advance(before - at);
        before = at;
        cup->startAnimatingSmoke(kind);
    }
    advance(before);
    for (auto const& cup : cups)
        EXPECT_TRUE(cup->smoke()->isAnimating() || cup->puff()->isAnimating());
    write("cup-steam-and-puff");
    advance(4.0);
}

TEST_F(Snapshot, LitCandlesTheRadioOnAndTheDispenserWithItsTissues)
{
    // The table's middle with the three candles where the scene puts them, lit, each showing another
    // flame frame; the radio with channel 1 on; the dispenser and a tissue of every kind of dirt.
    makeRoot(768, 720, { 0, 300 });
    ui::Point const candles[] = { { 400, 370 }, { 330, 440 }, { 400, 510 } };
    std::vector<std::shared_ptr<Light>> lights;
    for (auto const& point : candles) {
        auto light = Light::make({ point.x, point.y - 300 });
        light->setAlpha(1);
        root->addSubview(light);
        lights.push_back(light);
    }
    for (auto const& light : lights) {
        light->startAnimating();
        advance(0.13);
    }
    for (auto const& light : lights) {
        // A flame a child notices: well wider than the candle's own top.
        EXPECT_GE(light->fire()->bounds().width(), 2 * light->bounds().width());
    }

    auto radio = Radio::make("radio.png");
    radio->setCenter({ 768 - 96 - 10, 62 + 10 });
    root->addSubview(radio);
    core::RandomSource::shared().script({ 0 });
    radio->setRandomChannel();
    EXPECT_EQ(radio->channel(), 1);

    auto dispenser = TissueDispenser::make(ui::Image::named("servetthallare.png"));
    dispenser->setFrame({ 324, 620, 120, 96 });
    root->addSubview(dispenser);
    struct Kind {
        double dirt;
        std::optional<LiquidType> drink;
    } const kinds[] = { { 0, {} }, { 1, {} }, { 0.6, LiquidTypeTea }, { 1, LiquidTypeLemonade } };
    double x = 80;
    for (auto const& kind : kinds) {
        auto tissue = Tissue::make();
        if (kind.drink)
            tissue->setLiquidType(*kind.drink);
        tissue->setDirtyAlpha(kind.dirt);
        tissue->setCenter({ x, 560 });
        root->addSubview(tissue);
        EXPECT_LE(tissue->bounds().width(), 120) << "a tissue fits the hand that carries it";
        x += 140;
        if (x > 300 && x < 470)
            x = 500;
    }
    write("scenery-candles-radio-tissues");
    radio->stopMusic();
}

} // namespace
