// The owl's behaviour frame by frame, with the generator seeded and a frame time of 1/64 s
// (exact in single precision, so the timers' boundaries land on known frames).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <tuple>

#include "app/program_state.h"
#include "audio/audio_engine.h"
#include "engine/engine.h"
#include "engine/input_state.h"
#include "home/owl_behaviour.h"
#include "home/render.h"
#include "shared/state.h"

namespace {

constexpr float kFrame = 1.0f / 64;
constexpr int kFramesPerSecond = 64;
const vector3f kPointerOutside(-2000, 300, 0);  // far left of the window
const vector3f kPointerInside(256, 256, 0);

class OwlBehaviour : public testing::Test {
 protected:
  void SetUp() override {
    reset_program_state();
    set_rand_intvf_seeded(true);
    std::srand(2024);
  }
  void TearDown() override { reset_program_state(); }

  // The random starts drawn, then the chosen timers set far away so only the timers a test
  // is about can fire.
  OwlState& quiet_owl() {
    OwlState& s = owl_state();
    draw_random_starts(s);
    s.next_sq = 5000;
    s.next_ce = 5000;
    s.next_st = 5000;
    s.next_swap = 5000;
    return s;
  }

  // Steps 6 to 8, 18 (sound) and 19 of one home frame, as the scene runs them.
  void frame(const vector3f& pointer = kPointerOutside) {
    OwlState& s = owl_state();
    breath = advance_breath(s, kFrame);
    look_ahead = false;
    update_owl_behaviour(s, pointer, look_ahead, breath, kFrame);
    run_question_sound(s);
    run_question_time_out(s, kFrame);
  }
  void run_for(float seconds, const vector3f& pointer = kPointerOutside) {
    const int frames = static_cast<int>(seconds * kFramesPerSecond);
    for (int i = 0; i < frames; ++i) frame(pointer);
  }

