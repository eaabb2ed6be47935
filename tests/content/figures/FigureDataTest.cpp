/*
 * Checks the data that figures are made from, without building a body or starting a runtime. The
 * skeleton tests hold the bone names to a rule: a model bone is found by looking for its name
 * inside a placeholder bone's name, so no name may fit twice. The model tests then compare the
 * loaded models pair by pair and feed the parser small JSON texts, good and bad. Asset paths are
 * checked last.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "content/AssetPath.h"
#include "content/figures/FigureModelData.h"
#include "content/figures/FigureSkeleton.h"
#include "engine/ragdoll/HumanoidRagdoll.h"

using namespace content;
using engine::HumanoidBone;

namespace {

// Adds up the stacked segment lengths from ankle to neck, so two builds can be compared by one
// number. Girth is not part of it and is compared separately.
float StandingHeight(const FigureProportions& p) {
    const auto& b = p.body;
    return b.upperLeg + b.lowerLeg + b.ankleHeight + b.spine + b.chest + b.chestToNeck + b.neck;
}

}  // namespace

TEST(FigureSkeleton, HoldsEveryBoneTheGameUsesWithUniqueBracketedNames) {
    auto skeleton = engine::Skeleton::Create(MakeFigureSkeletonDef());
    ASSERT_TRUE(skeleton);
    for (int b = 0; b < engine::kHumanoidBoneCount; ++b) {
        const auto bone = static_cast<HumanoidBone>(b);
        const bool optional = bone == HumanoidBone::LeftEye || bone == HumanoidBone::RightEye ||
                              bone == HumanoidBone::Jaw || bone == HumanoidBone::UpperChest;
        // These four bones may be absent, so they are skipped before the index check that would
        // fail on them.
        if (optional) continue;
        const int index = skeleton->FindBone(bone);
        ASSERT_GE(index, 0) << engine::HumanoidBoneName(bone);
        EXPECT_EQ(skeleton->Bone(index).name, FigureBoneName(bone));
    }
    // No bone's name is part of another's: containment can only ever pick one bone.
    for (const auto& a : skeleton->Bones()) {
        for (const auto& b : skeleton->Bones()) {
            // Compares addresses, not names: two bones sharing one name are still a pair, and find
            // then returns 0 and fails the check.
            if (&a != &b) {
                EXPECT_EQ(b.name.find(a.name), std::string::npos) << a.name << " in " << b.name;
            }
        }
        // Counts the placeholder names that contain this bone's name. Zero would leave the bone
        // without a match, and two would make the match ambiguous.
        int holders = 0;
        for (const auto& b : skeleton->Bones())
            holders += PlaceholderBoneName(b.humanoid).find(a.name) != std::string::npos;
        EXPECT_EQ(holders, 1) << a.name;
    }
}

TEST(FigureSkeleton, FingersHangOffTheirHandOnTheHandsSide) {
    auto skeleton = *engine::Skeleton::Create(MakeFigureSkeletonDef());
    const struct {
        HumanoidBone finger, hand;
        float side;
    } rows[] = {{HumanoidBone::LeftIndexProximal, HumanoidBone::LeftHand, -1},
                {HumanoidBone::LeftLittleProximal, HumanoidBone::LeftHand, -1},
                {HumanoidBone::RightMiddleProximal, HumanoidBone::RightHand, 1},
                {HumanoidBone::RightLittleProximal, HumanoidBone::RightHand, 1}};
    for (const auto& r : rows) {
        const auto& bone = skeleton.Bone(skeleton.FindBone(r.finger));
        EXPECT_EQ(bone.parent, skeleton.FindBone(r.hand));
        // The rest position is relative to the parent hand, and side turns both hands into one
        // test: a left finger at x = -0.08 gives -0.08 * -1 = 0.08, which passes.
        EXPECT_GT(bone.restPosition.x * r.side, 0.05f);
    }
    const auto& distal = skeleton.Bone(skeleton.FindBone(HumanoidBone::RightLittleDistal));
    EXPECT_EQ(distal.parent, skeleton.FindBone(HumanoidBone::RightLittleIntermediate));
}

TEST(FigureSkeleton, MuscleBonesFollowTheRagdollOrder) {
    EXPECT_EQ(MuscleBone(engine::kHumanoidHips), HumanoidBone::Hips);
    EXPECT_EQ(MuscleBone(engine::kHumanoidSpine), HumanoidBone::Spine);
    EXPECT_EQ(MuscleBone(engine::kHumanoidChest), HumanoidBone::Chest);
    EXPECT_EQ(MuscleBone(engine::kHumanoidForearmL), HumanoidBone::LeftLowerArm);
    EXPECT_EQ(MuscleBone(engine::kHumanoidHandR), HumanoidBone::RightHand);
    // The muscle count is one past the last valid muscle index, and LastBone is the answer for no
    // bone.
    EXPECT_EQ(MuscleBone(engine::kHumanoidMuscleCount), HumanoidBone::LastBone);
}

TEST(FigureModels, AtLeastThreePerSideEachDistinctInBuildAndLook) {
    const FigureModelSet& set = FigureModels();
    ASSERT_GE(set.attackers.size(), 3u);
    ASSERT_GE(set.defenders.size(), 3u);
    std::set<std::string> names;
    // Both sides go into one list, so names, builds and looks must also differ between an attacker
    // and a defender.
    std::vector<const FigureModelDef*> all;
    for (const auto& m : set.attackers) {
        all.push_back(&m);
        EXPECT_GT(m.look.shirt.r, m.look.shirt.b) << m.name << ": attackers wear red tones";
        EXPECT_LT(m.look.shirt.r + m.look.shirt.g + m.look.shirt.b, 1.5f) << m.name << ": and dark ones";
    }
    for (const auto& m : set.defenders) {
        all.push_back(&m);
        // Equal is allowed here because white has as much red as blue. The sum of the channels
        // then separates the sides: below 1.5 for attackers, above it for defenders.
        EXPECT_GE(m.look.shirt.b, m.look.shirt.r) << m.name << ": defenders wear blue or white";
        EXPECT_GT(m.look.shirt.r + m.look.shirt.g + m.look.shirt.b, 1.5f) << m.name << ": light ones";
    }
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_TRUE(names.insert(all[i]->name).second) << all[i]->name;
        for (size_t j = i + 1; j < all.size(); ++j) {
            const FigureModelDef& a = *all[i];
            const FigureModelDef& b = *all[j];
            // Either measure is enough: heights of 1.50 and 1.51 are too close, but girths of 1.0
            // and 1.1 still make the pair distinct.
            const bool differentBuild =
                std::abs(StandingHeight(a.proportions) - StandingHeight(b.proportions)) > 0.02f ||
                std::abs(a.look.girth - b.look.girth) > 0.05f;
            // Looks are stricter than builds: the shirts must differ, and so must the hair style
            // or the hat.
            const bool differentLook = a.look.shirt != b.look.shirt &&
                                       (a.look.hairStyle != b.look.hairStyle || a.look.hatKind != b.look.hatKind);
            EXPECT_TRUE(differentBuild) << a.name << " / " << b.name;
            EXPECT_TRUE(differentLook) << a.name << " / " << b.name;
        }
    }
}

TEST(FigureModels, ParsingRejectsBadFilesWithAReason) {
    // Each reason is a fragment that the error must contain, so a text rejected for some other
    // cause still fails the test.
    const struct {
        const char* text;
        const char* reason;
    } rows[] = {
        {"not json", "not a JSON object"},
        {R"({"attackers": []})", "defenders"},
        {R"({"attackers": [{"look": {}}], "defenders": []})", "without a name"},
        {R"({"attackers": [{"name": "X", "look": {"skin": [1, 2]}}], "defenders": []})", "skin"},
        {R"({"attackers": [{"name": "X", "proportions": {"upperLeg": "long"}}], "defenders": []})", "upperLeg"},
    };
    for (const auto& r : rows) {
        std::string error;
        EXPECT_FALSE(ParseFigureModels(r.text, &error)) << r.text;
        EXPECT_NE(error.find(r.reason), std::string::npos) << error;
    }
    auto ok = ParseFigureModels(R"({"attackers": [{"name": "A", "proportions": {"upperLeg": 0.5}}], "defenders": []})");
    ASSERT_TRUE(ok);
    EXPECT_FLOAT_EQ(ok->attackers[0].proportions.body.upperLeg, 0.5f);
    // Only upperLeg is given in the text, so lowerLeg must keep the default of
    // HumanoidProportions.
    EXPECT_FLOAT_EQ(ok->attackers[0].proportions.body.lowerLeg, engine::HumanoidProportions{}.lowerLeg);
}

TEST(AssetPath, UsesTheSourceTreeNamedByTheEnvironment) {
    // Only the end of the path is compared, so the test does not depend on where the tree is.
    EXPECT_NE(AssetPath("figures/models.json").find("/assets/figures/models.json"), std::string::npos);
}
