/*
 * Builds whole bodies through the fixture and checks what SetRoleWithID leaves behind. A model
 * index is read from Prefs or drawn and stored, the chosen model replaces the placeholder, and the
 * ragdoll's muscles are tied to the model's bones by name. The tests follow that path: bone
 * matching, the handover of the stand body, the stored choice, the recorded bone poses and the
 * logged errors. Many steer the choice by writing the Prefs key before calling Build, since the
 * index is read during the build.
 */
#include <gtest/gtest.h>

#include "FigureFixture.h"
#include "content/figures/BodyTemplate.h"
#include "content/figures/CharacterModels.h"
#include "content/figures/FigureLayers.h"
#include "content/figures/FigureModelData.h"
#include "content/figures/FigureSkeleton.h"
#include "engine/anim/StandardHumanoid.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/ragdoll/HumanoidRagdoll.h"
#include "engine/scene/PhysicsScene.h"
#include "engine/scene/Rigidbody.h"
#include "engine/scene/ShapeRenderer.h"
#include "game/GameDefine.h"
#include "game/GlobalHandle.h"
#include "support/FreshContext.h"

using namespace engine;
using figtest::FigureFixture;

namespace {

class RoleBuild : public FigureFixture {};

// Lists a transform before its children, depth first. The containment test relies on this order,
// because it takes the first match.
void Collect(Transform& t, std::vector<Transform*>& out) {
    out.push_back(&t);
    for (Transform* c : t.Children()) Collect(*c, out);
}

// Ties a side to the Prefs key that holds its model index when there is no coordinator, and to the
// model list which that index points into.
struct Side {
    RoleTpye type;
    const char* key;
    const std::vector<content::FigureModelDef>* models;
};

std::vector<Side> Sides() {
    return {{RoleTpye::RoleAttack, "A-1", &content::FigureModels().attackers},
            {RoleTpye::RoleDefense, "D-1", &content::FigureModels().defenders}};
}

}  // namespace

TEST_F(RoleBuild, EveryMuscleFollowsItsIntendedBoneOnEveryModel) {
    float x = 0.0f;
    for (const Side& side : Sides()) {
        for (size_t i = 0; i < side.models->size(); ++i) {
            SCOPED_TRACE((*side.models)[i].name);
            // Must come before Build: with a valid index stored, the build takes this model
            // instead of drawing one.
            Prefs::SetInt(side.key, static_cast<int>(i));
            // Each body stands 3 units further along x than the last, so that they do not overlap.
            Role* role = Build(side.type, {x += 3.0f, 0, 0});
            ASSERT_TRUE(role->actionAnimator);
            AnimatorComponent& model = *role->actionAnimator.Get();
            EXPECT_EQ(model.gameObject().name, "Model." + (*side.models)[i].name);
            EXPECT_EQ(role->ragdoll->TargetRoot(), &model.transform());
            // ASSERT, because the loop below indexes roleBones by muscle number.
            ASSERT_EQ(role->roleBones.size(), static_cast<size_t>(kHumanoidMuscleCount));
            EXPECT_EQ(role->lastBonesPosRotate.size(), static_cast<size_t>(kHumanoidMuscleCount));
            for (int m = 0; m < role->ragdoll->MuscleCount(); ++m) {
                const HumanoidBone bone = content::MuscleBone(m);
                // Compares transform pointers, so the muscle must follow this model's own bone and
                // not one of the same name elsewhere.
                EXPECT_EQ(role->ragdoll->MuscleTarget(m), model.GetBoneTransform(bone)) << m;
                ColliderCheck* relay = role->roleBones[static_cast<size_t>(m)];
                // The relay has to sit on the physical bone of the same muscle, and its bone,
                // muscle number and role must agree with that place.
                EXPECT_EQ(&relay->gameObject(), role->ragdoll->BoneObject(m));
                EXPECT_EQ(relay->currentBones, bone);
                EXPECT_EQ(relay->roleMuscle, m);
                EXPECT_EQ(relay->currentRole, role);
            }
            // The retargeting kept the model's own measurements.
            for (int b = 0; b < model.skeleton->BoneCount(); ++b) {
                const glm::vec3 rest = model.skeleton->Bone(b).restPosition;
                EXPECT_LT(glm::distance(model.GetBoneTransformByIndex(b)->LocalPosition(), rest), 1e-5f)
                    << model.skeleton->Bone(b).name;
            }
            EXPECT_TRUE(role->ragdoll->IsBuilt());
        }
    }
    // The log covers all the builds above, so a single complaint about any model fails the test.
    EXPECT_EQ(Logged("Role:"), 0);
    EXPECT_EQ(Logged("ERROR:"), 0);
}

