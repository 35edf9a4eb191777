// Place mats: the spots under a transform, placing a plate, a cup and a cookie with their glides and
// sounds, the counted outlines, the guests' wishes and the speech bubbles by request and place.

#include "TableTestSupport.h"

#include "table/Cup.h"
#include "table/PlaceMat.h"
#include "table/SpeachBubble.h"

#include "core/NotificationCenter.h"
#include "ui/ImageView.h"
#include "ui/Layer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using tabletest::picture;
using ui::Point;
using ui::Rect;

// Turned spots come from rotations, which are not exact in floating point, so points are compared
// to within 1e-9.
void expectNear(Point actual, Point expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
}

// A 380 by 380 mat at (100, 200) in a 768 by 1024 scene, facing left, whose pieces report to a
// recording delegate.
class PlaceMatTest : public tabletest::TableTest {
protected:
    std::shared_ptr<tabletest::RecorderDelegate> delegate = std::make_shared<tabletest::RecorderDelegate>(trace);
    std::shared_ptr<ui::View> scene = ui::View::make({ 0, 0, 768, 1024 });
    std::shared_ptr<PlaceMat> mat = PlaceMat::make({ 100, 200, 380, 380 });

    void SetUp() override
    {
        TableTest::SetUp();
        scene->addSubview(mat);
        // The direction picks the request sounds and the place each placed piece records, so tests
        // that expect the left spot rely on it.
        mat->setDirection(PlaceMatDirectionLeft);
    }
    void TearDown() override
    {
        scene.reset();
        mat.reset();
        TableTest::TearDown();
    }

    // Makes a piece of the given type (a Cup when asked) in the scene, by default at (600, 900),
    // far from the mat, so placing it has to move it into the mat.
    template<class Item = Accessory>
    std::shared_ptr<Item> piece(AccessoryType type, Point inScene = { 600, 900 })
    {
        auto item = Item::make();
        item->setType(type);
        item->setDelegate(delegate);
        item->setCenter(inScene);
        scene->addSubview(item);
        return item;
    }
    void post(char const* name, std::shared_ptr<Accessory> const& item)
    {
        // The piece is the notification's object; the mat counts outlines per carried piece.
        core::NotificationCenter::defaultCenter().post(name, item);
    }
};

// The mat's centre is (190, 190). The plate spot (140, 180) lies (-50, -10) from it, and a quarter
// turn maps that to (10, -50), giving (200, 140). The cup offset (60, -130) becomes (130, 60),
// giving (320, 250).
TEST_F(PlaceMatTest, SpotsTurnAndMoveAboutTheMatsCentre)
{
    struct Case {
        double angle;
        Point plate;
        Point cup;
    } const cases[] = {
        { 0, { 140, 180 }, { 250, 60 } },
        { M_PI / 2, { 200, 140 }, { 320, 250 } },
        { -M_PI / 2, { 180, 240 }, { 60, 130 } },
        { M_PI, { 240, 200 }, { 130, 320 } },
    };
    for (auto const& c : cases) {
        mat->setAccessoryTransform(ui::AffineTransform::makeRotation(c.angle));
        expectNear(mat->accessoryPosition(AccessoryTypePlate), c.plate);
        // The cookie uses the plate's spot.
        expectNear(mat->accessoryPosition(AccessoryTypeCookie), c.plate);
        expectNear(mat->accessoryPosition(AccessoryTypeCup), c.cup);
        expectNear(mat->plateHint()->center(), c.plate);
        expectNear(mat->cupHint()->center(), c.cup);
        // The cup outline moves with its spot but is not turned itself.
        EXPECT_EQ(mat->cupHint()->transform(), ui::AffineTransform::identity());
    }
    mat->setAccessoryTransform(ui::AffineTransform::makeTranslation(5, -5));
    // A translation just shifts the spot: (250, 60) plus (5, -5).
    expectNear(mat->accessoryPosition(AccessoryTypeCup), { 255, 55 });
}

