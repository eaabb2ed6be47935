#pragma once

#include <functional>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/anim/HumanoidBone.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "fighters/MoveBoneItem.h"

namespace engine {
class AnimatorComponent;
class BipedIK;
class CapsuleCollider;
class GameObject;
class Transform;
}  // namespace engine

class RoleControl;

/// The main camera as the defender's posing sees it: world points to screen pixels and back. The camera
/// rig provides the real one (RoleDefenseControl::SetMainCamera); until then a fixed side view stands in.
class MainCameraProjection {
public:
    virtual ~MainCameraProjection() = default;
    /// Screen position of a world point: x, y in pixels from the bottom-left corner, z the depth in front
    /// of the camera in world units.
    virtual glm::vec3 WorldToScreenPoint(const glm::vec3& world) const = 0;
    /// The inverse: pixels (x, y) at depth z in front of the camera back to a world point.
    virtual glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const = 0;
};

/// A plain pinhole side view of the fight: the camera stands on the +x side of the fighters and looks
/// along -x, so world +z runs to the right of the screen and +y up, as the posing expects.
class SideViewProjection final : public MainCameraProjection {
public:
    glm::vec3 position{4.5f, 1.0f, 0.0f};    ///< camera position, world units (4.5 units off the fight line)
    float verticalFov = 60.0f;               ///< full vertical field of view, degrees
    glm::vec2 screenSize{1080.0f, 1920.0f};  ///< pixels (the portrait phone screen of the reference layout)

    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const override;
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const override;

private:
    float FocalPixels() const;
};

/// The player's handle on the defender: turns finger movement on the left hand or left foot into IK
/// targets, derives the crouch, knee bend and hip lean from it, hands the goals to the biped IK in every IK
/// pass and eases the skeleton toward the stance at the end of every frame. Lives on the defender's model
/// object (the one with the animator); the fight coordinator adds it and registers it once.
///
/// The fields are public because the coordinator performs some steps itself, field by field.
class RoleDefenseControl : public engine::Component {
public:
    // --- References (empty until RegRoleAnimator). Non-owning: the body owns its parts, the coordinator
    // owns the three target objects (they sit under its object).

    engine::Ref<engine::AnimatorComponent> roleAnimator;     ///< the defender's humanoid animator
    engine::Ref<RoleControl> roleControl;                    ///< the coordinator that registered us
    engine::BipedIK* bipedIK = nullptr;                      ///< the solver goals of the animator's object
    engine::Ref<engine::GameObject> leftHandIK;              ///< target of the left-hand goal
    engine::Ref<engine::GameObject> leftFootIK;              ///< target of the left-foot goal
    engine::Ref<engine::GameObject> rightFootIK;             ///< target of the right-foot goal
    engine::Ref<engine::CapsuleCollider> roleStandCollider;  ///< stand capsule on this object
    engine::Ref<engine::Transform> roleHipTrans;             ///< hips (bone 0)
    engine::Ref<engine::Transform> roleLeftUpperLeg;         ///< bone 1
    engine::Ref<engine::Transform> roleLeftLowerLeg;         ///< bone 3
    engine::Ref<engine::Transform> roleRightUpperLeg;        ///< bone 2
    engine::Ref<engine::Transform> roleRightLowerLeg;        ///< bone 4
    engine::Ref<engine::Transform> roleLeftFoot;             ///< left toes (19): the point reported as the foot
    engine::Ref<engine::Transform> roleLeftHand;             ///< left thumb intermediate (25): reported as the hand

    // --- Posing state.

    MoveBoneItem moveBoneItem = MoveBoneItem::NONE;  ///< the limb being posed
    glm::vec3 leftUpperLegPos{0.0f};                 ///< left hip joint (world) at the last target reset
    float weightBone = 0.8f;                         ///< IK position weight of the posed goals, 0..1

    // --- Stance targets (posing writes them) and their eased companions (only the stance pass moves those).
    // Angles in degrees; rotations are extra rotations applied on top of the animated pose.

