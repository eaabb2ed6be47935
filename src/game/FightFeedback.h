#pragma once

#include <string>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "camera/CameraKick.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class GamePanel;
class Role;
class RoleControl;
namespace engine {
class Image;
class RectTransform;
class Scene;
}  // namespace engine

/// The fight, felt: at each decisive contact (block, hit, counter) a hit-stop for the window to hold,
/// a camera kick scaled to the impact, a mark at the contact point, a screen flash and the contact's
/// sound, and an event "impact"; while the controlled limb presses a bone that does not strike, a
/// ring around its marker fills toward the counter; after the counter the drawn camera follows the
/// attacker's fall, whose landing sounds.
///
/// It only watches the fight: it reads the coordinator and the play screen and writes nothing they
/// read. The kick and the follow move the camera the picture is drawn from (MainCamera::drawOffset),
/// never the one the game projects markers and drags with; the hit-stop is wall time the window
/// runner waits, never game time. Lives on the play scene, created with the play screen.
class FightFeedback : public engine::Component {
public:
    /// How one kind of impact feels.
    struct Feel {
        const char* kind;        ///< "block", "hit" or "counter"
        double hitStopSeconds;   ///< wall time the window holds the picture
        float kick;              ///< camera kick at its peak, world units (scaled by the impact)
        float rollDegrees;       ///< roll of the kick at its peak
        float kickSeconds;       ///< how long the kick lasts (game time)
        const char* markSprite;  ///< the mark's painter
        glm::vec4 markColour;
        float markSize;           ///< canvas units at the impact frame
        float markSeconds;        ///< the mark grows and fades over this time
        const char* flashSprite;  ///< the screen flash's painter (empty: a plain tint)
        glm::vec4 flashColour;    ///< alpha: at the impact frame
        float flashSeconds;
    };
    /// The feel of `kind`, or nullptr for anything else.
    static const Feel* FeelOf(const std::string& kind);

    engine::Ref<RoleControl> roleControl;
    engine::Ref<GamePanel> gamePanel;
    engine::Ref<engine::RectTransform> impactMark;
    engine::Ref<engine::Image> impactImage;
    engine::Ref<engine::Image> screenFlash;
    engine::Ref<engine::RectTransform> counterRing;
    engine::Ref<engine::Image> ringImage;

    /// Wall seconds the window should hold the picture after this frame; taken once (then 0).
    double TakeHitStop();
    /// The counter progress the ring shows (0: hidden).
    float RingProgress() const { return ringProgress_; }
    /// Whether the drawn camera is following the attacker's fall.
    bool FollowingFall() const { return following_; }

    /// A decisive contact (RoleControl::onImpact).
    void OnImpact(const char* kind, glm::vec3 point, float strength);

    /// After the camera rig (100) and the onlookers (110): the camera and the figures are final.
    int ExecutionOrder() const override { return 120; }
    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void UpdateMark(float dt);
    void UpdateFlash(float dt);
    void UpdateRing();
    void UpdateCamera(float dt);
    /// A body's physical hips, or nothing.
    static bool HipsOf(const Role* body, glm::vec3& out);
    /// The point the drawn camera follows after the counter: between the hips, mostly the attacker's.
    bool FollowPoint(glm::vec3& out) const;

    const Feel* last_ = nullptr;
    glm::vec3 point_{0.0f};
    float markAge_ = 1e9f;
    float flashAge_ = 1e9f;
    float ringProgress_ = 0.0f;
    double hitStop_ = 0.0;
    CameraKick kick_;
    bool kickFresh_ = false;  ///< the kick started this frame: its peak is drawn before it decays
    bool following_ = false;
    float sinceCounter_ = 0.0f;
    bool fallHeard_ = false;
    glm::vec3 hipsAtCounter_{0.0f};  ///< the follow point at the counter
    glm::vec3 follow_{0.0f};         ///< the follow's offset in camera space (right, up, forward)
};
