/*
 * Checks the Animator's state machine from parameter changes through transitions to the output
 * pose, and the validation that guards controller creation. Most tests set parameters or call
 * Play, step whole frames of kDt (1/32 s) and then read the current state, the next state and the
 * normalized time. Requests take effect in the following Update, so the number of steps between a
 * request and its check is part of each expectation. The later tests build small controllers of
 * their own to isolate conditions, definition errors and layer blending.
 */
#include <gtest/gtest.h>

#include "TestController.h"

namespace engine {
namespace {

using test::kDt;

class AnimatorFixture : public ::testing::Test {
protected:
    Skeleton skeleton = test::MakeHumanoid();
    std::shared_ptr<const AnimatorController> controller = test::FighterController();
    Animator animator{skeleton};

    void SetUp() override { animator.SetController(controller); }
    // Steps of 1/32 s are exact in binary floating point, so frame counts can be compared with
    // fade lengths without rounding drift.
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) animator.Update(kDt);
    }
    std::string Current() const { return std::string(animator.GetCurrentAnimatorStateInfo(0).name); }
    std::string Next() const { return std::string(animator.GetNextAnimatorStateInfo(0).name); }
    float Normalized() const { return animator.GetCurrentAnimatorStateInfo(0).normalizedTime; }
};

TEST_F(AnimatorFixture, EntersDefaultStateOnFirstUpdate) {
    // Before the first update no state has been entered, which is reported as index -1.
    EXPECT_EQ(animator.GetCurrentAnimatorStateInfo(0).stateIndex, -1);
    Step();
    const AnimatorStateInfo info = animator.GetCurrentAnimatorStateInfo(0);
    EXPECT_EQ(info.name, "Idle");
    EXPECT_TRUE(info.IsTag("Idle"));
    EXPECT_FALSE(info.IsTag("Walk"));
    EXPECT_FLOAT_EQ(info.length, 1.0f);
    EXPECT_TRUE(info.loop);
    // The update that enters the default state also advances it: one frame of a 1 s clip gives 0 +
    // 1/32.
    EXPECT_FLOAT_EQ(info.normalizedTime, kDt);
    EXPECT_FALSE(animator.IsInTransition(0));
}

TEST_F(AnimatorFixture, BoolStartsCrossFadeThatEndsAfterItsDuration) {
    Step();
    ASSERT_TRUE(animator.SetBool("Walk", true));
    Step();
    EXPECT_TRUE(animator.IsInTransition(0));
    EXPECT_EQ(Current(), "Idle");
    EXPECT_EQ(Next(), "Walk");
    // The update that starts the fade adds no time to it. Three more give 3/32 s, still short of
    // 0.125 s, and the fourth reaches 4/32 s and completes it.
    Step(3);  // 0.125 s fade at 1/32 s per frame: 4 frames including the start
    EXPECT_TRUE(animator.IsInTransition(0));
    Step();
    EXPECT_FALSE(animator.IsInTransition(0));
    EXPECT_EQ(Current(), "Walk");
    // Once the fade ends, the next state becomes the current one and the next slot is empty again,
    // shown by index -1.
    EXPECT_EQ(animator.GetNextAnimatorStateInfo(0).stateIndex, -1);
    animator.SetBool("Walk", false);
    Step();
    EXPECT_EQ(Next(), "Idle");
}

TEST_F(AnimatorFixture, TriggerIsConsumedByTheTransitionItFires) {
    Step();
    ASSERT_TRUE(animator.SetTrigger("Turn"));
    EXPECT_TRUE(animator.GetTrigger("Turn"));
    Step();
    EXPECT_EQ(Next(), "Turn");
    EXPECT_FALSE(animator.GetTrigger("Turn"));
    // A trigger no transition can take yet stays set: any-state transitions wait for the cross-fade to end.
    animator.SetTrigger("Turn");
    // This frame falls inside the fade to Turn, so the trigger set again above finds no transition
    // able to consume it.
    Step();
    EXPECT_TRUE(animator.GetTrigger("Turn"));
    Step(3);  // fade over: Turn plays; the any-state transition may not re-enter Turn, so the trigger waits
    EXPECT_EQ(Current(), "Turn");
    EXPECT_TRUE(animator.GetTrigger("Turn"));
    // "Attack" is only tested from Idle: it waits through Turn and fires once Idle plays.
    animator.SetTrigger("Attack");
    // Clearing Turn matters: the any-state transition would otherwise take the waiting trigger as
    // soon as another state was playing and compete with Attack.
    animator.ResetTrigger("Turn");
    // The limit of 40 frames (1.25 s) turns a trigger that is lost into a failed check instead of
    // an endless loop.
    for (int i = 0; i < 40 && Current() != "Attack"; ++i) Step();
    EXPECT_EQ(Current(), "Attack");
    EXPECT_FALSE(animator.GetTrigger("Attack"));
}

