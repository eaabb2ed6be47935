// The attack catalogue: sizes, names, data sanity, and a kinematic check of every attack from its attack
// position against a standing defender.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>

#include "content/AssetPath.h"
#include "content/animators/PoseKeys.h"
#include "content/attacks/AttackCatalogue.h"
#include "content/attacks/AttackReach.h"
#include "engine/anim/SamplingJob.h"

namespace {

using content::AttackCatalogue;
using engine::HumanoidBone;

// Loads on first use and keeps the catalogue in a static for the rest of the run, so the tests
// share one instance and pointers into its tables, such as Entry::attack, stay valid.
const AttackCatalogue& Catalogue() {
    static std::shared_ptr<const AttackCatalogue> cat = [] {
        auto loaded = AttackCatalogue::Load();
        EXPECT_TRUE(loaded.Ok()) << loaded.Error();
        return loaded.Ok() ? loaded.Value() : nullptr;
    }();
    return *cat;
}

// Every attack with its table, for tests that walk the whole catalogue (the introductory one last).
struct Entry {
    // The table number, or -1 for the introductory attack, which belongs to no table and so must
    // not be passed to Table().
    int type;
    int index;
    const ActionClip* attack;
};
std::vector<Entry> AllAttacks() {
    std::vector<Entry> all;
    for (int type = 0; type < AttackCatalogue::kTypeCount; ++type)
        for (size_t i = 0; i < Catalogue().Table(type).size(); ++i)
            all.push_back({type, int(i), &Catalogue().Table(type)[i]});
    all.push_back({-1, 0, &Catalogue().TipClip()});
    return all;
}

std::string Label(const Entry& e) {
    std::ostringstream s;
    // The clip may be null here: the completeness test builds this label before it asserts that
    // the clip exists.
    s << "type " << e.type << " #" << e.index << " " << (e.attack->clip ? e.attack->clip->name : "(no clip)");
    return s.str();
}

TEST(AttackCatalogue, TablesHoldAtLeastTheLevelCounts) {
    // Minimum sizes by table number. Table 5 may be empty, so code that walks the tables can't
    // count on a first entry.
    const int minimum[AttackCatalogue::kTypeCount] = {2, 2, 6, 30, 9, 0, 6, 13, 16, 16, 10};
    for (int type = 0; type < AttackCatalogue::kTypeCount; ++type)
        EXPECT_GE(Catalogue().Table(type).size(), size_t(minimum[type])) << AttackCatalogue::kTableNames[size_t(type)];
    // 110 is the sum of the minimums above. The introductory attack isn't in it, since Count
    // leaves that one out.
    EXPECT_GE(Catalogue().Count(), 110);
}

TEST(AttackCatalogue, EntriesListTheIntroThenEveryTableWithCodesThatStageThem) {
    const auto all = Catalogue().Entries();
    ASSERT_EQ(all.size(), size_t(Catalogue().Count() + 1));
    EXPECT_EQ(all.front().type, -1);
    // The introductory entry is checked apart from the rest, and the loop below starts at 1 to
    // skip its negative type and code.
    EXPECT_EQ(all.front().code, -1000);
    for (size_t i = 1; i < all.size(); ++i) {
        const auto& e = all[i];
        // A code is type * 1000 + index * 10 plus a last digit that isn't checked here. Code 9040
        // gives type 9 and (9040 % 1000) / 10 = index 4. The scheme has room for indexes up to 99.
        EXPECT_EQ(e.code / 1000, e.type) << e.name;
        EXPECT_EQ((e.code % 1000) / 10, e.index) << e.name;
        EXPECT_EQ(e.name, Catalogue().Table(e.type)[size_t(e.index)].clip->name);
    }
    const auto kicks = Catalogue().Entries(9);
    ASSERT_EQ(kicks.size(), Catalogue().Table(9).size());
    EXPECT_EQ(Catalogue().Entries(-1).size(), 1u);
}

TEST(AttackCatalogue, EveryAttackIsCompleteAndNamedUniquely) {
    // The ragdoll's physical bones: only these can touch anything.
    const std::set<HumanoidBone> physical = {
        HumanoidBone::Hips,         HumanoidBone::LeftUpperLeg,  HumanoidBone::RightUpperLeg,
        HumanoidBone::LeftLowerLeg, HumanoidBone::RightLowerLeg, HumanoidBone::LeftFoot,
        HumanoidBone::RightFoot,    HumanoidBone::Spine,         HumanoidBone::Chest,
        HumanoidBone::Head,         HumanoidBone::LeftUpperArm,  HumanoidBone::RightUpperArm,
        HumanoidBone::LeftLowerArm, HumanoidBone::RightLowerArm, HumanoidBone::LeftHand,
        HumanoidBone::RightHand};
    std::set<std::string> names;
    for (const auto& clip : Catalogue().Controller()->GetClips()) names.insert(clip->name);
    const size_t controllerClips = names.size();
    // The set drops repeated names, so equal counts prove that the controller's own clips are
    // named uniquely.
    EXPECT_EQ(controllerClips, size_t(Catalogue().Controller()->ClipCount()));
    for (const Entry& e : AllAttacks()) {
        SCOPED_TRACE(Label(e));
        const ActionClip& a = *e.attack;
        ASSERT_TRUE(a.clip);
        EXPECT_TRUE(a.clip->Validate());
        EXPECT_FALSE(a.clip->loop);
        // The set already holds the controller's clip names, so an attack may share its name
        // neither with those nor with another attack.
        EXPECT_TRUE(names.insert(a.clip->name).second) << "clip name used twice";
        // Other tests use this value as an index into a list of three ready clips, so it has to
        // lie between 0 and 2.
        EXPECT_GE(int(a.actionReady), 0);
        EXPECT_LE(int(a.actionReady), 2);
        EXPECT_FALSE(a.attackBones.empty());
        for (HumanoidBone b : a.attackBones) EXPECT_TRUE(physical.count(b)) << engine::HumanoidBoneName(b);
        EXPECT_GT(a.moveFrontLength, 0.0f);
        // Both lengths are subtracted from the spawn distance to get the attack position, so this
        // keeps the attacker at a positive z, in front of the defender at the origin.
        EXPECT_LT(a.moveFrontLength + Catalogue().MoveLengthIndex(), Catalogue().SpawnDistance());
    }
}

TEST(AttackCatalogue, StancesFollowTheAttackType) {
    // One stance per table number: table 1 is ReadyLower, tables 2 and 7 are ReadyDun, the others
    // ReadyStand. When kTypeCount grows, extend this list too; a short list still compiles and
    // fills the rest with the value 0.
    const ActionReady expected[AttackCatalogue::kTypeCount] = {
        ActionReady::ReadyStand, ActionReady::ReadyLower, ActionReady::ReadyDun,   ActionReady::ReadyStand,
        ActionReady::ReadyStand, ActionReady::ReadyStand, ActionReady::ReadyStand, ActionReady::ReadyDun,
        ActionReady::ReadyStand, ActionReady::ReadyStand, ActionReady::ReadyStand};
    for (int type = 0; type < AttackCatalogue::kTypeCount; ++type)
        for (const ActionClip& a : Catalogue().Table(type)) EXPECT_EQ(a.actionReady, expected[type]) << a.clip->name;
}

TEST(AttackCatalogue, StrikingLimbsMatchTheAttackType) {
    // Both helpers test numeric ranges of HumanoidBone, so reordering that enum breaks them
    // without a compile error.
    auto isArm = [](HumanoidBone b) { return int(b) >= 13 && int(b) <= 18; };
    auto isLeg = [](HumanoidBone b) { return int(b) >= 1 && int(b) <= 6; };
    // Tables 0 to 5 strike with arm bones, tables 6 and up with leg bones.
    for (int type = 0; type < AttackCatalogue::kTypeCount; ++type)
        for (const ActionClip& a : Catalogue().Table(type))
            for (HumanoidBone b : a.attackBones) EXPECT_TRUE(type <= 5 ? isArm(b) : isLeg(b)) << a.clip->name;
    // Elbow strikes strike with the elbow's two bones, never the hand.
    for (const ActionClip& a : Catalogue().Table(0))
        for (HumanoidBone b : a.attackBones)
            EXPECT_TRUE(b != HumanoidBone::LeftHand && b != HumanoidBone::RightHand) << a.clip->name;
}

TEST(AttackCatalogue, AttacksStartInTheirReadyStance) {
    // The ready-stance state's clip and the attack begin in the same pose, so the cross-fade between them
    // does not pop.
    const char* readyClip[] = {"AttackIdle", "AttackIdleDun", "AttackIdleLower"};
    const auto& controller = *Catalogue().Controller();
    const engine::Skeleton& sk = Catalogue().Skeleton();
    for (const Entry& e : AllAttacks()) {
        SCOPED_TRACE(Label(e));
        // The stance's number picks the clip name, so readyClip must keep the order of the
        // ActionReady values.
        const engine::Clip& ready = controller.ClipAt(controller.FindClip(readyClip[int(e.attack->actionReady)]));
        engine::SkeletonPose a, b;
        // The extra parentheses keep the commas of the braced initializer from being read as
        // separate macro arguments.
        ASSERT_TRUE((engine::SamplingJob{.clip = &ready, .skeleton = &sk, .time = 0.0f, .output = &a}.Run()));
        ASSERT_TRUE(
            (engine::SamplingJob{.clip = e.attack->clip.get(), .skeleton = &sk, .time = 0.0f, .output = &b}.Run()));
        // Compares joint rotations only, bone by bone; the hips position isn't part of this check.
        // The absolute dot product accepts q and -q as the same rotation.
        for (size_t i = 0; i < a.localRotations.size(); ++i)
            EXPECT_GT(std::abs(glm::dot(a.localRotations[i], b.localRotations[i])), 0.9999f) << sk.Bone(int(i)).name;
    }
}

TEST(AttackCatalogue, ClipsStayWithinSaneJointRanges) {
    const engine::Skeleton& sk = Catalogue().Skeleton();
    struct Range {
        HumanoidBone bone;
        // Limit on the joint's whole rotation away from no rotation, whichever axis it turns
        // about.
        float maxDegrees;
    };
    const Range ranges[] = {{HumanoidBone::Spine, 50},          {HumanoidBone::Chest, 50},
                            {HumanoidBone::Head, 90},           {HumanoidBone::LeftLowerArm, 146},
                            {HumanoidBone::RightLowerArm, 146}, {HumanoidBone::LeftLowerLeg, 146},
                            {HumanoidBone::RightLowerLeg, 146}};
    // Starts from a copy of the controller's clips and adds the attacks' clips, so stances, walks
    // and show moves are held to the same limits as the attacks.
    std::vector<std::shared_ptr<const engine::Clip>> clips = Catalogue().Controller()->GetClips();
    for (const Entry& e : AllAttacks()) clips.push_back(e.attack->clip);
    for (const auto& clip : clips) {
        SCOPED_TRACE(clip->name);
        engine::SkeletonPose pose;
        // Takes 41 samples, both ends included: a 2 s clip is checked every 0.05 s, and i = 40
        // lands exactly on its length.
        for (int i = 0; i <= 40; ++i) {
            ASSERT_TRUE((engine::SamplingJob{
                .clip = clip.get(), .skeleton = &sk, .time = clip->length * float(i) / 40.0f, .output = &pose}
                             .Run()));
            // These are fatal checks because the angle below is meaningless for a quaternion that
            // is not finite or not of unit length.
            for (const glm::quat& q : pose.localRotations) {
                ASSERT_TRUE(std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z));
                ASSERT_NEAR(glm::length(q), 1.0f, 1e-3f);
            }
            // Measured from the rest position of bone 0, so this limits how far the body may shift
            // and not how high it stands.
            const glm::vec3 hipsOffset = pose.hipsPosition - sk.Bone(0).restPosition;
            ASSERT_LT(glm::length(hipsOffset), 0.6f);
            for (const Range& r : ranges) {
                const glm::quat q = pose.localRotations[size_t(sk.FindBone(r.bone))];
                // The angle of a unit quaternion is 2 * acos(|w|). With w = 0.5 that is 120
                // degrees, fine for an elbow limited to 146 but too much for a head limited to 90.
                // The min keeps rounding slightly above 1 from turning acos into NaN.
                EXPECT_LE(glm::degrees(2.0f * std::acos(std::min(1.0f, std::abs(q.w)))), r.maxDegrees)
                    << engine::HumanoidBoneName(r.bone) << " at " << i / 40.0f;
            }
        }
    }
}