TEST_F(RoleBuild, ContainmentPicksTheIntendedBoneFirstAndOnlyIt) {
    // The rule alone, on bare models: the first model transform contained in each placeholder
    // target name is the intended bone, and no model transform is contained in two placeholder names.
    std::vector<std::string> placeholderNames;
    for (const auto& b : content::MakeFigureSkeletonDef().bones)
        placeholderNames.push_back(content::PlaceholderBoneName(b.humanoid));
    // The placeholder's root has a name as well, and a model transform contained in it would be a
    // false match.
    placeholderNames.push_back("Placeholder");
    for (auto* list : {&content::FigureModels().attackers, &content::FigureModels().defenders}) {
        for (const auto& def : *list) {
            GameObject* root = Scene().Instantiate(content::CharacterModelTemplate(def));
            auto* model = root->GetComponent<AnimatorComponent>();
            std::vector<Transform*> models;
            Collect(root->transform(), models);
            for (int m = 0; m < kHumanoidMuscleCount; ++m) {
                const std::string target = content::PlaceholderBoneName(content::MuscleBone(m));
                Transform* first = nullptr;
                for (Transform* t : models) {
                    // The search runs one way only: the model's name is looked for inside the
                    // placeholder's name, not the reverse.
                    if (target.find(t->gameObject().name) != std::string::npos) {
                        first = t;
                        break;
                    }
                }
                EXPECT_EQ(first, model->GetBoneTransform(content::MuscleBone(m))) << def.name << " " << target;
            }
            for (Transform* t : models) {
                int holders = 0;
                for (const auto& p : placeholderNames) holders += p.find(t->gameObject().name) != std::string::npos;
                // At most one rather than exactly one, because transforms that are not bones, such
                // as the model root, may match none.
                EXPECT_LE(holders, 1) << t->gameObject().name;
            }
            // The pointers in models are dead after this, so it has to be the last step for each
            // model.
            Scene().DestroyImmediate(root);
        }
    }
}

TEST_F(RoleBuild, ModelRootTakesThePlaceholdersStandBodyAndThePlaceholderGoes) {
    Role* role = Build(RoleTpye::RoleDefense);
    GameObject& model = role->actionAnimator->gameObject();
    EXPECT_EQ(model.layer, content::kFigureRootLayer);
    auto* body = model.GetComponent<Rigidbody>();
    auto* capsule = model.GetComponent<CapsuleCollider>();
    ASSERT_TRUE(body && capsule);
    EXPECT_TRUE(body->def.isKinematic);
    EXPECT_FALSE(body->def.useGravity);
    EXPECT_EQ(capsule->def.centre, glm::vec3(0, 1, 0));
    // The layer and radius are read back from the physics world too, since setting them on the
    // object alone would not show that the live body has them.
    EXPECT_EQ(PhysicsScene::Current()->World().GetLayer(body->Body()), content::kFigureRootLayer);
    EXPECT_FLOAT_EQ(PhysicsScene::Current()->World().GetCollider(body->Body()).radius, capsule->def.radius);
    EXPECT_EQ(role->ragdoll->BoneObject(0)->layer, content::kDefenderBoneLayer);
    EXPECT_FALSE(model.GetComponentsInChildren<ShapeRenderer>().empty());
    // The placeholder is still found right after the build and is gone after one frame, so its
    // removal is deferred. Code that runs straight after a build can still meet it.
    EXPECT_NE(role->transform().Find("Placeholder"), nullptr);
    RunFrames(1);
    EXPECT_EQ(role->transform().Find("Placeholder"), nullptr);
    EXPECT_EQ(Build(RoleTpye::RoleAttack, {3, 0, 0})->ragdoll->BoneObject(0)->layer, content::kAttackerBoneLayer);
}