TEST_F(AnimatorFixture, ExitTimeStartsTransitionWhenCrossed) {
    Step();
    animator.SetTrigger("Attack");
    Step();
    ASSERT_EQ(Current(), "Attack");  // zero-length transition switches at once
    float before = Normalized();
    // Keeps the time from just before the step that starts the transition, so the two checks after
    // the loop bracket the crossing: below 0.9 before the step, at or above 0.9 after it. The
    // assertion inside stops the loop if the exit time is missed.
    while (!animator.IsInTransition(0)) {
        before = Normalized();
        Step();
        ASSERT_LT(before, 2.0f) << "exit time never fired";
    }
    EXPECT_LT(before, 0.9f);
    EXPECT_GE(Normalized(), 0.9f);
    EXPECT_EQ(Next(), "IdleBegin");
    EXPECT_FLOAT_EQ(animator.GetNextAnimatorStateInfo(0).speed, 0.5f);
}

TEST_F(AnimatorFixture, SpeedZeroFreezesTimeAndExitTimes) {
    Step();
    animator.SetTrigger("Attack");
    // Ten frames bring the time to 10/32 at most, about 0.31, so Attack is still well short of its
    // exit time of 0.9 when it is frozen.
    Step(10);
    const float frozen = Normalized();
    animator.SetSpeed(0.0f);
    // 100 frames are over 3 s, enough to pass the exit time many times over if time still
    // advanced.
    Step(100);
    EXPECT_FLOAT_EQ(Normalized(), frozen);
    EXPECT_EQ(Current(), "Attack");
    EXPECT_FALSE(animator.IsInTransition(0));
    animator.SetSpeed(2.0f);
    Step();
    // Resuming continues from the frozen time with no catch-up: one frame at speed 2 adds 2/32, or
    // 0.0625.
    EXPECT_FLOAT_EQ(Normalized(), frozen + 2.0f * kDt);
    EXPECT_FLOAT_EQ(animator.GetSpeed(), 2.0f);
}

TEST_F(AnimatorFixture, StateSpeedAndSpeedParameterScaleTime) {
    Step();
    // Walk must stay true, or the state would start its transition back to Idle while its time is
    // being measured.
    animator.SetBool("Walk", true);
    animator.SetFloat("Pace", 0.5f);
    animator.Play("Walk");
    Step();
    // The starting time is taken after the first step so that the difference covers exactly four
    // running frames: 4 x 1/32 x 0.5 = 0.0625 of the 1 s clip.
    const float start = Normalized();
    Step(4);
    EXPECT_FLOAT_EQ(Normalized() - start, 4 * kDt * 0.5f);
    // The parameter's value is reported apart from the state's own speed, which stays at 1; the
    // playback rate is their product.
    EXPECT_FLOAT_EQ(animator.GetCurrentAnimatorStateInfo(0).speedMultiplier, 0.5f);
    EXPECT_FLOAT_EQ(animator.GetCurrentAnimatorStateInfo(0).speed, 1.0f);
}

TEST_F(AnimatorFixture, IntConditionAndReturnAtExitTime) {
    Step();
    animator.SetInteger("Show", 3);
    Step();
    EXPECT_EQ(Next(), "Show");
    // Back at its default of -1, the parameter no longer asks for Show, so Idle can be reached and
    // kept once Show's exit time has passed. The loop allows 200 frames, 6.25 s.
    animator.SetInteger("Show", -1);
    for (int i = 0; i < 200 && Current() != "Idle"; ++i) Step();
    EXPECT_EQ(Current(), "Idle");
}