// The whole catalogue, sampled from each attack's position: a striking bone must pass through the space
// a standing defender takes up, first between 30 % and 75 % of the clip (the slow phase hurries at 80 %),
// and the attacker's trunk must stay out of it.
TEST(AttackCatalogue, EveryAttackReachesTheDefenderInItsWindow) {
    // Failures are collected and reported together at the end, so one run lists the attacks to be
    // fixed with their measurements.
    std::ostringstream failures;
    int failed = 0;
    for (const Entry& e : AllAttacks()) {
        content::AttackReach reach;
        // The root is placed where the approach ends, so the attack is measured from its own
        // starting point without playing the walk.
        content::AttackReachJob job{.skeleton = &Catalogue().Skeleton(),
                                    .attack = e.attack,
                                    .rootZ = Catalogue().AttackPositionZ(*e.attack),
                                    .output = &reach};
        ASSERT_TRUE(job.Run());
        std::string why;
        // Reach is tested first because the time of first touch means something only if there was
        // a touch. An attack with several faults shows just the first one, though the measurements
        // are printed too.
        if (!reach.reached)
            why = "never touches the defender";
        else if (reach.first < 0.30f || reach.first > 0.75f)
            why = "first touch outside 0.30-0.75";
        else if (reach.trunkClearance < 0.0f)
            why = "the attacker's trunk enters the defender";
        if (!why.empty()) {
            ++failed;
            failures << "  " << Label(e) << ": " << why << " (first " << reach.first << ", last " << reach.last
                     << ", trunk gap " << reach.trunkClearance << ")\n";
        }
    }
    EXPECT_EQ(failed, 0) << failed << " attacks fail the reach check:\n" << failures.str();
}

