// The ragdoll's two initialisation phases and its lookups.
#include <cassert>
#include <cmath>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>

#include "engine/ragdoll/Ragdoll.h"

namespace engine {

namespace {

bool IsFinite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool IsFinite(const glm::quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// A body frame whose y runs along the segment and whose x stays close to the hinge axis.
glm::quat SegmentFrame(glm::vec3 direction, glm::vec3 hinge) {
    const glm::vec3 y = direction;
    // Removes the part of the hinge that runs along the segment, leaving x at a right angle to y.
    // For a segment (0, 1, 0) and hinge (0.7, 0.7, 0) this leaves (0.7, 0, 0), which becomes (1,
    // 0, 0) once normalised.
    glm::vec3 x = hinge - y * glm::dot(hinge, y);
    if (glm::length(x) < 1e-3f)
        x = std::abs(y.x) < 0.9f ? glm::cross(y, glm::vec3(0, 0, 1)) : glm::cross(glm::vec3(0, 0, 1), y);
    x = glm::normalize(x);
    // This order of the cross product keeps the axes right-handed, which quat_cast needs to read
    // the matrix as a rotation.
    const glm::vec3 z = glm::cross(x, y);
    return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

}  // namespace

Ragdoll::Ragdoll(PhysicsWorld& world, RagdollDef def) : world_(world), def_(std::move(def)) {
    // One state per definition under the same index. Sizing it here lets the caller set targets
    // before Initiate, which reads them.
    muscles_.resize(def_.muscles.size());
}

Ragdoll::~Ragdoll() {
    for (auto& m : muscles_) world_.DestroyBody(m.body);  // joints go with their bodies
    // The world outlives the level; its rule for this ragdoll's group would stay behind, one per fighter built.
    if (built_) world_.SetGroupSelfCollision(def_.group, true);
}

// All checks run before the first write, so a false return leaves the fitted data untouched. The
// fitting loop relies on them and does not check indices again.
bool Ragdoll::Initiate() {
    const int count = MuscleCount();
    if (count == 0 || def_.muscles[0].parent != -1) return false;
    if (def_.chestMuscle >= count) return false;
    for (int i = 0; i < count; ++i) {
        const MuscleDef& m = def_.muscles[size_t(i)];
        // Parents must come before their children. The fitting loop, Drive and the joint loop in
        // Build can then each finish in one forward pass.
        if (i > 0 && (m.parent < 0 || m.parent >= i)) return false;
        if (m.endMuscle >= count || m.endMuscle == i || m.radius <= 0.0f || m.mass <= 0.0f) return false;
        if (m.angularLow.y < -90.0f || m.angularHigh.y > 90.0f) return false;
        if (!IsFinite(muscles_[size_t(i)].target.position) || !IsFinite(muscles_[size_t(i)].target.rotation))
            return false;
    }
    const glm::quat figure = glm::normalize(targetRootPose_.rotation);
    // Holds each fitted segment's direction, so that a leaf bone can continue its parent's line.
    std::vector<glm::vec3> directions(size_t(count), figure * glm::vec3(0, 1, 0));
    for (int i = 0; i < count; ++i) {
        const MuscleDef& m = def_.muscles[size_t(i)];
        MuscleState& s = muscles_[size_t(i)];
        // Clearing here loses no entries, because children have higher indices and add themselves
        // to this list later in the loop. It also keeps a second Initiate from listing them twice.
        s.children.clear();
        if (m.parent >= 0) muscles_[size_t(m.parent)].children.push_back(i);

        // Fit the capsule segment to the target skeleton.
        const glm::vec3 origin = s.target.position;
        // Offsets are given in the figure's space, so they turn with the target root and not with
        // the bone.
        const glm::vec3 start = origin + figure * m.startOffset;
        glm::vec3 end;
        if (m.endMuscle >= 0) {
            // The end muscle may come later in the definition, since only its target position is
            // read and not its fitted data.
            end = muscles_[size_t(m.endMuscle)].target.position;
        } else if (glm::length(m.endOffset) > 0.0f) {
            end = origin + figure * m.endOffset;
        } else {
            const glm::vec3 dir = m.parent >= 0 ? directions[size_t(m.parent)] : figure * glm::vec3(0, 1, 0);
            // The minimum keeps a leaf from being shorter than it is wide: leafLength 0.05 with
            // radius 0.04 gives 0.08.
            end = origin + dir * std::max(m.leafLength, 2.0f * m.radius);
        }
        float length = glm::length(end - start);
        // If start and end coincide there is no direction to normalise, so the figure's up axis
        // stands in.
        const glm::vec3 direction = length > 1e-4f ? (end - start) / length : figure * glm::vec3(0, 1, 0);
        length = std::max(length, 1e-4f);
        directions[size_t(i)] = direction;

        const glm::vec3 hingeWorld = glm::normalize(figure * m.hingeAxis);
        const glm::quat bodyWorld = SegmentFrame(direction, hingeWorld);
        // The fixed turn from bone to body. BodyTargetPose applies it to get from the animated
        // bone to the body, and BonePose undoes it on the way back.
        s.bodyOffset = glm::normalize(glm::inverse(glm::normalize(s.target.rotation)) * bodyWorld);
        const glm::quat toBody = glm::inverse(bodyWorld);
        // The caps reach half a radius past each end so neighbours overlap at the joint (they never collide).
        s.capsule = {.shape = ColliderShape::Capsule,
                     .centre = toBody * (0.5f * (start + end) - origin),
                     .radius = m.radius,
                     .height = std::max(length + m.radius, 2.0f * m.radius + 0.01f),
                     .direction = 1,
                     .material = m.material};
        // SegmentFrame puts y along the segment, so this comes out as the body's y axis.
        s.jointAxis = toBody * direction;
        s.jointHinge = toBody * hingeWorld;
        s.forwardLocal = toBody * (figure * glm::vec3(0, 0, 1));
    }
    initiated_ = true;
    return true;
}

// Works once, after a successful Initiate. Bodies use the targets as they are now, while capsules
// and joint axes keep the fit made in Initiate.
bool Ragdoll::Build() {
    if (!initiated_ || built_) return false;
    const int count = MuscleCount();
    for (int i = 0; i < count; ++i) {
        const MuscleDef& m = def_.muscles[size_t(i)];
        MuscleState& s = muscles_[size_t(i)];
        const Pose pose = BodyTargetPose(i);
        s.body = world_.CreateBody({.mass = m.mass,
                                    .drag = def_.tuning.drag,
                                    .angularDrag = def_.tuning.angularDrag,
                                    .collisionDetection = m.continuousCollision ? CollisionDetection::Continuous
                                                                                : CollisionDetection::Discrete,
                                    .position = pose.position,
                                    .rotation = pose.rotation,
                                    .layer = def_.layer,
                                    .group = def_.group,
                                    .userData = m.userData,
                                    .collider = s.capsule});
        s.hitPin = 1.0f;
    }
    // Starts at 1 because muscle 0 is the root and has no parent. Initiate has checked the other
    // parent indices, so they are used directly.
    for (int i = 1; i < count; ++i) {
        const MuscleDef& m = def_.muscles[size_t(i)];
        MuscleState& s = muscles_[size_t(i)];
        // A zero anchor places the joint at the body's origin, which is the bone's origin and so
        // the pivot of the animated bone.
        s.joint = world_.CreateJoint({.body = s.body,
                                      .connectedBody = muscles_[size_t(m.parent)].body,
                                      .anchor = glm::vec3(0.0f),
                                      .axis = s.jointAxis,
                                      .secondaryAxis = s.jointHinge,
                                      .angularLow = m.angularLow,
                                      .angularHigh = m.angularHigh,
                                      .angularMotors = true});
    }
    world_.SetGroupSelfCollision(def_.group, def_.selfCollision);
    // Opens the way for FixedUpdate, Hit and SnapToTargets, which do nothing until it is set.
    built_ = true;
    state_ = RagdollState::Puppet;
    stateTime_ = 0.0f;
    return true;
}

// If two muscles share a name, the one with the lower index is returned.
int Ragdoll::FindMuscle(std::string_view name) const {
    for (int i = 0; i < MuscleCount(); ++i) {
        if (def_.muscles[size_t(i)].name == name) return i;
    }
    return -1;
}

BodyId Ragdoll::MuscleBody(int i) const { return i >= 0 && i < MuscleCount() ? muscles_[size_t(i)].body : BodyId{}; }

JointId Ragdoll::MuscleJoint(int i) const {
    return i >= 0 && i < MuscleCount() ? muscles_[size_t(i)].joint : JointId{};
}

int Ragdoll::MuscleOfBody(BodyId body) const {
    for (int i = 0; i < MuscleCount(); ++i) {
        if (muscles_[size_t(i)].body == body) return i;
    }
    return -1;
}

// Only the rotation is converted, since body and bone share their origin. The index is not
// checked, unlike in MuscleBody and MuscleJoint.
Pose Ragdoll::BonePose(int i) const {
    const Pose body = world_.GetPose(muscles_[size_t(i)].body);
    return {body.position, glm::normalize(body.rotation * glm::inverse(muscles_[size_t(i)].bodyOffset))};
}

// The inverse of BonePose, applied to the target. Before Initiate has fitted bodyOffset it is the
// identity, so the result is the bone's own target pose.
Pose Ragdoll::BodyTargetPose(int i) const {
    const MuscleState& s = muscles_[size_t(i)];
    return {s.target.position, glm::normalize(s.target.rotation * s.bodyOffset)};
}

}  // namespace engine