// A setter refuses an unknown name or a parameter of another type by returning false and changing
// nothing, and a getter answers zero for an unknown name.
TEST_F(AnimatorFixture, ParametersFailSoftOnUnknownNameOrType) {
    EXPECT_FALSE(animator.SetBool("Nope", true));
    EXPECT_FALSE(animator.SetBool("Show", true));  // an Int
    EXPECT_FALSE(animator.SetTrigger("Walk"));     // a Bool
    EXPECT_FALSE(animator.SetInteger("Walk", 1));
    EXPECT_FALSE(animator.SetFloat("Show", 1.0f));
    EXPECT_EQ(animator.GetInteger("Nope"), 0);
    // Also proves that the refused SetBool and SetFloat calls above left the stored value alone.
    EXPECT_EQ(animator.GetInteger("Show"), -1);  // default
    EXPECT_FLOAT_EQ(animator.GetFloat("Pace"), 1.0f);
    Animator idle(skeleton);
    EXPECT_FALSE(idle.SetBool("Walk", true));
    idle.Update(kDt);  // no controller: nothing happens, rest pose
    // Even without a controller the pose has one rotation per bone, so callers can index it by
    // bone.
    EXPECT_EQ(idle.GetPose().localRotations.size(), static_cast<size_t>(skeleton.BoneCount()));
}

TEST_F(AnimatorFixture, PlayAndCrossFade) {
    Step();
    EXPECT_TRUE(animator.Play("Show", 0, 0.5f));
    animator.SetBool("Walk", true);  // so Walk stays once the cross-fade below reaches it
    // A refused Play, whether for an unknown state or a layer out of range, must not disturb the
    // request already waiting: the step below still lands in Show at 0.5.
    EXPECT_FALSE(animator.Play("Nope"));
    EXPECT_FALSE(animator.Play("Show", 3));
    Step();
    EXPECT_EQ(Current(), "Show");
    // Show's clip lasts 2 s, so one frame adds 1/64 of its length and the time becomes about
    // 0.516.
    EXPECT_FLOAT_EQ(Normalized(), 0.5f + kDt / 2.0f);
    EXPECT_TRUE(animator.CrossFade("Walk", 0.25f));
    Step();
    EXPECT_EQ(Next(), "Walk");
    // The fade length is in seconds: after the starting step, eight more frames make 8/32 = 0.25
    // s, exactly enough to finish it.
    Step(8);
    EXPECT_EQ(Current(), "Walk");
}

TEST_F(AnimatorFixture, OutputPoseFollowsClipAndBlendsDuringFade) {
    const auto spine = static_cast<size_t>(skeleton.FindBone(HumanoidBone::Spine));
    animator.SetBool("Walk", true);
    animator.Play("Walk", 0, 0.5f);
    // One frame after starting at 0.5 the time is 0.53125, so the spine should stand at 40 x
    // 0.53125 = 21.25 degrees.
    Step();
    // WalkClip turns the spine 0..40 degrees over 1 s.
    EXPECT_NEAR(test::AngleDegrees(animator.GetPose().localRotations[spine]), 40.0f * (0.5f + kDt), 1e-2f);
    // Half-way through the 0.125 s fade to Idle (spine 0..10 degrees), the angles mix half and half.
    animator.SetBool("Walk", false);
    // The first of these steps starts the fade and the other two advance it to 2/32 s, half of
    // 0.125 s.
    Step(3);
    ASSERT_TRUE(animator.IsInTransition(0));
    // Walk keeps running while it fades out: one frame before the fade and three since give 0.625,
    // or 25 degrees.
    const float walk = 40.0f * (0.5f + 4 * kDt);
    // Idle has advanced in just the two frames after the one that started the fade, giving 0.625
    // degrees; the expected mix is (25 + 0.625) / 2 = 12.8125.
    const float idle = 10.0f * (2 * kDt);
    EXPECT_NEAR(test::AngleDegrees(animator.GetPose().localRotations[spine]), (walk + idle) / 2.0f, 1e-2f);
}

