/*
 * Feeds small JSON documents to the pose-clip builder and checks the engine clips that come out,
 * where a pose may extend a base and "~" before its name swaps left and right. Malformed documents
 * and an unreadable path must come back as a failed result.
 */
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "content/animators/PoseKeys.h"
#include "engine/core/Math.h"

namespace {

using engine::HumanoidBone;

// The pointer leads into the clip's own track list, so it is valid only while the clip lives; null
// means the bone has no track.
const engine::RotationTrack* Track(const engine::Clip& clip, HumanoidBone bone) {
    for (const auto& t : clip.tracks)
        if (t.bone == bone) return &t;
    return nullptr;
}

// The absolute value treats q and -q as equal. A limit of 0.9999 lets the rotations differ by
// about 1.6 degrees.
bool Near(const glm::quat& a, const glm::quat& b) { return std::abs(glm::dot(a, b)) > 0.9999f; }

TEST(PoseKeys, KeysAreFullPosesWithBasesAndMirrors) {
    auto clips = content::BuildPoseClips(R"({
    "poses": { "a": { "LeftUpperArm": [0, 10, 80], "hips": [0.1, -0.05, 0] },
               "b": { "base": "a", "Head": [5, 0, 0] } },
    "clips": [ { "name": "C", "length": 2, "loop": true, "keys": [[0, "a"], [1, "b"], [2, "~b"]] } ] })");
    ASSERT_TRUE(clips) << clips.Error();
    ASSERT_EQ(clips.Value().size(), 1u);
    const engine::Clip& clip = *clips.Value()[0];
    EXPECT_EQ(clip.name, "C");
    EXPECT_FLOAT_EQ(clip.length, 2.0f);
    EXPECT_TRUE(clip.loop);

    const auto* left = Track(clip, HumanoidBone::LeftUpperArm);
    const auto* right = Track(clip, HumanoidBone::RightUpperArm);
    const auto* head = Track(clip, HumanoidBone::Head);
    ASSERT_TRUE(left && right && head);
    ASSERT_EQ(left->keys.size(), 3u);
    EXPECT_TRUE(Near(left->keys[1].value, engine::Euler(0, 10, 80)));  // inherited from the base
    EXPECT_TRUE(Near(left->keys[2].value, glm::quat(1, 0, 0, 0)));     // mirrored away to the right side
    EXPECT_TRUE(Near(right->keys[0].value, glm::quat(1, 0, 0, 0)));    // silent in "a": rest
    // Mirroring moves the rotation to the other side, keeps x and negates y and z: (0, 10, 80)
    // becomes (0, -10, -80). A pure x turn, like the head's (5, 0, 0), stays as it is.
    EXPECT_TRUE(Near(right->keys[2].value, engine::Euler(0, -10, -80)));
    EXPECT_TRUE(Near(head->keys[0].value, glm::quat(1, 0, 0, 0)));
    EXPECT_TRUE(Near(head->keys[2].value, engine::Euler(5, 0, 0)));
    ASSERT_EQ(clip.hipsKeys.size(), 3u);
    // For the hips offset the sideways part changes sign, 0.1 to -0.1, while the height of -0.05
    // is kept.
    EXPECT_FLOAT_EQ(clip.hipsKeys[2].offset.x, -0.1f);
    EXPECT_FLOAT_EQ(clip.hipsKeys[2].offset.y, -0.05f);
}

TEST(PoseKeys, BadDocumentsFailWithAReason) {
    struct Case {
        const char* what;
        const char* json;
    };
    const Case cases[] = {
        {"not json", "{"},
        {"no clips", R"({"poses": {}})"},
        {"unknown pose", R"({"clips": [{"name": "C", "keys": [[0, "x"]]}]})"},
        {"unknown bone", R"({"poses": {"a": {"Tail": [0,0,0]}}, "clips": [{"name": "C", "keys": [[0, "a"]]}]})"},
        {"bad angles", R"({"poses": {"a": {"Head": [0,0]}}, "clips": [{"name": "C", "keys": [[0, "a"]]}]})"},
        {"base cycle",
         R"({"poses": {"a": {"base": "b"}, "b": {"base": "a"}}, "clips": [{"name": "C", "keys": [[0, "a"]]}]})"},
        {"keys out of order", R"({"poses": {"a": {}}, "clips": [{"name": "C", "keys": [[1, "a"], [0.5, "a"]]}]})"},
        {"no keys", R"({"clips": [{"name": "C", "keys": []}]})"},
        {"bad length", R"({"poses": {"a": {}}, "clips": [{"name": "C", "length": 0, "keys": [[0, "a"]]}]})"},
    };
    for (const Case& c : cases) {
        auto clips = content::BuildPoseClips(c.json);
        EXPECT_FALSE(clips) << c.what;
        // Error is read only from a failed result, so a document that is wrongly accepted is
        // reported and the remaining cases still run.
        if (!clips) {
            EXPECT_FALSE(clips.Error().empty()) << c.what;
        }
    }
}

TEST(PoseKeys, MissingFileFails) {
    auto clips = content::LoadPoseClips("/nonexistent/clips.json");
    EXPECT_FALSE(clips);
}

}  // namespace