TEST_F(PlaceMatTest, TakesAPlateThenACupThenACookieOntoTheirSpots)
{
    auto plate = piece(AccessoryTypePlate, { 300, 500 });
    mat->placeAccessory(plate);
    EXPECT_TRUE(mat->accessoryIsPlaced(AccessoryTypePlate));
    EXPECT_EQ(mat->plate(), plate);
    EXPECT_EQ(plate->superview(), mat);
    EXPECT_EQ(plate->currentPlaceMat(), PlaceMatDirectionLeft);
    EXPECT_EQ(plate->center(), (Point { 140, 180 }));
    EXPECT_EQ(plate->lastPosition(), (Point { 140, 180 }));
    // Scene point (300, 500) minus the mat's origin (100, 200) is (200, 300). The model centre is
    // already on the spot while the drawn layer starts from where the plate was.
    EXPECT_EQ(plate->layer().presentation().position, (Point { 200, 300 })); // the glide starts where it was
    EXPECT_EQ(mat->subviews().back(), mat->cookieHint()); // the cookie outline lies over the plate
    advance(0.25);
    EXPECT_EQ(plate->layer().presentation().position, (Point { 140, 180 }));
    EXPECT_EQ(tabletest::takeSounds(), "play placePlate.wav");

    auto cup = piece<Cup>(AccessoryTypeCup);
    mat->placeAccessory(cup);
    EXPECT_EQ(mat->cup(), cup);
    EXPECT_EQ(cup->center(), (Point { 250, 60 }));
    advance(0.25);
    EXPECT_EQ(tabletest::takeSounds(), "play placeCup.wav");

    auto cookie = piece(AccessoryTypeCookie);
    mat->placeAccessory(cookie);
    EXPECT_TRUE(mat->accessoryIsPlaced(AccessoryTypeCookie));
    // A cookie counts as placed at once, but the mat holds it only once its 0.25 s glide ends.
    EXPECT_EQ(mat->cookie(), nullptr); // only when the glide ends
    advance(0.1);
    EXPECT_EQ(mat->cookie(), nullptr);
    advance(0.15);
    EXPECT_EQ(mat->cookie(), cookie);
    EXPECT_EQ(tabletest::takeSounds(), "play placeCookie.wav");

    // A mat that holds a piece of a type shows no outline for a second one.
    for (auto type : { AccessoryTypePlate, AccessoryTypeCup, AccessoryTypeCookie }) {
        // All three pieces are on the mat, so each request leaves all three outlines at alpha 0.
        mat->showHintForAccessoryType(type, false);
        EXPECT_EQ(mat->plateHint()->alpha(), 0) << type;
        EXPECT_EQ(mat->cupHint()->alpha(), 0) << type;
        EXPECT_EQ(mat->cookieHint()->alpha(), 0) << type;
    }

    mat->removeAccessory(*cup);
    EXPECT_FALSE(mat->accessoryIsPlaced(AccessoryTypeCup));
    EXPECT_EQ(mat->cup(), nullptr);
    EXPECT_EQ(cup->currentPlaceMat(), PlaceMatDirectionNone);
    // Removing clears the mat's slot and the piece's place but leaves it in the mat's view tree.
    EXPECT_EQ(cup->superview(), mat); // the caller takes it away
}

TEST_F(PlaceMatTest, APieceThatIsGoneIsNotReachedThroughTheMat)
{
    auto cup = piece<Cup>(AccessoryTypeCup);
    auto cookie = piece(AccessoryTypeCookie);
    mat->placeAccessory(cup);
    mat->placeAccessory(cookie);
    advance(0.25);
    cup->setContentLevel(0.5);
    EXPECT_FALSE(mat->willAskForMore(AccessoryTypeCup));
    cup->removeFromSuperview();
    cookie->removeFromSuperview();
    cup.reset();
    cookie.reset();
    // After the pieces are taken from view and released, the mat returns none, so it wants more of
    // both. Clearing highlights and hit testing still run.
    EXPECT_EQ(mat->cup(), nullptr);
    EXPECT_EQ(mat->cookie(), nullptr);
    EXPECT_TRUE(mat->willAskForMore(AccessoryTypeCup));
    EXPECT_TRUE(mat->willAskForMore(AccessoryTypeCookie));
    mat->removeHighlights();
    EXPECT_TRUE(mat->pointInside({ 10, 10 }, nullptr));
}

