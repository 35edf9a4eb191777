/*
 * Drives TouchInput with mouse and touch events in widget coordinates and checks, through a
 * recorded trace, how they reach its callback as groups of fingers in screen points. A finger's
 * began is held until flush(), and so is anything that follows it in the same frame. Moves, ends
 * and cancels of fingers already delivered arrive without a flush. The mouse is finger 0, touch
 * sequences get ids from 1, and a lifted finger's id can be taken again.
 */
#include "shell/TouchInput.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using shell::Finger;
using shell::Letterbox;
using shell::TouchInput;

namespace {

// Spells each phase the way the expected traces do; "?" only marks a value outside the five
// enumerators.
char const* phaseName(ui::TouchPhase phase)
{
    switch (phase) {
    case ui::TouchPhase::Began:
        return "began";
    case ui::TouchPhase::Moved:
        return "moved";
    case ui::TouchPhase::Stationary:
        return "stationary";
    case ui::TouchPhase::Ended:
        return "ended";
    case ui::TouchPhase::Cancelled:
        return "cancelled";
    }
    return "?";
}

// Records each delivery as "[finger phase x,y; ...]".
struct Recorder {
    std::string trace;
    TouchInput input { [this](std::vector<Finger> const& fingers) {
        std::ostringstream out;
        out << "[";
        // Each callback call yields one bracketed group, so the trace shows which fingers were
        // delivered together and in what order.
        for (std::size_t i = 0; i < fingers.size(); ++i)
            out << (i ? "; " : "") << fingers[i].fingerId << " " << phaseName(fingers[i].phase) << " " << fingers[i].location.x << ","
                << fingers[i].location.y;
        out << "]";
        trace += out.str();
    } };
    // Worked example: 300/100 is 3 and 400/200 is 2, so the smaller scale 2 gives a 200-wide
    // picture centred in 300, and widget (70,40) maps to ((70-50)/2, 40/2) = (10,20).
    Recorder() { input.setLetterbox(Letterbox::fit({ 100, 200 }, 300, 400)); } // scale 2, bars of 50 left and right
};

// Only the addresses of these objects matter, each standing for one touch sequence, so their equal
// values play no part.
int const seqA = 0, seqB = 0, seqC = 0;

} // namespace

TEST(TouchInput, TheMouseIsFingerZeroInScreenPointsAndItsDownWaitsForTheFrame)
{
    Recorder r;
    r.input.pointerPressed(70, 40);
    EXPECT_EQ(r.trace, "");
    // The press becomes deliverable only here; once its began is out, the move and release are
    // delivered as they come.
    r.input.flush();
    r.input.pointerMoved(90, 60);
    r.input.pointerReleased(110, 80);
    EXPECT_EQ(r.trace, "[0 began 10,20][0 moved 20,30][0 ended 30,40]");
}

TEST(TouchInput, FingersThatGoDownInOneFrameArriveAsOneSetAndLaterEventsKeepTheirOrder)
{
    Recorder r;
    r.input.touchBegan(&seqA, 50, 0);
    r.input.touchBegan(&seqB, 60, 20);
    r.input.touchMoved(&seqA, 52, 2);
    EXPECT_EQ(r.trace, "");
    r.input.flush();
    // The move made before the frame is queued behind the began group as a group of its own, not
    // merged into it.
    EXPECT_EQ(r.trace, "[1 began 0,0; 2 began 5,10][1 moved 1,1]");
    r.trace.clear();
    r.input.touchMoved(&seqB, 70, 20);
    r.input.touchEnded(&seqA, 54, 4);
    r.input.touchBegan(&seqC, 80, 40); // the lifted finger's id is free again
    r.input.flush();
    // Checked after the flush, this fixes only the order: finger 2's move, finger 1's end, then
    // the new touch taking the freed id 1.
    EXPECT_EQ(r.trace, "[2 moved 10,10][1 ended 2,2][1 began 15,20]");
}

TEST(TouchInput, FingerIdsStayStableWhileOthersLift)
{
    Recorder r;
    r.input.touchBegan(&seqA, 60, 0);
    r.input.touchBegan(&seqB, 60, 0);
    r.input.flush();
    r.input.touchEnded(&seqA, 60, 0);
    r.trace.clear();
    r.input.touchMoved(&seqB, 80, 0);
    // Finger 2 keeps its id after finger 1 lifts; (80-50)/2 gives 15, and the move arrives without
    // a flush.
    EXPECT_EQ(r.trace, "[2 moved 15,0]");
}

TEST(TouchInput, ADownInTheBarsIsIgnoredUntilItLifts)
{
    Recorder r;
    r.input.pointerPressed(10, 10); // left bar
    r.input.flush();
    // A finger that went down in a bar stays ignored even after it moves into the picture, and its
    // release delivers nothing either.
    r.input.pointerMoved(100, 100);
    r.input.pointerReleased(100, 100);
    r.input.touchBegan(&seqA, 290, 10); // right bar
    r.input.flush();
    r.input.touchMoved(&seqA, 100, 100);
    r.input.touchEnded(&seqA, 100, 100);
    EXPECT_EQ(r.trace, "");
    // Neither ignored down leaves anything queued for a frame.
    EXPECT_FALSE(r.input.hasPending());
}

TEST(TouchInput, DownAndUpWithinOneFrameAndAgainDeliverInOrder)
{
    Recorder r;
    r.input.pointerPressed(50, 0);
    r.input.pointerReleased(50, 0);
    r.input.pointerPressed(60, 0);
    r.input.flush();
    // All three events came in one frame yet stay three groups in their order; (60-50)/2 gives 5.
    EXPECT_EQ(r.trace, "[0 began 0,0][0 ended 0,0][0 began 5,0]");
}

TEST(TouchInput, CancelAllCancelsEveryFingerDownAtItsLastPlace)
{
    Recorder r;
    r.input.pointerPressed(50, 0);
    r.input.touchBegan(&seqA, 70, 20);
    r.input.flush();
    r.trace.clear();
    // A sequence that never began is not known, so cancelling it delivers nothing.
    r.input.touchCancelled(&seqB); // unknown: nothing
    r.input.cancelAll();
    // Both fingers arrive in one group without a flush, each at its last place: mouse (50,0) gives
    // (0,0), touch (70,20) gives (10,10).
    EXPECT_EQ(r.trace, "[0 cancelled 0,0][1 cancelled 10,10]");
    r.trace.clear();
    // Cancelled fingers are forgotten, so their later moves deliver nothing.
    r.input.touchMoved(&seqA, 80, 20);
    r.input.pointerMoved(80, 20);
    EXPECT_EQ(r.trace, "");
}