// The defender's guard as it stands at the origin facing +z, at the start and the middle of its breath.
std::vector<engine::WorldPose> DefenderGuardPoses() {
    // A load failure is recorded and gives an empty list, so a caller must check for that before
    // using the poses.
    auto clips = content::LoadPoseClips(content::AssetPath("defender/defender_clips.json"));
    EXPECT_TRUE(clips.Ok()) << clips.Error();
    std::vector<engine::WorldPose> poses;
    if (!clips.Ok()) return poses;
    const engine::Skeleton& sk = Catalogue().Skeleton();
    for (const auto& clip : clips.Value()) {
        if (clip->name != "Guard") continue;
        // Fractions of the clip's length, so the two moments stay at the start and the middle if
        // the clip is retimed.
        for (float f : {0.0f, 0.5f}) {
            engine::SkeletonPose local;
            engine::WorldPose world;
            EXPECT_TRUE(
                (engine::SamplingJob{.clip = clip.get(), .skeleton = &sk, .time = f * clip->length, .output = &local}
                     .Run()));
            EXPECT_TRUE(
                (engine::LocalToWorldJob{.skeleton = &sk, .input = &local, .root = {}, .output = &world}.Run()));
            poses.push_back(world);
        }
    }
    EXPECT_FALSE(poses.empty()) << "no Guard clip";
    return poses;
}