    glm::vec3 stoopLegAngle{0.0f};                                ///< knee-bend target; only x is used
    glm::vec3 stoopLegAngleCurrent{0.0f};                         ///< eased knee bend
    glm::quat stoopHipAngle{1.0f, 0.0f, 0.0f, 0.0f};              ///< target extra rotation of the hips
    glm::quat stoopHipAngleCurrent{1.0f, 0.0f, 0.0f, 0.0f};       ///< eased hip rotation
    glm::quat stoopRightLegAngle{1.0f, 0.0f, 0.0f, 0.0f};         ///< target extra rotation of the right upper leg
    glm::quat stoopRightLegAngleCurrent{1.0f, 0.0f, 0.0f, 0.0f};  ///< eased right-upper-leg rotation
    glm::quat roleStandRotateCurrent{1.0f, 0.0f, 0.0f, 0.0f};     ///< eased local rotation of this object
    glm::quat roleStandRotate{1.0f, 0.0f, 0.0f, 0.0f};            ///< target local rotation of this object
    glm::vec3 roleStandCenter{0.0f};         ///< crouch target: how far the model sinks (y), world units
    glm::vec3 roleStandCenterCurrent{0.0f};  ///< eased crouch

    // --- Posing.

    /// Registers the defender's animator and the coordinator; makes the three IK targets (under the
    /// coordinator's object) and looks the bones up. Once, right after the component is added.
    void RegRoleAnimator(engine::AnimatorComponent* animator, RoleControl* control);
    /// A finger lands on a limb marker: weight back to 0.8, targets reset onto the limbs when `fromBegin`,
    /// and BoneFoot for bone 5 (left foot), BoneHand for any other bone.
    void BeginMoveBodyBone(engine::HumanoidBone bodyBones, bool fromBegin);
    /// One move event of the drag: the finger's movement since the previous event, screen pixels.
    void MoveRoleBodyBone(glm::vec2 screenPos);
    /// The finger lifts: nothing changes; the limb is held at its target.
    void EndMoveBodyBone();
    /// The limb being posed: 5 (left foot), 17 (left hand), or 53 (no limb) when none.
    engine::HumanoidBone CurrentMoveBone() const;
    /// World positions of the hand and foot marker points (left thumb and left toes).
    void GetRoleHandFootPos(glm::vec3& handPos, glm::vec3& footPos) const;
    /// Every stance target back to neutral; the eased values drift after through the stance pass.
    void ResetRoleAngle();

    // --- Stance and win pose.

    /// Clamped back to standing: no limb posed (IK weights 0 from the next pass), neutral targets.
    /// `isFront` is not used.
    void RoleClampToStand(bool isFront);
    /// Fades the stance targets to neutral and the IK weight to 0 over 0.2 s (the attack has finished).
    void ResetRoleStand();
    /// Fades the stance over 0.5 s; then no limb is posed, the animator's "WinDance" gets a random 1..9
    /// and `showWinFinish` runs.
    void SetRoleWin(std::function<void()> showWinFinish);

    // --- The main camera used to scale finger movement.

    /// Sets the projection of the main camera (not owned; the camera rig sets itself and clears with
    /// nullptr before it dies). Null restores the default SideViewProjection.
    static void SetMainCamera(const MainCameraProjection* camera);
    /// The projection in use.
    static const MainCameraProjection& MainCamera();

    /// After the coordinator's pose records, before the camera rig (all in the late updates).
    int ExecutionOrder() const override { return 50; }
    /// The stance pass.
    void LateUpdate() override;
    void OnDestroy() override;

private:
    /// The stance-release snapshot: the targets and weight when a release starts.
    struct StanceSnapshot {
        glm::quat standRotate;
        glm::quat hipRotate;
        glm::quat rightLegRotate;
        glm::vec3 legAngle;
        glm::vec3 standCenter;
        float weight;
    };

    void CreateRoleIKNode();
    void ResetRoleIKPos();
    void MoveBodyHand(glm::vec2 screenPos);
    void MoveBodyFoot(glm::vec2 screenPos);
    glm::vec2 GetMoveLengthInNode(const engine::GameObject* moveNode, glm::vec2 screenPos) const;
    void UpdateIKWeightAndPos();
    void AdjustBoneAngle();
    void ApplyCapsuleCentre(const glm::vec3& centre);
    StanceSnapshot TakeSnapshot() const;
    void StanceRelease(const StanceSnapshot& snapshot, float value);
};