TEST_F(PlaceMatTest, OutlinesShowForCarriedTypesAndHideWhenTheLastIsPutDown)
{
    auto cup1 = piece<Cup>(AccessoryTypeCup);
    auto cup2 = piece<Cup>(AccessoryTypeCup);
    post(kShowHintsNotification, cup1);
    advance(0.15);
    EXPECT_EQ(mat->cupHint()->alpha(), 1);
    post(kShowHintsNotification, cup2);
    // Each carried cup adds one to the count; the outline needs just one.
    EXPECT_EQ(mat->showHintsCount(AccessoryTypeCup), 2);

    post(kHideHintsNotification, cup1); // one cup is still carried
    advance(0.15);
    EXPECT_EQ(mat->showHintsCount(AccessoryTypeCup), 1);
    // One cup is still carried, so the outline stays up.
    EXPECT_EQ(mat->cupHint()->alpha(), 1);
    post(kHideHintsNotification, cup2);
    EXPECT_EQ(mat->cupHint()->alpha(), 0);
    // The model alpha drops at once while the drawn opacity is still near 1 and fades over 0.1 s.
    EXPECT_NEAR(mat->cupHint()->layer().presentation().opacity, 1, 0.01); // fading over 0.1 s
    advance(0.15);
    EXPECT_EQ(mat->cupHint()->layer().presentation().opacity, 0);
    post(kHideHintsNotification, cup2);
    // A hide with nothing counted leaves the count at 0.
    EXPECT_EQ(mat->showHintsCount(AccessoryTypeCup), 0);

    // A mat that holds a cup shows no cup outline but still counts the carried cups.
    mat->placeAccessory(cup1);
    advance(0.25);
    post(kShowHintsNotification, cup2);
    // The carried cup is counted even though a placed cup keeps the outline hidden.
    EXPECT_EQ(mat->showHintsCount(AccessoryTypeCup), 1);
    EXPECT_EQ(mat->cupHint()->alpha(), 0);

    // A plate shows the plate outline only; a pot clears every outline.
    auto plate = piece(AccessoryTypePlate);
    post(kShowHintsNotification, plate);
    EXPECT_EQ(mat->plateHint()->alpha(), 1);
    auto pot = piece(AccessoryTypePot);
    post(kShowHintsNotification, pot);
    EXPECT_EQ(mat->plateHint()->alpha(), 0);
    EXPECT_EQ(mat->cupHint()->alpha(), 0);
    EXPECT_EQ(mat->cookieHint()->alpha(), 0);
    // A pot hides every outline but is still counted under its own type.
    EXPECT_EQ(mat->showHintsCount(AccessoryTypePot), 1);
}

TEST_F(PlaceMatTest, TheCookieOutlineTakesTheCarriedCookiesPictureAboutItsCentre)
{
    // With no transform the cookie spot is the plain plate spot (140, 180).
    mat->setAccessoryTransform({});
    mat->setCookieHintImage(picture("cookie_hint_1.png"));
    EXPECT_EQ(mat->cookieHint()->image(), picture("cookie_hint_1.png"));
    // The outline takes the picture's 41-point size, centred on the spot, so its origin is 140 -
    // 20.5 and 180 - 20.5.
    EXPECT_EQ(mat->cookieHint()->frame(), (Rect { 140 - 20.5, 180 - 20.5, 41, 41 }));
}

TEST_F(PlaceMatTest, GuestsWantMoreOfAnEmptyOrTippedCupAndAnEatenCookie)
{
    // With no cup or cookie on the mat the guest wants both; a plate is never asked for.
    EXPECT_TRUE(mat->willAskForMore(AccessoryTypeCup)); // nothing there yet
    EXPECT_TRUE(mat->willAskForMore(AccessoryTypeCookie));
    EXPECT_FALSE(mat->willAskForMore(AccessoryTypePlate));
    auto cup = piece<Cup>(AccessoryTypeCup);
    auto cookie = piece(AccessoryTypeCookie);
    mat->placeAccessory(cup);
    mat->placeAccessory(cookie);
    advance(0.25);
    struct Case {
        double level;
        CupAnimation posture;
        bool wantsMore;
    } const cases[] = { { 0.5, CupAnimationUpright, false }, { 0.001, CupAnimationUpright, false },
        { 0.0009, CupAnimationUpright, true }, { 0.5, CupAnimationTippedOver, true } };
    for (auto const& c : cases) {
        cup->setContentLevel(c.level);
        cup->setAnimation(c.posture);
        EXPECT_EQ(mat->willAskForMore(AccessoryTypeCup), c.wantsMore) << c.level;
    }
    EXPECT_FALSE(mat->willAskForMore(AccessoryTypeCookie));
    // At animation stage 5 the cookie counts as eaten.
    cookie->setCurrentAnimationStage(5);
    EXPECT_TRUE(mat->willAskForMore(AccessoryTypeCookie));
}

// Requests put up beside the guest's cup (drinks, tissues) or plate (cookies), by place.
class SpeachBubbleRequest : public PlaceMatTest {
protected:
    std::shared_ptr<Accessory> plate;
    std::shared_ptr<Cup> cup;