// Nothing may be decided before the player can touch: from the ready stance through the first second
// of slow motion (a fifteenth of the clip) no striking bone comes near the defender's guard, and no bone
// of the attacker near the defender's left hand or foot (a limb once picked stays picked and would block
// or counter on touch); the gap leaves room for the ragdolls' sway.
TEST(AttackCatalogue, StrikingBonesStayClearOfTheGuardUntilTheTouchOpens) {
    // A fraction of the clip and not seconds: 1/15 plus a margin of 0.02 is about 0.087, or
    // roughly 0.17 s into a 2 s clip.
    constexpr float kTouchOpens = 1.0f / 15.0f + 0.02f;
    constexpr float kMinGap = 0.06f;
    const std::vector<engine::WorldPose> guard = DefenderGuardPoses();
    ASSERT_FALSE(guard.empty());
    std::ostringstream failures;
    int failed = 0;
    for (const Entry& e : AllAttacks()) {
        content::AttackReach reach;
        content::AttackReachJob job{.skeleton = &Catalogue().Skeleton(),
                                    .attack = e.attack,
                                    .rootZ = Catalogue().AttackPositionZ(*e.attack),
                                    .output = &reach};
        // The job takes pointers to the elements of guard, so that vector must stay alive and
        // unchanged until Run has finished.
        for (const engine::WorldPose& p : guard) job.defenderPoses.push_back(&p);
        // Ends the early part of the clip, over which the two gaps checked below are measured.
        job.earlyUntil = kTouchOpens;
        ASSERT_TRUE(job.Run());
        // Either gap alone is enough to fail an attack: earlyGap is for the striking bones,
        // earlyLimbGap for the defender's left hand and foot.
        if (reach.earlyGap < kMinGap || reach.earlyLimbGap < kMinGap) {
            ++failed;
            failures << "  " << Label(e) << ": striking gap " << reach.earlyGap << ", hand/foot gap "
                     << reach.earlyLimbGap << "\n";
        }
    }
    EXPECT_EQ(failed, 0) << failed << " attacks come near the guard before the touch opens:\n" << failures.str();
}