  bool look_ahead = false;
  float breath = 0;
};

// Whether v lies in lo..hi on a grid of 1/steps.
bool drawn_within(float v, float lo, float hi, float steps) {
  const float on_grid = v * steps;
  return v >= lo && v <= hi && std::fabs(on_grid - std::round(on_grid)) < 1e-3f;
}

struct RandomStarts {
  float next_sq, next_ce, next_st, next_std, next_swap;
};

TEST_F(OwlBehaviour, FirstBlinkLookAheadPoseChangeAndOfferComeWhenTheirFirstIntervalsRunOut) {
  std::set<std::tuple<float, float, float, float, float>> draws;
  for (unsigned seed : {1u, 77u, 31337u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    reset_owl_state();
    std::srand(seed);

    frame();
    const OwlState& s = owl_state();
    const RandomStarts want{s.next_sq, s.next_ce, s.next_st, s.next_std, s.next_swap};
    EXPECT_TRUE(drawn_within(want.next_sq, 900, 1800, 1)) << want.next_sq;
    EXPECT_TRUE(drawn_within(want.next_ce, 1.5f, 6, 10)) << want.next_ce;
    EXPECT_TRUE(drawn_within(want.next_st, 5, 15, 10)) << want.next_st;
    EXPECT_TRUE(drawn_within(want.next_std, 3, 8, 10)) << want.next_std;
    EXPECT_TRUE(drawn_within(want.next_swap, 20, 60, 10)) << want.next_swap;
    draws.insert({want.next_sq, want.next_ce, want.next_st, want.next_std, want.next_swap});
    EXPECT_FALSE(s.close_eyes);
    EXPECT_FALSE(look_ahead);
    EXPECT_EQ(owl_state().anim, 0);
    EXPECT_FALSE(s.question_offered);

    float first_blink = -1, first_look = -1, first_pose = -1, first_offer = -1;
    for (int f = 2; first_offer < 0 && f < 2000 * kFramesPerSecond; ++f) {
      frame();
      const float t = static_cast<float>(f) * kFrame;
      if (first_blink < 0 && s.close_eyes) first_blink = t;
      if (first_look < 0 && look_ahead) first_look = t;
      if (first_pose < 0 && owl_state().anim != 0) first_pose = t;
      if (first_offer < 0 && s.question_offered) first_offer = t;
    }
    EXPECT_GT(first_blink, want.next_ce);
    EXPECT_LE(first_blink, want.next_ce + kFrame);
    EXPECT_GT(first_look, want.next_st);
    EXPECT_LE(first_look, want.next_st + kFrame);
    EXPECT_GT(first_pose, want.next_swap);
    EXPECT_LE(first_pose, want.next_swap + kFrame);
    // A sleeping spell can hold the offer back by at most a sleeping pose and its waking.
    EXPECT_GT(first_offer, want.next_sq);
    EXPECT_LT(first_offer, want.next_sq + 62);
  }
  EXPECT_EQ(draws.size(), 3u) << "each seed draws starts of its own";
}

TEST_F(OwlBehaviour, BlinkOpensTheEyesAfterMoreThanATenthOfASecond) {
  OwlState& s = quiet_owl();
  s.next_ce = 1;
  int closed_frames = 0;
  for (int f = 0; f < 3 * kFramesPerSecond; ++f) {
    frame();
    closed_frames += s.close_eyes;
  }
  // Closed at the end of the frames with 1/64 to 6/64 s gathered; the 7th (0.109 s) opens.
  const int per_blink = 6;
  EXPECT_GE(s.next_ce, 1.5f);
  EXPECT_GE(closed_frames, per_blink);
  EXPECT_EQ(closed_frames % per_blink, 0);
}

TEST_F(OwlBehaviour, ABlinkShowsAlsoInFramesLongerThanIt) {
  // A frame woken just after the blink is due, after a long wait: the frame in which the blink
  // begins shows the eyes closed, and a later one opens them.
  for (const float frame_s : {0.15f, 0.5f, 1.0f}) {
    OwlState& s = quiet_owl();
    s.cet = 0;
    s.next_ce = 2 * frame_s - 0.02f;
    int closed_frames = 0;
    for (int f = 0; f * frame_s < 3; ++f) {
      run_blink(s, frame_s);
      closed_frames += s.close_eyes;
    }
    EXPECT_EQ(closed_frames, 1) << "frames of " << frame_s << " s";
    EXPECT_FALSE(s.close_eyes);
  }
}

class OfferWhileSleeping : public OwlBehaviour, public testing::WithParamInterface<int> {};

TEST_P(OfferWhileSleeping, TheOfferWaitsUntilTheFirstFrameOutOfTheSleepingPosture) {
  OwlState& s = quiet_owl();
  s.next_sq = 10;
  s.next_swap = 20;  // the pose timer wakes the owl after 20 s, then it wakes for a second
  owl_state().anim = 2;
  s.sleep_state = GetParam();
  int woke_at = -1, offered_at = -1;
  for (int f = 1; offered_at < 0 && f < 40 * kFramesPerSecond; ++f) {
    const int pose_before = owl_state().anim;
    frame();
    if (s.question_offered) offered_at = f;
    if (pose_before == 2 && owl_state().anim != 2) woke_at = f;
  }
  ASSERT_GT(woke_at, 20 * kFramesPerSecond);
  EXPECT_EQ(offered_at, woke_at + 1);
  EXPECT_EQ(s.sqt, 0);  // held at 0 while the offer lasts
}
INSTANTIATE_TEST_SUITE_P(DrowsyAndAsleep, OfferWhileSleeping, testing::Values(0, 2));

TEST_F(OwlBehaviour, SleepGoesThroughDrowsyAsleepAndWakingStages) {
  OwlState& s = quiet_owl();
  s.next_ce = 1.5f;  // blinking goes on: it must not open the eyes of a sleeping owl
  s.next_swap = 5;
  owl_state().anim = 2;
  struct Expect {
    float at_s;
    int anim, sleep_state;
  };
  const Expect timeline[] = {{0.5f, 2, 0}, {1.5f, 2, 1}, {2.5f, 2, 2}, {4.9f, 2, 2}, {5.5f, 2, 3}, {6.5f, 0, 0}};
  float t = 0;
  for (const Expect& e : timeline) {
    while (t < e.at_s) {
      const bool was_asleep = owl_state().anim == 2 && s.sleep_state == 2;
      frame();
      t += kFrame;
      // Closed from the frame after the owl fell asleep, for as long as it stays asleep.
      if (was_asleep && owl_state().anim == 2 && s.sleep_state == 2) {
        ASSERT_TRUE(s.close_eyes) << "asleep with open eyes at " << t;
      }
    }
    EXPECT_EQ(owl_state().anim, e.anim) << "at " << e.at_s << " s";
    EXPECT_EQ(s.sleep_state, e.sleep_state) << "at " << e.at_s << " s";
  }
}

TEST_F(OwlBehaviour, PointerInsideTakesPoseZeroStopsLookingAheadAndWakesASleepingOwl) {
  OwlState& s = quiet_owl();
  s.next_st = 0;  // looking ahead from the first frame
  owl_state().anim = 1;
  frame();
  EXPECT_TRUE(look_ahead);
  EXPECT_EQ(owl_state().anim, 1);
  frame(kPointerInside);
  EXPECT_FALSE(look_ahead);
  EXPECT_EQ(owl_state().anim, 0);

  owl_state().anim = 2;
  s.sleep_state = 2;
  frame(kPointerInside);
  EXPECT_EQ(owl_state().anim, 2);
  EXPECT_EQ(s.sleep_state, 3);
  run_for(1.1f, kPointerInside);
  EXPECT_EQ(owl_state().anim, 0);
  EXPECT_EQ(s.sleep_state, 0);
}

TEST(PointerInsideWindow, IsStrictOnEveryEdge) {
  const struct {
    float x, y;
    bool inside;
  } cases[] = {{256, 256, true},       {0, 256, false}, {0.01f, 256, true}, {512, 256, false},
               {511.9f, 511.9f, true}, {256, 0, false}, {256, 512, false},  {-3, -3, false}};
  for (const auto& c : cases) EXPECT_EQ(pointer_inside_window({c.x, c.y, 0}), c.inside) << c.x << ", " << c.y;
}

TEST_F(OwlBehaviour, PoseTimerInPoseOneOrZeroPicksAnotherPoseAndItsInterval) {
  OwlState& s = quiet_owl();
  bool seen[3] = {true, false, false};
  for (int round = 0; round < 30; ++round) {
    const int before = owl_state().anim;
    s.sleep_state = 0;
    s.swap_te = 0;
    s.next_swap = 0;  // expires in the next frame
    frame();
    if (before == 2) {
      EXPECT_EQ(owl_state().anim, 2);
      EXPECT_EQ(s.sleep_state, 3);
      owl_state().anim = 0;
      continue;
    }
    ASSERT_NE(owl_state().anim, before);
    seen[owl_state().anim] = true;
    const float low = owl_state().anim == 1 ? 10 : owl_state().anim == 2 ? 30 : 20;
    const float high = owl_state().anim == 1 ? 20 : 60;
    EXPECT_GE(s.next_swap, low) << "pose " << owl_state().anim;
    EXPECT_LE(s.next_swap, high) << "pose " << owl_state().anim;
  }
  EXPECT_TRUE(seen[1] && seen[2]);
}

TEST_F(OwlBehaviour, LaughLastsFifteenAndAHalfSecondsWithClosedEyesAndBounce) {
  OwlState& s = quiet_owl();
  run_for(2);
  const unsigned spawned = AudioEngine.spawn_count[0];
  owl_state().anim = 2;
  s.sleep_state = 2;  // a laugh requested while the owl sleeps
  owl_react(OwlReaction::kLaugh);
  frame();
  EXPECT_FALSE(s.laugh_asked);
  EXPECT_EQ(AudioEngine.spawn_count[0], spawned + 1);
  ASSERT_NE(AudioEngine.last_file[0], nullptr);
  EXPECT_STREQ(AudioEngine.last_file[0], "laugh.wav");
  EXPECT_EQ(s.bt, 0);
  int laughing_frames = s.laugh;
  float widest_bounce = 0;
  while (s.laugh && laughing_frames < 20 * kFramesPerSecond) {
    frame();
    EXPECT_EQ(owl_state().anim, 0);
    EXPECT_TRUE(s.close_eyes);
    EXPECT_TRUE(look_ahead);
    const float bounce = std::fabs(breath - 3 * std::sin(2 * s.bt));
    widest_bounce = std::fmax(widest_bounce, bounce);
    laughing_frames += s.laugh;
  }
  // 15.5 s is 992 frames; the 993rd takes lte above it and ends the laugh.
  EXPECT_EQ(laughing_frames, 992);
  EXPECT_EQ(s.lte, 0);
  EXPECT_GT(widest_bounce, 9.5f);
  EXPECT_LE(widest_bounce, 10.001f);
  EXPECT_EQ(s.sleep_state, 2);  // the sleep is only interrupted
}

TEST_F(OwlBehaviour, LaughWithSoundOffIsSilent) {
  quiet_owl();
  enable_sfx = false;
  const unsigned spawned = AudioEngine.spawn_count[0];
  owl_react(OwlReaction::kLaugh);
  frame();
  EXPECT_TRUE(owl_state().laugh);
  EXPECT_EQ(AudioEngine.spawn_count[0], spawned);
}

TEST_F(OwlBehaviour, DueEventOrQuestionOfferCancelsALaughAndTakesPoseZero) {
  for (bool* flag : {&owl_state().something_due, &owl_state().question_offered}) {
    reset_owl_state();
    OwlState& s = quiet_owl();
    owl_react(OwlReaction::kLaugh);
    run_for(1);
    ASSERT_TRUE(s.laugh);
    owl_state().anim = 2;
    s.sleep_state = 2;
    *flag = true;
    frame();
    EXPECT_FALSE(s.laugh);
    EXPECT_EQ(s.lte, 0);
    EXPECT_EQ(owl_state().anim, 0);
    EXPECT_TRUE(look_ahead);
    EXPECT_EQ(s.sleep_state, 2);
    *flag = false;
  }
}

TEST_F(OwlBehaviour, QuestionSoundPlaysOncePerOfferAndNotWithSoundOff) {
  OwlState& s = quiet_owl();
  const unsigned spawned = AudioEngine.spawn_count[0];
  s.question_offered = true;
  run_for(5);
  EXPECT_EQ(AudioEngine.spawn_count[0], spawned + 1);
  ASSERT_NE(AudioEngine.last_file[0], nullptr);
  EXPECT_STREQ(AudioEngine.last_file[0], "question.wav");

  s.question_offered = false;  // another screen took the offer
  frame();
  EXPECT_FALSE(s.play_sfx);
  s.question_offered = true;
  frame();
  EXPECT_EQ(AudioEngine.spawn_count[0], spawned + 2);

  s.question_offered = false;
  frame();
  enable_sfx = false;
  s.question_offered = true;
  frame();
  EXPECT_TRUE(s.play_sfx);
  enable_sfx = true;  // switched on during the offer: nothing more for this one
  run_for(2);
  EXPECT_EQ(AudioEngine.spawn_count[0], spawned + 2);
}

TEST_F(OwlBehaviour, AnOfferNobodyTakesEndsAfterTwentySecondsAndTheTimerStartsAgain) {
  OwlState& s = quiet_owl();
  s.next_sq = 1;
  run_for(1);
  int offer_frames = 0;
  while (!s.question_offered) frame();
  while (s.question_offered && offer_frames < 30 * kFramesPerSecond) {
    ++offer_frames;
    EXPECT_EQ(owl_state().anim, 0);
    EXPECT_TRUE(look_ahead);
    frame();
  }
  // 1280 frames of 1/64 s reach 20 s; the frame after them passes it.
  EXPECT_EQ(offer_frames, 1280);
  EXPECT_EQ(s.sqte, 0);
  EXPECT_GE(s.next_sq, 900);
  frame();
  EXPECT_EQ(s.sqt, kFrame);
  EXPECT_FALSE(s.question_offered);
}

TEST_F(OwlBehaviour, BreathingStaysSmoothAndKeepsMovingAfterAWeekOfRunning) {
  OwlState& s = owl_state();
  const float frame_s = 1.0f / 60;
  float previous = advance_breath(s, frame_s);
  float previous_stretch = breath_stretch(s.bt, false);
  float steepest = 0, steepest_stretch = 0;
  const long frames = 7L * 24 * 3600 * 60;
  for (long f = 0; f < frames; ++f) {
    const float breath = advance_breath(s, frame_s);
    const float stretch = breath_stretch(s.bt, false);
    steepest = std::fmax(steepest, std::fabs(breath - previous));
    steepest_stretch = std::fmax(steepest_stretch, std::fabs(stretch - previous_stretch));
    previous = breath;
    previous_stretch = stretch;
  }
  // 3 sin(2 bt) changes by at most 6 units a second: 0.1 a frame (0.1007 with the rounding of
  // bt near 3217 s), with no jump anywhere; the drawn breath by one visible step and that.
  EXPECT_LE(steepest_stretch, 0.101f);
  EXPECT_LE(steepest, kBreathStep + 0.101f);
  EXPECT_GE(steepest, kBreathStep);
  const float bt = s.bt;
  advance_breath(s, frame_s);
  EXPECT_NEAR(s.bt - bt, 1.0f / 60, 1e-3f) << "bt " << bt;
}

// The drawn breath keeps to the grid, so each of its pictures recurs breath after breath.
TEST_F(OwlBehaviour, TheDrawnBreathWaitsForAVisibleStepOnTheGridAndFollowsALaughAtOnce) {
  OwlState& s = owl_state();
  const float frame_s = 1.0f / 15;
  s.bt = 0.3f;
  float previous = advance_breath(s, frame_s);
  EXPECT_EQ(previous, on_breath_grid(breath_stretch(s.bt, false))) << "the first frame draws the breath's step";
  int changes = 0;
  std::set<float> steps;
  const int frames = 60 * 15;  // a minute at the calm rate
  for (int f = 0; f < frames; ++f) {
    const float breath = advance_breath(s, frame_s);
    const float stretch = breath_stretch(s.bt, false);
    EXPECT_LT(std::fabs(breath - stretch), kBreathStep) << f;
    EXPECT_EQ(breath, kBreathStep * std::round(breath / kBreathStep)) << f << ": off the grid";
    if (breath != previous) {
      ++changes;
      EXPECT_GE(std::fabs(breath - previous), kBreathStep) << f;
      EXPECT_LE(std::fabs(breath - stretch), kBreathStep / 2) << f;
    }
    steps.insert(breath);
    previous = breath;
  }
  // 12 units of travel a period of pi seconds, in steps of half a unit or more: about 5 a second.
  EXPECT_GE(changes, 4 * 60);
  EXPECT_LE(changes, 7 * 60);
  // -3 to 3 in half units; a step of the peaks waits for the stretch to pass them.
  EXPECT_GE(steps.size(), 11u);
  EXPECT_LE(steps.size(), 13u);
  s.laugh = true;
  for (int f = 0; f < 30; ++f) {
    const float breath = advance_breath(s, frame_s);
    EXPECT_EQ(breath, breath_stretch(s.bt, true)) << f;
  }
  s.laugh = false;
  const float after_laugh = advance_breath(s, frame_s);
  EXPECT_EQ(after_laugh, on_breath_grid(breath_stretch(s.bt, false))) << "back on the grid at once";
}

TEST(SlowMotionClock, HoldsTheLatestGridInstantAndIsBtAtTheInstantsAndWithoutAGrid) {
  // Up to 133 s of bt: single precision's steps grow with it.
  slow_motion_grid_s = 1.0f / 15;
  for (int k = 0; k < 2000; ++k) {
    const float instant = static_cast<float>(k) / 15;  // bt landing on the grid, as frames sum it
    EXPECT_FLOAT_EQ(slow_motion_clock(instant, false), instant) << k;
    const float between = instant + 0.5f / 15;
    EXPECT_FLOAT_EQ(slow_motion_clock(between, false), slow_motion_clock(instant, false)) << k;
    EXPECT_EQ(slow_motion_clock(between, true), between) << k;  // a laugh's bounce is fast
  }
  slow_motion_grid_s = 0;
  EXPECT_EQ(slow_motion_clock(1.234f, false), 1.234f);
}

TEST_F(OwlBehaviour, OnTheCalmGridBreathingChangesOnceEveryFourFramesAtSixtyFramesASecond) {
  OwlState& s = owl_state();
  slow_motion_grid_s = 1.0f / 15;
  const float frame_s = 1.0f / 60;
  int changes = 0;
  s.bt += frame_s;
  float previous = breath_stretch(s.bt, false);
  for (int f = 0; f < 240; ++f) {
    s.bt += frame_s;
    const float breath = breath_stretch(s.bt, false);
    if (breath != previous) ++changes;
    previous = breath;
  }
  slow_motion_grid_s = 0;
  EXPECT_GE(changes, 59);
  EXPECT_LE(changes, 61);
}

TEST(PupilOffset, KeepsLengthsUpToFourAndSetsLongerOnesToFive) {
  const struct {
    vector3f offset;
    vector3f expected;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 0}},     {{3, 0, 0}, {3, 0, 0}},
      {{0, -4, 0}, {0, -4, 0}},   {{2.4f, 3.2f, 0}, {2.4f, 3.2f, 0}},  // exactly 4 long
      {{4.01f, 0, 0}, {5, 0, 0}}, {{-300, 400, 0}, {-3, 4, 0}},
      {{0, 1e6f, 0}, {0, 5, 0}},
  };
  for (const auto& c : cases) {
    const vector3f got = clamp_pupil(c.offset);
    EXPECT_NEAR(got.x, c.expected.x, 1e-5f) << c.offset.x << ", " << c.offset.y;
    EXPECT_NEAR(got.y, c.expected.y, 1e-5f) << c.offset.x << ", " << c.offset.y;
    const float length = got.length();
    EXPECT_TRUE(length <= 4 || std::fabs(length - 5) < 1e-5f) << "length " << length;
  }
}