    // Puts a plate and a cup on the mat and lets their glides end, then drains the placing sounds
    // so each test hears only what its requests play.
    void SetUp() override
    {
        PlaceMatTest::SetUp();
        plate = piece(AccessoryTypePlate);
        cup = piece<Cup>(AccessoryTypeCup);
        mat->placeAccessory(plate);
        mat->placeAccessory(cup);
        advance(0.25);
        tabletest::takeSounds();
    }
    void TearDown() override
    {
        plate.reset();
        cup.reset();
        PlaceMatTest::TearDown();
    }
};

TEST_F(SpeachBubbleRequest, EachRequestPointsFromItsPlaceWithItsOrientationAndSound)
{
    enum Kind { Drink, Cookie, Tissue };
    struct Case {
        Kind kind;
        PlaceMatDirection direction;
        SpeachBubbleOrientation orientation;
        Point offset;
        char const* sound;
    } const cases[] = {
        { Drink, PlaceMatDirectionTop, SpeachBubbleOrientationBottomRight, { -5, -30 }, "play topSpot_more.wav" },
        { Drink, PlaceMatDirectionLeft, SpeachBubbleOrientationTopRight, { -5, 10 }, "play leftSpot_more.wav" },
        { Drink, PlaceMatDirectionRight, SpeachBubbleOrientationBottomLeft, { -5, -30 }, "play rightSpot_more.wav" },
        { Cookie, PlaceMatDirectionTop, SpeachBubbleOrientationBottomRight, { -20, 10 }, "play topSpot_more.wav" },
        { Cookie, PlaceMatDirectionLeft, SpeachBubbleOrientationBottomLeft, { 10, 2 }, "play leftSpot_more.wav" },
        { Cookie, PlaceMatDirectionRight, SpeachBubbleOrientationTopRight, { -20, 20 }, "play rightSpot_more.wav" },
        { Tissue, PlaceMatDirectionTop, SpeachBubbleOrientationBottomRight, { -60, -60 }, "" },
        { Tissue, PlaceMatDirectionLeft, SpeachBubbleOrientationBottomLeft, { -30, 4 }, "" },
        { Tissue, PlaceMatDirectionRight, SpeachBubbleOrientationBottomLeft, { 30, -30 }, "" },
    };
    auto const& bubble = mat->speachBubble();
    for (auto const& c : cases) {
        // Labels a failure with the kind and direction as numbers.
        SCOPED_TRACE(std::to_string(c.kind) + " at " + std::to_string(c.direction));
        bubble->setHidden(true);
        mat->setDirection(c.direction);
        // An empty cup gives a reason to ask; tipping it over turns the request into one for
        // tissues.
        cup->setContentLevel(0);
        cup->setAnimation(c.kind == Tissue ? CupAnimationTippedOver : CupAnimationUpright);
        // Tipping the cup plays its own sounds, so they are drained first.
        tabletest::takeSounds(); // the spill's own sounds; the request is what is heard next
        Point anchor;
        switch (c.kind) {
        case Drink:
            mat->showSpeachBubbleForPotInView(scene);
            anchor = mat->convertPointToView(cup->center(), scene.get());
            EXPECT_EQ(bubble->content(), picture("tekanna_mini.png"));
            EXPECT_EQ(bubble->askingType(), AccessoryTypeCup);
            break;
        case Cookie:
            mat->showSpeachBubbleForCookie(1, scene);
            anchor = mat->convertPointToView(plate->center(), scene.get());
            EXPECT_EQ(bubble->content(), picture("cookie_mini_1.png"));
            EXPECT_EQ(bubble->askingType(), AccessoryTypeCookie);
            break;
        case Tissue:
            mat->showSpeachBubbleForTissueDispenserInView(scene);
            anchor = mat->convertPointToView(cup->center(), scene.get());
            EXPECT_EQ(bubble->content(), picture("servetthallare_mini.png"));
            // A tissue request is recorded as asking for the cup's type.
            EXPECT_TRUE(mat->isAskingForMore(AccessoryTypeCup)); // a tissue answers as a cup
            break;
        }
        EXPECT_FALSE(bubble->isHidden());
        EXPECT_TRUE(mat->isAskingForMoreOfAnything());
        EXPECT_EQ(bubble->superview(), scene);
        EXPECT_EQ(bubble->orientation(), c.orientation);
        auto const tail = SpeachBubble::tailAnchor(c.orientation);
        // The tail tip lands on the spot's point plus the case's offset, since the frame origin is
        // that point minus the tail's place within the bubble.
        EXPECT_EQ(bubble->frame().origin, anchor + c.offset - tail);
        EXPECT_EQ(bubble->bounds().size, (ui::Size { 180, 130 }));
        auto const middle = SpeachBubble::contentCentre(c.orientation);
        EXPECT_EQ(bubble->contentView()->center(), middle);
        EXPECT_EQ(tabletest::takeSounds(), c.sound);
    }
}

