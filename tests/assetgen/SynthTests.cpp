/*
 * Tests the sound generator's pieces: name-seeded random numbers, mixing into a loop with
 * wrap-around, cross-faded loops and the attack, decay, sustain and release envelope.
 */
#include "sound/Synth.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace assetgen;

namespace {

TEST(Synth, RandomIsTheSameForTheSameNameAndDiffersOtherwise)
{
    Random a("pourtea"), b("pourtea"), c("bubbles");
    for (int i = 0; i < 5; ++i) {
        auto value = a.next();
        EXPECT_EQ(value, b.next());
        EXPECT_NE(value, c.next());
    }
    Random d(7);
    for (int i = 0; i < 1000; ++i) {
        double u = d.uniform();
        ASSERT_TRUE(u >= 0 && u < 1);
    }
}

TEST(Synth, MixingIntoALoopWrapsTheTailToTheStart)
{
    Samples loop(100, 0.0f);
    Samples burst(30, 1.0f);
    // A 30-sample burst at sample 90 of a 100-sample loop, at gain 0.5, fills samples 90–99; its
    // last 20 samples wrap to 0–19, and sample 20 stays silent.
    mixLooped(loop, burst, 90.0 / kSampleRate, 0.5);
    EXPECT_EQ(loop[89], 0.0f);
    EXPECT_EQ(loop[90], 0.5f);
    EXPECT_EQ(loop[99], 0.5f);
    EXPECT_EQ(loop[0], 0.5f);
    EXPECT_EQ(loop[19], 0.5f);
    EXPECT_EQ(loop[20], 0.0f);
}

TEST(Synth, LoopableCrossFadesTheTailIntoTheStart)
{
    // A steady tone: after the cross-fade its end runs on into its start without a jump.
    ToneShape steady;
    steady.envelope = {0, 0, 1, 0};
    Samples sound = tone(441, 1.0, steady);
    Samples loop = loopable(sound, 0.1);
    ASSERT_EQ(loop.size(), sound.size() - framesFor(0.1));
    double step = std::fabs(loop.front() - loop.back());
    EXPECT_LT(step, 0.1);
}

TEST(Synth, EnvelopeRisesHoldsAndReleases)
{
    // Attack 0.1 s, decay 0.1 s to level 0.5, release 0.2 s after a 1 s note: halfway up at 0.05
    // s, halfway down the release at 1.1 s, silent at 1.3 s.
    Envelope envelope{0.1, 0.1, 0.5, 0.2};
    EXPECT_DOUBLE_EQ(envelope.at(0.05, 1), 0.5);
    EXPECT_DOUBLE_EQ(envelope.at(0.1, 1), 1.0);
    EXPECT_DOUBLE_EQ(envelope.at(0.5, 1), 0.5);
    EXPECT_NEAR(envelope.at(1.1, 1), 0.25, 1e-12);
    EXPECT_DOUBLE_EQ(envelope.at(1.3, 1), 0.0);
    EXPECT_DOUBLE_EQ(envelope.length(1), 1.2);
}

} // namespace