TEST_F(RoleBuild, ModelChoiceIsDrawnOnceStoredPerSideAndReused) {
    // The fixture starts with a fresh data folder, so no choice is stored and the first build has
    // to draw one.
    EXPECT_FALSE(Prefs::HasKey("D-1"));
    Role* first = Build(RoleTpye::RoleDefense);
    ASSERT_TRUE(Prefs::HasKey("D-1"));
    EXPECT_FALSE(Prefs::HasKey("A-1")) << "the sides keep separate keys";
    const int stored = Prefs::GetInt("D-1");
    ASSERT_GE(stored, 0);
    // This bound and the one on the redrawn index count on three models per side, so they change
    // together with the lists.
    ASSERT_LT(stored, 3);
    const std::string name = first->actionAnimator->gameObject().name;
    // One repeat could match by luck. If a uniform draw from three were made every time, four
    // matches in a row would come up once in 81 runs.
    for (int again = 0; again < 4; ++again) {
        EXPECT_EQ(Build(RoleTpye::RoleDefense, {3.0f * (again + 1), 0, 0})->actionAnimator->gameObject().name, name);
    }
    EXPECT_EQ(Prefs::GetInt("D-1"), stored);

    // Independent keys: each side reads its own.
    const auto& set = content::FigureModels();
    Prefs::SetInt("A-1", 0);
    Prefs::SetInt("D-1", 2);
    EXPECT_EQ(Build(RoleTpye::RoleAttack, {0, 0, 20})->actionAnimator->gameObject().name,
              "Model." + set.attackers[0].name);
    EXPECT_EQ(Build(RoleTpye::RoleDefense, {3, 0, 20})->actionAnimator->gameObject().name,
              "Model." + set.defenders[2].name);
    // Only the attacker's key changes here, and the defender's key must still hold 2 afterwards.
    Prefs::SetInt("A-1", 2);
    EXPECT_EQ(Build(RoleTpye::RoleAttack, {6, 0, 20})->actionAnimator->gameObject().name,
              "Model." + set.attackers[2].name);
    EXPECT_EQ(Prefs::GetInt("D-1"), 2);

    // A stored index past the list is drawn again and stored.
    Prefs::SetInt("A-1", 7);
    Role* redrawn = Build(RoleTpye::RoleAttack, {9, 0, 20});
    const int now = Prefs::GetInt("A-1");
    ASSERT_GE(now, 0);
    ASSERT_LT(now, 3);
    EXPECT_EQ(redrawn->actionAnimator->gameObject().name, "Model." + set.attackers[static_cast<size_t>(now)].name);
    // Exactly one line: the builds with a valid or absent index before this must not have logged
    // it.
    EXPECT_EQ(Logged("out of range"), 1);
}

// The key is the side's letter followed by the level: level 4 gives D4 and A4. Without a
// coordinator the level counts as -1, which gives the D-1 and A-1 used in the other tests.
TEST_F(RoleBuild, ModelChoiceKeyFollowsTheLevelIndexOfItsCoordinator) {
    figtest::FakeControl control;
    control.level = 4;
    Prefs::SetInt("D4", 1);
    EXPECT_EQ(Build(RoleTpye::RoleDefense, {}, 0.0f, &control)->actionAnimator->gameObject().name,
              "Model." + content::FigureModels().defenders[1].name);
    // Nothing is stored under A4 yet, so this build draws an index and saves it there, leaving
    // both -1 keys unset.
    Build(RoleTpye::RoleAttack, {3, 0, 0}, 0.0f, &control);
    EXPECT_TRUE(Prefs::HasKey("A4"));
    EXPECT_FALSE(Prefs::HasKey("A-1"));
    EXPECT_FALSE(Prefs::HasKey("D-1"));
    EXPECT_EQ(Role::ModelKey(RoleTpye::RoleAttack, 12), "A12");
    EXPECT_EQ(Role::ModelKey(RoleTpye::RoleDefense, -1), "D-1");
}

TEST_F(RoleBuild, PoseRecordsStartAtTheBuildPoseAndRefreshInPlace) {
    Role* role = Build(RoleTpye::RoleDefense);
    for (ColliderCheck* relay : role->roleBones) {
        const PosAndRotate r = role->GetBonesPosAndRotateLast(relay->currentBones);
        EXPECT_LT(glm::distance(r.Pos, relay->transform().Position()), 1e-5f);
    }
    ColliderCheck* hand = role->roleBones[kHumanoidHandL];
    // Moves only the transform. The record keeps the build position until RecordBonesPosRotate is
    // called.
    hand->transform().SetPosition(hand->transform().Position() + glm::vec3(0, 0.5f, 0));
    // Taken after the move but before the refresh, so it holds the old position, 0.5 below the
    // hand. That is why the later check expects more than 0.4.
    PosAndRotate before = role->GetBonesPosAndRotateLast(HumanoidBone::LeftHand);
    role->RecordBonesPosRotate();
    EXPECT_LT(glm::distance(role->GetBonesPosAndRotateLast(HumanoidBone::LeftHand).Pos, hand->transform().Position()),
              1e-5f);
    EXPECT_GT(glm::distance(before.Pos, hand->transform().Position()), 0.4f) << "the earlier copy is a copy";
    // A finger bone is not driven by a muscle and has no record, so the lookup returns a zero
    // position.
    const PosAndRotate none = role->GetBonesPosAndRotateLast(HumanoidBone::RightLittleDistal);
    EXPECT_EQ(none.Pos, glm::vec3(0.0f));
    PosAndRotate r({1, 2, 3}, glm::quat(1, 0, 0, 0));
    // Both parts must be replaced: the position goes from (1, 2, 3) to (4, 5, 6) and the rotation
    // from identity to a half turn about x.
    r.UpdateValue({4, 5, 6}, glm::quat(0, 1, 0, 0));
    EXPECT_EQ(r.Pos, glm::vec3(4, 5, 6));
    EXPECT_EQ(r.Rotate, glm::quat(0, 1, 0, 0));
}

