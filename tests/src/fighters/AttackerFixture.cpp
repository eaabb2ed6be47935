/*
 * Puts one attacker on a real runtime and writes down what its animator does. SetUp makes the
 * runtime and skeleton; Build, which needs both, then creates the hub, the coordinator, the model
 * with a small test controller and the action controller, and links them through RegRoleAnimator.
 * As frames run, Recorder appends state entries and exits to a shared event list, which Count and
 * Last search. TearDown drops the runtime but keeps that list, so a test that sets up twice has to
 * clear it.
 */
#include "AttackerFixture.h"

#include <cmath>

#include "engine/anim/StandardHumanoid.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "game/GlobalHandle.h"
#include "util/Tools.h"

namespace attackertest {

namespace {

using engine::AnimatorConditionDef;
using engine::AnimatorParameterType;
using engine::AnimatorTransitionDef;
using engine::ConditionMode;

std::shared_ptr<const engine::Clip> MakeClip(const std::string& name, float length, bool loop) {
    auto clip = std::make_shared<engine::Clip>();
    clip->name = name;
    clip->length = length;
    clip->loop = loop;
    return clip;
}

// MakeAttackerController declares a parameter for each name here and HoldIdle resets each one, so
// a trigger added to the list is covered in both places.
const char* const kTriggers[] = {"TrunLeft90",      "TrunRight90", "Trun180",    "AttackIdle",    "AttackIdleDun",
                                 "AttackIdleLower", "Attack",      "AttackWalk", "AttackWalkBack"};

/// Records every state entry and exit with the root pose (added after the relay, so it sees its effects).
class Recorder : public engine::StateBehaviour {
public:
    // Keeps bare pointers: the event list, the root and the step number must outlive the animator
    // that holds this behaviour.
    Recorder(std::vector<StateEvent>* out, engine::Transform* root, const int* stateID)
        : out_(out), root_(root), stateID_(stateID) {}
    void OnStateEnter(engine::Animator&, const engine::AnimatorStateInfo& s, int) override {
        Add(StateEvent::Enter, s);
    }
    void OnStateExit(engine::Animator&, const engine::AnimatorStateInfo& s, int) override { Add(StateEvent::Exit, s); }

private:
    void Add(StateEvent::Kind kind, const engine::AnimatorStateInfo& s) {
        out_->push_back(
            {kind, std::string(s.tag), engine::Time::GameTime(), root_->Position(), root_->Rotation(), *stateID_});
    }
    std::vector<StateEvent>* out_;
    engine::Transform* root_;
    const int* stateID_;
};

/// Exit time that starts a fade `kFade` before the end of a clip of `length` seconds.
float ExitBeforeEnd(float length) { return 1.0f - kFade / length; }

}  // namespace

std::shared_ptr<const engine::AnimatorController> MakeAttackerController() {
    struct StateClip {
        const char* name;
        float length;
        bool loop;
    };
    // State, clip and tag share one name. The exit times below repeat these lengths as plain
    // numbers, so a changed length must be changed there too.
    std::vector<StateClip> clips = {{"Idle", 1.0f, true},           {"Walk", 1.0f, true},
                                    {"TrunLeft", 0.8f, false},      {"TrunRight", 0.8f, false},
                                    {"TrunBack", 1.0f, false},      {"AttackWalk", 1.0f, true},
                                    {"AttackWalkBack", 1.0f, true}, {"AttackIdle", 0.5f, false},
                                    {"AttackIdleDun", 0.5f, false}, {"AttackIdleLower", 0.5f, false},
                                    {"Attack", 1.0f, false},        {"IdleBegin", 0.5f, false}};
    static const char* const kShows[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    for (const char* show : kShows) clips.push_back({show, 0.6f, false});

    engine::AnimatorControllerDef def{.name = "attacker-test"};
    engine::AnimatorLayerDef layer{.name = "Base", .defaultState = "Idle"};
    for (const StateClip& c : clips) {
        def.clips.push_back(MakeClip(c.name, c.length, c.loop));
        layer.states.push_back({.name = c.name, .tag = c.name, .clip = c.name});
    }
    // The default -1 equals none of the values 0 to 9 tested below, so no show move starts until
    // something sets the parameter.
    def.parameters.push_back({.name = "Show", .type = AnimatorParameterType::Int, .defaultInt = -1});
    def.parameters.push_back({.name = "Walk", .type = AnimatorParameterType::Bool});
    for (const char* trigger : kTriggers)
        def.parameters.push_back({.name = trigger, .type = AnimatorParameterType::Trigger});

    auto& t = layer.transitions;
    auto onTrigger = [](const char* name) { return std::vector<AnimatorConditionDef>{{ConditionMode::If, name}}; };
    auto walk = [](bool on) {
        return std::vector<AnimatorConditionDef>{{on ? ConditionMode::If : ConditionMode::IfNot, "Walk"}};
    };
    // Ready stances and the approach walks start from anywhere.
    for (const char* to : {"AttackIdle", "AttackIdleDun", "AttackIdleLower", "AttackWalk", "AttackWalkBack"})
        t.push_back({.from = std::string(engine::kAnyState), .to = to, .conditions = onTrigger(to), .duration = kFade});
    // Idling: turns, walking, show moves.
    t.push_back({.from = "Idle", .to = "TrunLeft", .conditions = onTrigger("TrunLeft90"), .duration = kFade});
    t.push_back({.from = "Idle", .to = "TrunRight", .conditions = onTrigger("TrunRight90"), .duration = kFade});
    t.push_back({.from = "Idle", .to = "Walk", .conditions = walk(true), .duration = kFade});
    for (int i = 0; i < 10; ++i) {
        // Unlike a trigger, an integer is not used up by the transition. Left at 3, it would start
        // state "3" again once Idle is back, so whoever sets it must also change it afterwards.
        t.push_back({.from = "Idle",
                     .to = kShows[i],
                     .conditions = {{ConditionMode::Equals, "Show", static_cast<float>(i)}},
                     .duration = kFade});
        // The exit time is a fraction of the clip: 1 - 0.1 / 0.6 is about 0.833, so the fade
        // starts 0.5 s in and ends with the 0.6 s clip.
        t.push_back(
            {.from = kShows[i], .to = "Idle", .hasExitTime = true, .exitTime = ExitBeforeEnd(0.6f), .duration = kFade});
    }
    // Walking: turns at the end of a stride, back to idling when "Walk" drops.
    const float strideEnd = ExitBeforeEnd(1.0f);
    // strideEnd is 1 - 0.1 / 1.0 = 0.9, so a trigger set at 0.3 of a stride waits until 0.9 and
    // the stride ends during the fade.
    for (auto [to, trigger] :
         {std::pair{"TrunLeft", "TrunLeft90"}, {"TrunRight", "TrunRight90"}, {"TrunBack", "Trun180"}})
        t.push_back({.from = "Walk",
                     .to = to,
                     .conditions = onTrigger(trigger),
                     .hasExitTime = true,
                     .exitTime = strideEnd,
                     .duration = kFade});
    t.push_back({.from = "Walk",
                 .to = "Idle",
                 .conditions = walk(false),
                 .hasExitTime = true,
                 .exitTime = strideEnd,
                 .duration = kFade});
    // After a turn: walk on while "Walk" holds, else idle.
    for (auto [turn, length] : {std::pair{"TrunLeft", 0.8f}, {"TrunRight", 0.8f}, {"TrunBack", 1.0f}}) {
        // The two ways out of a turn test Walk for opposite values at the same exit time, so
        // exactly one applies. For the 0.8 s turns that is 0.875, or 0.7 s in.
        t.push_back({.from = turn,
                     .to = "Walk",
                     .conditions = walk(true),
                     .hasExitTime = true,
                     .exitTime = ExitBeforeEnd(length),
                     .duration = kFade});
        t.push_back({.from = turn,
                     .to = "Idle",
                     .conditions = walk(false),
                     .hasExitTime = true,
                     .exitTime = ExitBeforeEnd(length),
                     .duration = kFade});
    }
    // The attack: stance, attack, its follow-up, idling.
    for (const char* stance : {"AttackIdle", "AttackIdleDun", "AttackIdleLower"})
        t.push_back({.from = stance,
                     .to = "Attack",
                     .conditions = onTrigger("Attack"),
                     .hasExitTime = true,
                     .exitTime = ExitBeforeEnd(0.5f),
                     .duration = kFade});
    // A fixed fraction does not depend on the clip's length: with the 1.5 s attack clip, 0.95 is
    // reached after 1.425 s of clip time.
    t.push_back({.from = "Attack", .to = "IdleBegin", .hasExitTime = true, .exitTime = 0.95f, .duration = kFade});
    t.push_back(
        {.from = "IdleBegin", .to = "Idle", .hasExitTime = true, .exitTime = ExitBeforeEnd(0.5f), .duration = kFade});
    // t refers into this layer, so no transition may be added after the move.
    def.layers.push_back(std::move(layer));

    std::string error;
    auto controller = engine::AnimatorController::Create(std::move(def), &error);
    // EXPECT, because gtest's ASSERT macros need a function returning void. On failure the null
    // controller still goes back to the caller.
    EXPECT_TRUE(controller) << error;
    return controller;
}

void AttackerFixture::SetUp() {
    engine::SetLogToStderr(false);
    // With a fixed seed the random idle decisions repeat from run to run.
    Tools::SetRandomSeed(7);
    rt = std::make_unique<engine::Runtime>();
    skeleton = std::make_shared<const engine::Skeleton>(*engine::Skeleton::Create(engine::MakeStandardHumanoid()));
}

void AttackerFixture::TearDown() {
    // The pointers model, control and coordinator lead into this runtime's scene and must not be
    // used again before another SetUp and Build.
    rt.reset();
    Tools::ClearRandomSeed();  // the seed lives in src/util, outside the context
}

void AttackerFixture::Build(const AttackerSetup& setup) {
    engine::Scene& scene = rt->GetScene();
    scene.CreateGameObject("Hub")->AddComponent<GlobalHandle>();
    coordinator = scene.CreateGameObject("RoleControl")->AddComponent<RoleControl>();

    engine::GameObject* attack = scene.CreateGameObject("Attack", &coordinator->transform());
    attack->transform().SetPositionAndRotation({0, 0, 1.5f}, engine::Euler(0, 180, 0));
    engine::GameObject* modelObj = scene.CreateGameObject("Model", &attack->transform());
    model = modelObj->AddComponent<engine::AnimatorComponent>(
        [this](engine::AnimatorComponent& a) { a.skeleton = skeleton; });
    model->GetAnimator().SetController(MakeAttackerController());

    auto attackClip = std::make_shared<engine::Clip>();
    attackClip->name = "PunchMid";
    attackClip->length = kAttackLength;
    auto otherClip = std::make_shared<engine::Clip>();
    otherClip->name = "PunchMidOther";
    otherClip->length = 0.7f;

    engine::GameObject* node = scene.CreateGameObject("AttackNode", &attack->transform());
    control = node->AddComponent<RoleAttackControl>([&](RoleAttackControl& c) {
        c.moveLengthIndex = setup.moveLengthIndex;
        // The default setup picks index 1. Entry 0 has another clip, stance and move length (3.0
        // against 0.5), so a wrong index leads to a clearly different approach.
        c.animationHandMidClip = {{.clip = otherClip, .actionReady = ActionReady::ReadyStand, .moveFrontLength = 3.0f},
                                  {.clip = attackClip,
                                   .actionReady = setup.actionReady,
                                   .attackBones = {engine::HumanoidBone::RightHand},
                                   .moveFrontLength = setup.moveFrontLength}};
        c.tipClip = {.clip = otherClip, .actionReady = ActionReady::ReadyLower, .moveFrontLength = 0.25f};
    });
    control->RegRoleAnimator(model, coordinator, setup.clipType, setup.clipID);
    // Has to follow RegRoleAnimator: added earlier, the recorder would note the step and root pose
    // before the relay had changed them.
    model->GetAnimator().AddBehaviour(std::make_unique<Recorder>(&events, &model->transform(), &control->roleStateID));
}

void AttackerFixture::Frames(int n) {
    for (int i = 0; i < n; ++i) rt->Frame(kFrame);
}

int AttackerFixture::Count(StateEvent::Kind kind, const std::string& tag) const {
    int n = 0;
    for (const StateEvent& e : events) n += e.kind == kind && e.tag == tag ? 1 : 0;
    return n;
}

// Searches from the newest event back. The pointer leads into the event vector, so copy what is
// needed before the next frame can append or a test clears the list.
const StateEvent* AttackerFixture::Last(StateEvent::Kind kind, const std::string& tag) const {
    for (auto it = events.rbegin(); it != events.rend(); ++it)
        if (it->kind == kind && it->tag == tag) return &*it;
    return nullptr;
}

// During a fade the state being left is still the current one, so a new tag shows here later than
// its Enter event.
std::string AttackerFixture::CurrentTag() const {
    return std::string(model->GetAnimator().GetCurrentAnimatorStateInfo(0).tag);
}

// Changes parameters alone and forces no state, so a move already playing runs to its end.
// Triggers left pending could still fire later, hence the reset.
void AttackerFixture::HoldIdle() {
    Anim().SetInteger("Show", -1);
    Anim().SetBool("Walk", false);
    for (const char* trigger : kTriggers) Anim().ResetTrigger(trigger);
}

void ExpectFacing(const glm::vec3& actual, const glm::vec3& expected) {
    // The dot product of unit vectors is the cosine of their angle, so it must exceed cos 0.5
    // degrees, about 0.99996. A zero vector normalises to NaN and fails the check.
    EXPECT_GT(glm::dot(glm::normalize(actual), glm::normalize(expected)), std::cos(glm::radians(0.5f)))
        << "facing (" << actual.x << ", " << actual.y << ", " << actual.z << ")";
}

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace attackertest

namespace attackertest {

void ExpectSameRotation(const glm::quat& actual, const glm::quat& expected) {
    // Undoing the expected rotation leaves the difference, whose angle is zero when both agree.
    // Unlike ExpectFacing, this also notices a roll about the forward axis.
    EXPECT_LT(glm::degrees(glm::angle(glm::inverse(expected) * actual)), 0.01f);
}

}  // namespace attackertest