TEST(AnimatorConditions, EachModeOnItsParameterType) {
    using P = AnimatorParameterType;
    using M = ConditionMode;
    // One row per outcome of a condition. The Greater and Less rows at the threshold itself, such
    // as -1 against -1, fix both comparisons as strict.
    struct Case {
        P type;
        M mode;
        float threshold;
        float value;  // set as the parameter's value (bools and triggers: nonzero = true / set)
        bool fires;
    };
    const Case cases[] = {
        {P::Bool, M::If, 0, 1, true},
        {P::Bool, M::If, 0, 0, false},
        {P::Bool, M::IfNot, 0, 0, true},
        {P::Bool, M::IfNot, 0, 1, false},
        {P::Trigger, M::If, 0, 1, true},
        {P::Trigger, M::If, 0, 0, false},
        {P::Int, M::Equals, 3, 3, true},
        {P::Int, M::Equals, 3, 4, false},
        {P::Int, M::NotEqual, 3, 4, true},
        {P::Int, M::NotEqual, 3, 3, false},
        {P::Int, M::Greater, -1, 0, true},
        {P::Int, M::Greater, -1, -1, false},
        {P::Int, M::Less, 2, 1, true},
        {P::Int, M::Less, 2, 2, false},
        {P::Float, M::Greater, 0.5f, 0.6f, true},
        {P::Float, M::Less, 0.5f, 0.6f, false},
    };
    const Skeleton skeleton = test::MakeHumanoid();
    // A new controller and animator for each row keep a parameter or a consumed trigger from
    // leaking into the next one.
    for (const Case& c : cases) {
        AnimatorControllerDef def{.name = "c", .clips = {test::TurnClip("clip", 1.0f, true)}};
        def.parameters = {{.name = "p", .type = c.type}};
        // No default state is named, so the first one listed, A, is where the layer starts. The
        // zero duration makes B current within the same update, and the shared clip leaves the
        // state name as the one visible difference.
        def.layers = {
            {.name = "L",
             .states = {{.name = "A", .clip = "clip"}, {.name = "B", .clip = "clip"}},
             .transitions = {{.from = "A", .to = "B", .conditions = {{c.mode, "p", c.threshold}}, .duration = 0}}}};
        std::string error;
        auto controller = AnimatorController::Create(def, &error);
        ASSERT_TRUE(controller) << error;
        Animator animator(skeleton);
        animator.SetController(controller);
        switch (c.type) {
            case P::Bool:
                animator.SetBool("p", c.value != 0);
                break;
            case P::Trigger:
                // The unset case relies on a new trigger starting out unset, so nothing is called
                // for it.
                if (c.value != 0) animator.SetTrigger("p");
                break;
            case P::Int:
                animator.SetInteger("p", static_cast<int>(c.value));
                break;
            case P::Float:
                animator.SetFloat("p", c.value);
                break;
        }
        animator.Update(kDt);
        // A single Update both enters A and tests its transition, so the current state's name
        // alone tells whether the condition fired.
        EXPECT_EQ(animator.GetCurrentAnimatorStateInfo(0).name == "B", c.fires)
            << "type " << static_cast<int>(c.type) << " mode " << static_cast<int>(c.mode) << " value " << c.value;
    }
}

TEST(AnimatorControllerCreate, RejectsBadDefinitions) {
    using M = ConditionMode;
    // Each call returns a fresh valid definition. Every case then spoils one thing in its own
    // copy, so a rejection can be traced to that change.
    auto good = [] { return test::FighterDef(); };
    struct Case {
        const char* what;
        AnimatorControllerDef def;
    };
    std::vector<Case> cases;
    cases.push_back({"no layers", [&] {
                         auto d = good();
                         d.layers.clear();
                         return d;
                     }()});
    cases.push_back({"empty layer", [&] {
                         auto d = good();
                         d.layers[0].states.clear();
                         return d;
                     }()});
    cases.push_back({"duplicate state", [&] {
                         auto d = good();
                         // State names must be unique within a layer, since transitions and Play
                         // find states by name.
                         d.layers[0].states.push_back({.name = "Idle"});
                         return d;
                     }()});
    cases.push_back({"unknown clip", [&] {
                         auto d = good();
                         d.layers[0].states[0].clip = "Nope";
                         return d;
                     }()});
    cases.push_back({"duplicate clip", [&] {
                         auto d = good();
                         // The added clip differs from the existing Attack in content, but sharing
                         // the name is enough for rejection because states refer to clips by name.
                         d.clips.push_back(test::TurnClip("Attack", 1, false));
                         return d;
                     }()});
    cases.push_back({"unknown to", [&] {
                         auto d = good();
                         d.layers[0].transitions[0].to = "Nope";
                         return d;
                     }()});
    cases.push_back({"unknown parameter", [&] {
                         auto d = good();
                         d.layers[0].transitions[0].conditions = {{M::If, "Nope"}};
                         return d;
                     }()});
    cases.push_back({"IfNot on trigger", [&] {
                         auto d = good();
                         // Triggers accept If but not IfNot: a trigger can be waited for, but its
                         // absence is not a condition.
                         d.layers[0].transitions[0].conditions = {{M::IfNot, "Turn"}};
                         return d;
                     }()});
    cases.push_back({"Equals on bool", [&] {
                         auto d = good();
                         // Equals belongs to integer parameters; a bool is tested with If and
                         // IfNot instead.
                         d.layers[0].transitions[0].conditions = {{M::Equals, "Walk", 1}};
                         return d;
                     }()});
    cases.push_back({"unknown default", [&] {
                         auto d = good();
                         d.layers[0].defaultState = "Nope";
                         return d;
                     }()});
    cases.push_back({"speed parameter not float", [&] {
                         auto d = good();
                         // Show exists but is an integer, so this fails on the parameter's type
                         // and not on a missing name.
                         d.layers[0].states[1].speedParameter = "Show";
                         return d;
                     }()});
    for (Case& c : cases) {
        std::string error;
        EXPECT_EQ(AnimatorController::Create(std::move(c.def), &error), nullptr) << c.what;
        // Rejection must also explain itself, so callers can report why no controller came back.
        EXPECT_FALSE(error.empty()) << c.what;
    }
    // The control case: the unmodified definition is accepted, here without an error string, which
    // shows that argument is optional.
    EXPECT_NE(AnimatorController::Create(good()), nullptr);
}