TEST(ColliderCheckNames, PhysicalBoneNamesMapExactlyAndUnknownOnesFallBackToTheNeck) {
    testsupport::FreshContext fresh;
    std::vector<std::string> logs;
    SetLogToStderr(false);
    AddLogSink([&](std::string_view l) { logs.emplace_back(l); });
    const struct {
        const char* name;
        HumanoidBone bone;
    } rows[] = {{"DEF.hips", HumanoidBone::Hips},
                {"DEF.leg.L", HumanoidBone::LeftUpperLeg},
                {"DEF.leg.R", HumanoidBone::RightUpperLeg},
                {"DEF.shin.L", HumanoidBone::LeftLowerLeg},
                {"DEF.shin.R", HumanoidBone::RightLowerLeg},
                {"DEF.foot.L", HumanoidBone::LeftFoot},
                {"DEF.foot.R", HumanoidBone::RightFoot},
                {"DEF.spine.02", HumanoidBone::Spine},
                {"DEF.spine.01", HumanoidBone::Chest},
                {"DEF.head", HumanoidBone::Head},
                {"DEF.arm.L", HumanoidBone::LeftUpperArm},
                {"DEF.arm.R", HumanoidBone::RightUpperArm},
                {"DEF.forarm.L", HumanoidBone::LeftLowerArm},
                {"DEF.forarm.R", HumanoidBone::RightLowerArm},
                {"DEF.hand.L", HumanoidBone::LeftHand},
                {"DEF.hand.R", HumanoidBone::RightHand}};
    // Spine and chest run against their numbers: spine.02 is the Spine and spine.01 the Chest. The
    // spelling "forarm" is part of the name and has to match as it stands.
    for (const auto& r : rows) EXPECT_EQ(ColliderCheck::GetBodyBones(r.name), r.bone) << r.name;
    EXPECT_TRUE(logs.empty());
    // The first two differ from a known name only in case, so matching is case-sensitive. DEF.neck
    // also returns Neck, but through the fallback, as the logged error shows.
    for (const char* unknown : {"DEF.Hips", "def.hips", "DEF.neck", ""}) {
        EXPECT_EQ(ColliderCheck::GetBodyBones(unknown), HumanoidBone::Neck);
        ASSERT_FALSE(logs.empty());
        EXPECT_EQ(logs.back(), std::string("ERROR:____________________") + unknown);
    }
}

TEST_F(RoleBuild, TemplateErrorsAreLogged) {
    // A rig whose bone names no placeholder name contains: every muscle is left unmatched.
    auto foreign = std::make_shared<const Skeleton>(*Skeleton::Create(MakeStandardHumanoid({}, "mixamo:")));
    // The template holds its own shared pointer to the skeleton, so the skeleton lives as long as
    // the template does.
    Template stray{[foreign](engine::Scene& scene, Transform* parent) {
        GameObject* root = scene.CreateGameObject("Stray", parent);
        root->AddComponent<AnimatorComponent>([&](AnimatorComponent& a) { a.skeleton = foreign; });
        return root;
    }};
    GameObject* root = Scene().Instantiate(content::DefenseBodyTemplate());
    Role* role = root->GetComponent<Role>();
    // Replaced before SetRoleWithID, which picks from this list. With a single entry, the stray
    // model is the only one that can be chosen.
    role->roleDefenseObj = {stray};
    role->SetRoleWithID(nullptr, 0, RoleTpye::RoleDefense);
    EXPECT_TRUE(role->roleBones.empty());
    // One line per muscle, so matching goes on after the first failure and reports them all.
    EXPECT_EQ(Logged("matches no model bone"), kHumanoidMuscleCount);

    GameObject* empty = Scene().Instantiate(content::AttackBodyTemplate());
    Role* bare = empty->GetComponent<Role>();
    // An empty list leaves nothing to choose, so the role must stop without an animator and log
    // why.
    bare->roleAttackObj.clear();
    bare->SetRoleWithID(nullptr, 0, RoleTpye::RoleAttack);
    EXPECT_FALSE(bare->actionAnimator);
    // Logged counts from the start of the test, so these lines may appear only once across both
    // builds.
    EXPECT_EQ(Logged("has no character models"), 1);
    EXPECT_EQ(Logged("cannot be built"), 1);
}
