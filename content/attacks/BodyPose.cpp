#include "content/attacks/BodyPose.h"

#include <utility>

namespace content {

namespace {

glm::vec3 FlipPoint(const glm::vec3& v) { return {-v.x, v.y, v.z}; }
// A rotation reflected in the x = 0 plane keeps its x angle and reverses the other two.
glm::vec3 FlipAngles(const glm::vec3& a) { return {a.x, -a.y, -a.z}; }

template <class T, class F>
std::array<T, 2> SwapSides(const std::array<T, 2>& limbs, F flip) {
    return {flip(limbs[BodyPose::kRight]), flip(limbs[BodyPose::kLeft])};
}

}  // namespace

BodyPose Mirrored(const BodyPose& pose) {
    BodyPose m;
    m.hips = FlipPoint(pose.hips);
    m.pelvis = FlipAngles(pose.pelvis);
    m.torso = FlipAngles(pose.torso);
    m.head = FlipAngles(pose.head);
    m.hand = SwapSides(pose.hand, FlipPoint);
    m.elbow = SwapSides(pose.elbow, FlipPoint);
    m.foot = SwapSides(pose.foot, FlipPoint);
    m.knee = SwapSides(pose.knee, FlipPoint);
    m.footAngles = SwapSides(pose.footAngles, FlipAngles);
    return m;
}

}  // namespace content