TEST_F(SpeachBubbleRequest, ALemonadeCupAsksForLemonadeAndAMatWithNoPlaceKeepsTheOrientation)
{
    mat->setDirection(PlaceMatDirectionNone);
    // This asset index makes the request show the saftkanna picture instead of the tekanna one.
    cup->setAssetIndex(2);
    cup->setContentLevel(0);
    auto const& bubble = mat->speachBubble();
    bubble->setOrientation(SpeachBubbleOrientationTopRight);
    mat->showSpeachBubbleForPotInView(scene);
    EXPECT_EQ(bubble->content(), picture("saftkanna_mini.png"));
    EXPECT_EQ(bubble->orientation(), SpeachBubbleOrientationTopRight);
    // With no place there is no offset, and the orientation set before is used for the tail; no
    // sound plays.
    EXPECT_EQ(bubble->frame().origin, mat->convertPointToView(cup->center(), scene.get()) - SpeachBubble::tailAnchor(SpeachBubbleOrientationTopRight));
    EXPECT_EQ(tabletest::takeSounds(), "");
}

TEST_F(SpeachBubbleRequest, ATippedCupBlocksDrinkAndCookieRequestsAndAnUprightOneBlocksTissues)
{
    auto const& bubble = mat->speachBubble();
    cup->setContentLevel(0);
    // An upright cup turns down a tissue request even when empty.
    mat->showSpeachBubbleForTissueDispenserInView(scene);
    EXPECT_TRUE(bubble->isHidden());
    cup->setAnimation(CupAnimationTippedOver);
    tabletest::takeSounds(); // the spill's own sounds
    mat->showSpeachBubbleForPotInView(scene);
    // A tipped cup turns down drink and cookie requests alike, with no sound.
    mat->showSpeachBubbleForCookie(0, scene);
    EXPECT_TRUE(bubble->isHidden());
    EXPECT_EQ(tabletest::takeSounds(), "");
    // A full cup asks for nothing.
    cup->setAnimation(CupAnimationUpright);
    cup->setContentLevel(1);
    mat->showSpeachBubbleForPotInView(scene);
    EXPECT_TRUE(bubble->isHidden());
    EXPECT_FALSE(mat->isAskingForMoreOfAnything());
}

TEST_F(SpeachBubbleRequest, ADisabledBubbleStaysHiddenUntilEnabledAndAskedAgain)
{
    auto const& bubble = mat->speachBubble();
    cup->setContentLevel(0);
    mat->showSpeachBubbleForPotInView(scene);
    EXPECT_FALSE(bubble->isHidden());
    bubble->setEnabled(false);
    // Disabling hides a bubble already up, and requests are turned down while disabled.
    EXPECT_TRUE(bubble->isHidden());
    mat->showSpeachBubbleForPotInView(scene);
    mat->showSpeachBubbleForCookie(0, scene);
    EXPECT_TRUE(bubble->isHidden());
    bubble->setEnabled(true);
    // Enabling does not bring it back; only a new request does.
    EXPECT_TRUE(bubble->isHidden());
    mat->showSpeachBubbleForPotInView(scene);
    EXPECT_FALSE(bubble->isHidden());
}

TEST_F(SpeachBubbleRequest, ACupStandingOverTheEdgeStillTakesTouchesForTheMat)
{
    // The cup spans x 355 to 395, so 392 is on the cup but past the mat's 380-point width.
    cup->setCenter({ 375, 60 }); // the 40-point cup reaches 15 points beyond the mat's right edge
    EXPECT_TRUE(mat->pointInside({ 392, 60 }, nullptr));
    // The same x far from the cup is still outside, so only the placed piece widens the mat's
    // touch area.
    EXPECT_FALSE(mat->pointInside({ 392, 200 }, nullptr));
    mat->removeAccessory(*cup);
    EXPECT_FALSE(mat->pointInside({ 392, 60 }, nullptr));
}

} // namespace
