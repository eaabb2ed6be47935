/*
 * Sets up a running fight between two ragdolls and lets tests report contacts without waiting for
 * physics to produce them. The constructor wires bridge, event listener, hub, coordinator, bodies
 * and controls together and leaves the fight in its attack phase. Touch() rewrites the attacker
 * bone's pose record to fake a motion, then passes through TouchObject() to the coordinator's
 * contact handler. The effects are read back from three places: the bridge's recorded calls, the
 * collected events and the coordinator's hit counts.
 */
#include "FightFixture.h"

#include "content/HubTemplate.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "engine/platform/Events.h"
#include "fighters/ColliderCheck.h"
#include "fighters/Role.h"
#include "fighters/RoleAttackControl.h"
#include "fighters/RoleControl.h"
#include "fighters/RoleDefenseControl.h"
#include "game/GameController.h"

namespace fighttest {
namespace {

/// A body over a test figure, built the way the body template would: one relay per muscle, records.
Role* MakeRole(testsupport::SceneFigure& f, RoleControl* control, RoleTpye type) {
    Role* role = f.root->AddComponent<Role>();
    role->ragdoll = f.ragdoll;
    role->roleControl = control;
    role->currentRoleType = type;
    role->actionAnimator = f.animator;
    for (int i = 0; i < f.ragdoll->MuscleCount(); ++i) {
        engine::GameObject* bone = f.ragdoll->BoneObject(i);
        auto* relay = bone->AddComponent<ColliderCheck>();
        // Registration with the muscle index comes before currentBones is read, as that bone is
        // the key of the record below. Relay i thus belongs to muscle i.
        relay->RegCurrentRole(role, i);
        role->roleBones.push_back(relay);
        // Starting from the bone's present pose, the record shows no motion until Touch() replaces
        // it.
        role->lastBonesPosRotate[relay->currentBones] =
            PosAndRotate(bone->transform().Position(), bone->transform().Rotation());
    }
    return role;
}

}  // namespace

FightFixture::FightFixture() {
    engine::Device::SetDataFolder(dir.Path());
    engine::SetLogToStderr(false);
    auto b = std::make_unique<DesktopBridge>();
    // The pointer is taken before ownership moves to NativeCall; from then on the fixture only
    // looks at the recorded calls.
    bridge = b.get();
    NativeCall::Instance().SetBridge(std::move(b));
    // The listener holds this object and appends to events, so the runtime must not outlive that
    // list.
    engine::Events::SetListener([this](const nlohmann::json& e) { events.push_back(e); });

    rt = std::make_unique<engine::Runtime>();
    engine::Scene& scene = rt->GetScene();
    scene.Instantiate(content::HubTemplate());
    control = scene.CreateGameObject("RoleControl")->AddComponent<RoleControl>();
    // The fight's links to the game around it, as the play scene's root controller makes them.
    control->gameController = GameController::HubHost(control);
    // Turns the callback into an event, which is where Outcomes() finds it.
    control->onAttackResolved = [](const char* outcome) {
        engine::Events::Emit("attack_resolved", {{"outcome", outcome}});
    };

    defenseFigure = testsupport::MakeSceneFigure(*rt, {0, 0, 0}, 0.0f, 1);
    attackFigure = testsupport::MakeSceneFigure(*rt, {0, 0, 1.5f}, 180.0f, 2);
    // A constructor cannot use the fatal ASSERT forms, so a figure that was not built is only
    // recorded as a failure here.
    EXPECT_TRUE(defenseFigure.built && attackFigure.built);
    defense = MakeRole(defenseFigure, control, RoleTpye::RoleDefense);
    attack = MakeRole(attackFigure, control, RoleTpye::RoleAttack);

    defenseControl = defenseFigure.animator->gameObject().AddComponent<RoleDefenseControl>();
    defenseControl->RegRoleAnimator(defenseFigure.animator, control);
    attackControl =
        scene.CreateGameObject("AttackNode", &attackFigure.root->transform())->AddComponent<RoleAttackControl>();
    // A right punch: the right hand and forearm strike.
    attackControl->showClip.attackBones = {engine::HumanoidBone::RightHand, engine::HumanoidBone::RightLowerArm};

    control->roleDefenseShow = defense;
    control->roleAttackShow = attack;
    control->roleDefenseControl = defenseControl;
    control->roleAttackControl = attackControl;
    // Contacts count only in this phase, so tests can begin with a contact and need not play the
    // fight up to it.
    control->fightState = FightState::fightDoing;
}

// Shuts the runtime down while all other members still exist. Left to the normal order, events and
// the figures, declared after rt, would be gone first.
FightFixture::~FightFixture() { rt.reset(); }

ColliderCheck* FightFixture::Relay(Role* body, engine::HumanoidBone bone) const {
    for (ColliderCheck* relay : body->roleBones) {
        if (relay->currentBones == bone) return relay;
    }
    // An unknown bone fails the test but does not stop it; callers must be ready for null, as
    // Touch() is.
    ADD_FAILURE() << "no relay for bone " << static_cast<int>(bone);
    return nullptr;
}

void FightFixture::Touch(engine::HumanoidBone defenseBone, engine::HumanoidBone attackBone, Motion motion) {
    ColliderCheck* d = Relay(defense, defenseBone);
    ColliderCheck* a = Relay(attack, attackBone);
    if (!d || !a) return;
    const engine::Transform& at = a->transform();
    // The record says where the bone was: behind it (it came toward the defender, -z), ahead, or here.
    glm::vec3 was = at.Position();
    // The attacker stands at larger z. A record 0.05 further out makes the motion since then -0.05
    // along z, toward the defender; Away reverses the sign, and Still leaves the record on the
    // bone.
    if (motion == Motion::Toward) was += glm::vec3(0, 0, 0.05f);
    if (motion == Motion::Away) was -= glm::vec3(0, 0, 0.05f);
    attack->lastBonesPosRotate[attackBone] = PosAndRotate(was, at.Rotation());
    const glm::vec3 between = 0.5f * (d->transform().Position() + at.Position());
    // Two contact points, the middle between both bones and the attacker's bone itself, keep the
    // report from being dropped as empty.
    TouchObject(defenseBone, &a->gameObject(), {between, at.Position()});
}

void FightFixture::TouchObject(engine::HumanoidBone defenseBone, engine::GameObject* other,
                               std::vector<glm::vec3> points) {
    ColliderCheck* d = Relay(defense, defenseBone);
    if (!d) return;
    engine::Collision contact{.other = other, .self = &d->gameObject(), .points = std::move(points)};
    // Calls the handler directly, so no collider has to overlap and each call is exactly one
    // report.
    control->HandleRoleInCollider(d, contact);
}

std::vector<std::string> FightFixture::Vibrations() const {
    std::vector<std::string> out;
    for (auto& c : bridge->calls) {
        if (c.method == "PhoneVibration") out.push_back(c.args.at(0));
    }
    return out;
}

std::vector<std::string> FightFixture::Outcomes() const {
    std::vector<std::string> out;
    for (auto& e : events) {
        // The default "" covers events that lack the field, which are then passed over.
        if (e.value("event", "") == "attack_resolved") out.push_back(e.value("outcome", ""));
    }
    return out;
}

void FightFixture::RunSeconds(float seconds) {
    // Adding 0.5 rounds to the nearest frame. A product such as 0.15 * 60 can end just under 9 and
    // would otherwise be cut to 8.
    const int frames = static_cast<int>(seconds * 60.0f + 0.5f);
    for (int i = 0; i < frames; ++i) rt->Frame(kFrame);
}

int FightFixture::Counted() const {
    int n = 0;
    // The list is nested, defender bone to attacker object to count; the sum hides which pair was
    // counted.
    for (auto& [d, others] : control->takeHitList) {
        for (auto& [o, count] : others) n += count;
    }
    return n;
}

}  // namespace fighttest
