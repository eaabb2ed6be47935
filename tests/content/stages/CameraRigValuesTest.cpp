#include <gtest/gtest.h>

#include "StageViews.h"
#include "engine/core/Math.h"

namespace {

using stagetest::WorldToScreen;

const content::CameraRigValues kValues;

// Corners of the space both fighters fill: defender at the origin, attacker 1.5 in front, reach included.
std::vector<glm::vec3> FighterCorners() {
    std::vector<glm::vec3> corners;
    for (float x : {-0.45f, 0.45f})
        for (float y : {0.0f, 1.9f})
            for (float z : {-0.5f, 2.0f}) corners.emplace_back(x, y, z);
    return corners;
}

TEST(CameraRigValues, SideViewShowsWorldForwardToTheRight) {
    const auto view = stagetest::SideView(kValues);
    EXPECT_NEAR(glm::distance(view.position, kValues.lookPosition), 4.5f, 1e-4f);
    // Beside the fight on world +x, a little above it: looking down, the far side's fists show between
    // the fighters.
    EXPECT_GT(view.position.x, 4.0f);
    EXPECT_NEAR(view.position.z, kValues.lookPosition.z, 1e-4f);
    EXPECT_GT(view.position.y, kValues.lookPosition.y + 0.5f);
    const float w = kValues.referenceWidth, h = kValues.referenceHeight;
    const glm::vec3 defender = WorldToScreen(view, {0, 1, 0}, w, h);
    const glm::vec3 attacker = WorldToScreen(view, {0, 1, 1.5f}, w, h);
    EXPECT_GT(attacker.x, defender.x + 200.0f);  // +z to the right, well apart
    EXPECT_NEAR(attacker.y, defender.y, 1.0f);   // a true side view: same height on screen
    // Up is up.
    EXPECT_GT(WorldToScreen(view, {0, 1.8f, 0}, w, h).y, WorldToScreen(view, {0, 0, 0}, w, h).y);
    // The posing's screen unit: pixels per world unit along +z near the defender's hand is positive.
    const glm::vec3 hand = {-0.2f, 1.3f, 0.3f};
    EXPECT_GT(WorldToScreen(view, hand + glm::vec3(0, 0, 1), w, h).x - WorldToScreen(view, hand, w, h).x, 100.0f);
}

TEST(CameraRigValues, BothFiguresAreWholeInBothViews) {
    const float w = kValues.referenceWidth, h = kValues.referenceHeight;
    struct Case {
        const char* what;
        LookSpeed::CameraView view;
    };
    const Case cases[] = {{"start view", stagetest::StartView(kValues)}, {"side view", stagetest::SideView(kValues)}};
    for (const Case& c : cases) {
        for (const glm::vec3& corner : FighterCorners()) {
            const glm::vec3 s = WorldToScreen(c.view, corner, w, h);
            SCOPED_TRACE(testing::Message() << c.what << " corner " << corner.x << "," << corner.y << "," << corner.z);
            EXPECT_GT(s.z, c.view.nearPlane);
            EXPECT_GE(s.x, 0.0f);
            EXPECT_LE(s.x, w);
            EXPECT_GE(s.y, 0.0f);
            EXPECT_LE(s.y, h);
            EXPECT_TRUE(c.view.Sees(corner, 0.0f));
        }
    }
}

TEST(CameraRigValues, TheSwingKeepsAnOffsetAndEndsBeside) {
    // The game tweens (back, up, right, length) from the start values to (0, 0, -1, 4.5); every step on
    // the way has a direction, and each view keeps the fighters framed.
    for (float t = 0.0f; t <= 1.0f; t += 0.125f) {
        const float back = kValues.distanceBack * (1 - t), up = kValues.distanceUp * (1 - t);
        const float right = kValues.distanceRight + (-1.0f - kValues.distanceRight) * t;
        const float length = kValues.distanceLength + (4.5f - kValues.distanceLength) * t;
        const glm::vec3 offset(-right, up, back);  // the look target's axes: right -x, forward -z, up y
        ASSERT_GT(glm::length(offset), 0.5f) << t;
        const auto view = stagetest::RigView(kValues, back, up, right, length);
        for (const glm::vec3& corner : FighterCorners()) EXPECT_TRUE(view.Sees(corner, 0.0f)) << t;
    }
}

}  // namespace