TEST(AttackCatalogue, TheIntroductoryAttackIsSlowAndPlain) {
    const ActionClip& tip = Catalogue().TipClip();
    EXPECT_EQ(tip.actionReady, ActionReady::ReadyStand);
    // Only the fist strikes, so a first-time player who lands on the punching arm counters instead of
    // blocking.
    ASSERT_EQ(tip.attackBones.size(), 1u);
    EXPECT_TRUE(tip.attackBones[0] == HumanoidBone::LeftHand || tip.attackBones[0] == HumanoidBone::RightHand);
    // The introductory attack has to last at least as long as the longest attack in table 3, so
    // lengthening one of those may mean lengthening this clip too.
    for (const ActionClip& a : Catalogue().Table(3)) EXPECT_GE(tip.clip->length, a.clip->length);
}

TEST(AttackCatalogue, AttackPositionIsTheSpawnLessTheApproach) {
    // Table 3 is required to hold at least 30 attacks, so its first entry can be used as the
    // sample.
    const ActionClip& a = Catalogue().Table(3)[0];
    EXPECT_FLOAT_EQ(Catalogue().AttackPositionZ(a),
                    Catalogue().SpawnDistance() - a.moveFrontLength - Catalogue().MoveLengthIndex());
    // Pins the spawn distance itself. An approach of 0.5 and a move length index of 0.2, for
    // example, would put the attack at 1.5 - 0.5 - 0.2 = 0.8.
    EXPECT_FLOAT_EQ(Catalogue().SpawnDistance(), 1.5f);
}

}  // namespace