TEST(AnimatorLayers, MaskedLayerOverridesOnlyItsBonesAndIKPassRunsPerEnabledLayer) {
    const Skeleton skeleton = test::MakeHumanoid();
    // Each clip holds one angle from start to end, so the expected pose does not depend on how far
    // time has advanced.
    AnimatorControllerDef def{.name = "layers",
                              .clips = {test::TurnClip("spine", 1, true, HumanoidBone::Spine, 20, 20),
                                        test::TurnClip("head", 1, true, HumanoidBone::Head, 50, 50)}};
    // Upper is masked to the head at half weight, so it mixes the head halfway from rest towards
    // 50 degrees and leaves the spine to Base. Off has zero weight and does not ask for the IK
    // pass.
    def.layers = {{.name = "Base", .states = {{.name = "S", .clip = "spine"}}, .ikPass = true},
                  {.name = "Upper",
                   .states = {{.name = "H", .clip = "head"}},
                   .weight = 0.5f,
                   .mask = {HumanoidBone::Head},
                   .ikPass = true},
                  {.name = "Off", .states = {{.name = "H2", .clip = "head"}}, .weight = 0.0f}};
    auto controller = AnimatorController::Create(def);
    ASSERT_TRUE(controller);
    Animator animator(skeleton);
    animator.SetController(controller);
    std::vector<int> ikLayers;
    float headInPass = -1.0f;
    // The callback captures locals by reference, so they must outlive each Update. It overwrites
    // headInPass on every call, leaving the value seen by the last layer that ran.
    animator.SetIKPass([&](Animator& a, int layer) {
        ikLayers.push_back(layer);
        headInPass =
            test::AngleDegrees(a.GetPose().localRotations[static_cast<size_t>(skeleton.FindBone(HumanoidBone::Head))]);
    });
    animator.Update(kDt);
    const auto& rot = animator.GetPose().localRotations;
    EXPECT_NEAR(test::AngleDegrees(rot[static_cast<size_t>(skeleton.FindBone(HumanoidBone::Spine))]), 20.0f, 1e-2f);
    // Base has no head track, so the head starts at rest: halfway from 0 to 50 degrees is 25.
    EXPECT_NEAR(test::AngleDegrees(rot[static_cast<size_t>(skeleton.FindBone(HumanoidBone::Head))]), 25.0f, 1e-2f);
    EXPECT_EQ(ikLayers, (std::vector<int>{0, 1}));
    EXPECT_NEAR(headInPass, 25.0f, 1e-2f);  // the pass sees the sampled pose
    // A weight changed at run time counts from the next update; at full weight the head reaches
    // the clip's 50 degrees.
    animator.SetLayerWeight(1, 1.0f);
    animator.Update(kDt);
    EXPECT_NEAR(test::AngleDegrees(
                    animator.GetPose().localRotations[static_cast<size_t>(skeleton.FindBone(HumanoidBone::Head))]),
                50.0f, 1e-2f);
}

}  // namespace
}  // namespace engine