TEST(PupilOffset, PointerOnTheLeftEyeCentreCentresItAndTurnsTheRightOneLeft) {
  const float breath = 2.5f;
  const PupilOffsets eyes = pupil_offsets({237.28f, 392.248f + breath, 0}, breath);
  EXPECT_EQ(eyes.left, vector3f(0, 0, 0));
  EXPECT_NEAR(eyes.right.length(), 5, 1e-5f);
  EXPECT_LT(eyes.right.x, -4.9f);
}

}  // namespace

// What a frame shows of the owl's own state.
struct OwlLook {
  int anim;
  bool close_eyes, look_ahead, question_offered;
  float breath;
  bool operator==(const OwlLook&) const = default;
};

TEST_F(OwlBehaviour, TheNextChangeIsNeverForeseenTooLateAndMostlyToTheFrame) {
  // A minute and a half of frames from the random starts, the pointer outside and inside; at
  // each frame the frames after it are run on a copy until its look changes.
  constexpr float kHorizon = 1;
  for (const vector3f& pointer : {kPointerOutside, kPointerInside}) {
    int foreseen = 0, to_the_frame = 0;
    for (int f = 0; f < 90 * kFramesPerSecond; ++f) {
      frame(pointer);
      OwlState& s = owl_state();
      if (s.anim == 2 && s.sleep_state == 2) continue;  // asleep, the z's fly every frame
      const float quiet_s = seconds_to_owl_change(s, look_ahead, pointer_inside_window(pointer), kFrame, kHorizon);
      if (s.question_offered) {
        EXPECT_EQ(quiet_s, 0) << "an offer's smoke moves every frame";
        continue;
      }
      const OwlState saved = s;
      const float saved_breath = breath;
      const bool saved_look = look_ahead;
      const OwlLook now{s.anim, s.close_eyes, look_ahead, s.question_offered, breath};
      int k = 1;
      for (; k * kFrame <= kHorizon + kFrame; ++k) {
        frame(pointer);
        if (!(OwlLook{s.anim, s.close_eyes, look_ahead, s.question_offered, breath} == now)) break;
      }
      s = saved;
      breath = saved_breath;
      look_ahead = saved_look;
      const float changed_s = k * kFrame;
      ASSERT_GE(changed_s + 1e-4f, quiet_s) << "frame " << f << ": the look changed before it was foreseen";
      if (quiet_s < kHorizon) {
        ++foreseen;
        if (changed_s <= quiet_s + kFrame + 1e-4f) ++to_the_frame;
      }
    }
    EXPECT_GT(foreseen, 60 * kFramesPerSecond) << "nearly every frame foresees a change within the second";
    EXPECT_GT(to_the_frame, foreseen * 9 / 10) << "and mostly to the frame";
  }
}

TEST_F(OwlBehaviour, AnOwlThatMovesEveryFrameOrMustTurnItsLookHasNoQuietTime) {
  OwlState& s = quiet_owl();
  run_for(1);
  EXPECT_GT(seconds_to_owl_change(s, false, false, kFrame, 1), 0);
  EXPECT_EQ(seconds_to_owl_change(s, true, false, kFrame, 1), 0) << "drawn looking ahead, the cycle says not";
  EXPECT_GT(seconds_to_owl_change(s, true, true, kFrame, 1), 0) << "the pointer in the window holds the look";
  s.laugh_asked = true;
  EXPECT_EQ(seconds_to_owl_change(s, false, false, kFrame, 1), 0);
  s.laugh_asked = false;
  s.laugh = true;
  EXPECT_EQ(seconds_to_owl_change(s, false, false, kFrame, 1), 0);
  s.laugh = false;
  s.question_offered = true;
  EXPECT_EQ(seconds_to_owl_change(s, false, false, kFrame, 1), 0);
}
