#pragma once
// The play scene's numbers in one place: SceneLayout says where the scene puts what it makes and
// where it moves it, in points of the 768 x 1024 canvas (DeviceScale then scales centres to the real
// screen); SceneTiming says how long its moves and fades take and how often it reads the tilt.
// A piece's place is found here by its name, not as a bare number inside a build step.

#include "ui/Geometry.h"

#include "core/Clock.h"

#include <chrono>

struct SceneLayout {
    // The three candles' centres on the table, first to third.
    static constexpr ui::Point kCandleCentres[3] = { { 400, 370 }, { 330, 440 }, { 400, 510 } };
    // The invisible button that lights a candle is larger than the candle, for small fingers.
    static constexpr double kCandleButtonSide = 90;

    // The radio keeps this gap to the top edge and to the canvas's right edge: outside it while it
    // waits, inside it from the serving set-up.
    static constexpr double kRadioMargin = 10;

    // The pots wait hidden off the table's sides: the tea pot by its frame origin, the lemonade pot
    // with its right edge at kLemonadePotWaitingRight.
    static constexpr ui::Point kTeaPotWaitingOrigin = { 710, 620 };
    static constexpr double kLemonadePotWaitingRight = 35;
    static constexpr double kLemonadePotWaitingY = 620;
    // At the serving set-up a pot whose origin lies right of the canvas's middle moves left by
    // kPotStepLeft, any other moves right by kPotStepRight.
    static constexpr double kCanvasMiddleX = 384;
    static constexpr double kPotStepLeft = 240;
    static constexpr double kPotStepRight = 260;

    // The dispenser rises by this much (times the width's factor) when serving begins.
    static constexpr double kDispenserRise = 280;
    // The serving plates wait below the canvas and come up to this gap above its bottom edge.
    static constexpr double kServingPlateWaitingY = 1324;
    static constexpr double kServingPlateBottomGap = 10;

    // A dragged piece's centre stays this far inside the scene's edges, so that a finger at the edge
    // never pushes a piece out of reach.
    static constexpr double kDragInset = 20;

    // The game-over panel slides in from the left and swings back by this much before it rests.
    static constexpr double kGameOverSwing = 50;

    // "Hidden" for the cloth is a scale this small, so that it can grow back from the table's middle.
    static constexpr double kHiddenClothScale = 0.001;
};

struct SceneTiming {
    static constexpr core::Duration kAskInterval = std::chrono::milliseconds(500);
    static constexpr core::Duration kCandleFadeIn = std::chrono::seconds(1);
    static constexpr core::Duration kClothResize = std::chrono::milliseconds(700);
    static constexpr core::Duration kClothSettle = std::chrono::milliseconds(150);
    static constexpr core::Duration kSlideBack = std::chrono::milliseconds(200);
    static constexpr core::Duration kPlatesFadeIn = std::chrono::milliseconds(400);
    static constexpr core::Duration kServingMoveIn = std::chrono::seconds(1);
    static constexpr core::Duration kOverlayFade = std::chrono::seconds(1);
    static constexpr core::Duration kGameOverDimming = std::chrono::seconds(1);
    static constexpr core::Duration kGameOverSlide = std::chrono::milliseconds(700);
    // Pieces still under a finger when their stage ends vanish at once and leave the scene this much
    // later, after the finger's gesture on them has had time to end.
    static constexpr core::Duration kStragglerRemoval = std::chrono::seconds(1);
    // The tilt is read often only while washing up, when it moves the pieces; seconds.
    static constexpr double kWashingReadInterval = 0.025;
    static constexpr double kReadInterval = 1.0;
};
