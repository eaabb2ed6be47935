/*
 * Hangs simple solids on a model's bones to give it a body, clothes, hair and a hat. DressFigure
 * runs a short-lived Dresser, which goes through torso, limbs, hands and head; each part measures
 * the rest skeleton, picks colours from the look and ends in Solid, which attaches one shape to
 * one bone. Since the sizes come from rest offsets, longer bones give longer limbs without other
 * changes. Neighbouring solids overlap on purpose, so that no gaps show between them.
 */
#include "content/figures/FigureLooks.h"

#include <cmath>

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/scene/ShapeRenderer.h"

namespace content {

namespace {

using engine::HumanoidBone;
using engine::ShapeKind;
using B = HumanoidBone;

// Keeps references to the model and the look, so it must not outlive either. The model needs a
// skeleton, because RestOffset reads it unchecked.
class Dresser {
public:
    Dresser(engine::AnimatorComponent& model, const FigureLook& look) : model_(model), look_(look) {}

    engine::Transform* Bone(B bone) const { return model_.GetBoneTransform(bone); }

    // Rest offset of `child` under its parent bone (the segment the parent's solid spans).
    glm::vec3 RestOffset(B child) const {
        // A missing bone gives a zero offset, which Segment takes as nothing to draw.
        const int i = model_.skeleton->FindBone(child);
        return i < 0 ? glm::vec3(0.0f) : model_.skeleton->Bone(i).restPosition;
    }

    void Solid(B bone, ShapeKind kind, glm::vec3 size, glm::vec3 offset, const glm::vec3& colour,
               glm::quat rotation = glm::quat(1, 0, 0, 0), float shininess = 0.2f) {
        // A bone the model lacks is passed over, so a skeleton without fingers still gets its
        // palms.
        if (engine::Transform* t = Bone(bone))
            engine::AddShape(t->gameObject(), kind, size, offset, colour, rotation, shininess);
    }

    // A capsule from `bone` to its child `end`, `diameter` thick; `share` of the way when below 1.
    void Segment(B bone, B end, float diameter, const glm::vec3& colour, float from = 0.0f, float to = 1.0f) {
        // With a bone 0.4 long, diameter 0.16 and a share from 0 to 0.55, the span is 0.22, the
        // capsule is 0.22 + 0.08 = 0.30 long and its centre sits 0.11 along the bone.
        const glm::vec3 d = RestOffset(end);
        const float length = glm::length(d);
        // Also keeps the division below away from zero.
        if (length < 1e-4f) return;
        const glm::vec3 dir = d / length;
        const float span = (to - from) * length;
        // The extra half diameter lets the capsule run a quarter diameter past each end, which
        // covers the joints. The rotation turns its upright axis onto the bone's direction.
        Solid(bone, ShapeKind::Capsule, {diameter, span + diameter * 0.5f, diameter},
              dir * (length * (from + to) * 0.5f), colour, engine::FromToRotation(engine::kUp, dir));
    }

    void Dress() {
        // Girth thickens torso, legs and arms; hands keep fixed sizes and the head follows
        // headSize.
        const float g = look_.girth;
        Torso(g);
        for (bool left : {true, false}) {
            Leg(left, g);
            Arm(left, g);
            Hand(left);
        }
        Head();
    }

private:
    void Torso(float g) {
        // The right side is measured and doubled, so the skeleton must be symmetric. A leg offset
        // of 0.1 at girth 1 gives a hip width of 0.2 + 0.14 = 0.34.
        const glm::vec3 upperLeg = RestOffset(B::RightUpperLeg);
        const float hipWidth = 2.0f * std::abs(upperLeg.x) + 0.14f * g;
        Solid(B::Hips, ShapeKind::Box, {hipWidth, 0.18f, 0.2f * g}, {0, -0.01f, 0}, look_.trousers);
        // Slightly wider and deeper than the hip box, so the belt shows around it.
        if (look_.hasBelt)
            Solid(B::Hips, ShapeKind::Box, {hipWidth + 0.01f, 0.045f, 0.21f * g}, {0, 0.07f, 0}, look_.belt, {}, 0.5f);
        const glm::vec3 chest = RestOffset(B::Chest);
        // The extra 0.06 in height reaches 3 cm beyond the bone at both ends, into the hip and
        // chest boxes.
        Solid(B::Spine, ShapeKind::Box, {hipWidth * 0.95f, chest.y + 0.06f, 0.19f * g}, {0, chest.y * 0.5f, 0},
              look_.shirt);
        // Chest: from the chest bone up to the neck, as wide as the shoulders.
        const glm::vec3 neck = RestOffset(B::Neck);
        // Adding the two offsets gives the arm joint as seen from the chest, provided the shoulder
        // bone has no rest rotation. The right side must lie at positive x, or the width turns
        // negative.
        const glm::vec3 shoulder = RestOffset(B::RightShoulder) + RestOffset(B::RightUpperArm);
        const float width = 2.0f * shoulder.x * 0.92f;
        // The box runs from 2 cm below the chest bone up to the neck bone.
        Solid(B::Chest, ShapeKind::Box, {width, neck.y + 0.02f, 0.22f * g}, {0, neck.y * 0.5f - 0.01f, 0.005f},
              look_.shirt);
    }

    void Leg(bool left, float g) {
        const B upper = left ? B::LeftUpperLeg : B::RightUpperLeg;
        const B lower = left ? B::LeftLowerLeg : B::RightLowerLeg;
        const B foot = left ? B::LeftFoot : B::RightFoot;
        const B toes = left ? B::LeftToes : B::RightToes;
        // Any other value gives full-length trousers.
        const bool shorts = look_.legs == "shorts";
        if (shorts) {
            // Cloth ends at 0.55 of the thigh and skin starts at 0.5; the thicker cloth hides the
            // overlap.
            Segment(upper, lower, 0.16f * g, look_.trousers, 0.0f, 0.55f);
            Segment(upper, lower, 0.13f * g, look_.skin, 0.5f, 1.0f);
            Segment(lower, foot, 0.11f * g, look_.skin);
        } else {
            Segment(upper, lower, 0.16f * g, look_.trousers);
            Segment(lower, foot, 0.12f * g, look_.trousers);
        }
        // Shoe: from the heel to the toes, resting on the ground.
        const glm::vec3 t = RestOffset(toes);
        // Takes the toe bone to lie three quarters of the way from ankle to ground: a drop of 0.06
        // means an ankle height of 0.08, so the shoe's underside meets the ground.
        const float ankle = -t.y / 0.75f;
        // Reaches from 4.5 cm behind the ankle to 2.5 cm past the toe bone.
        Solid(foot, ShapeKind::Box, {0.1f, ankle, t.z + 0.07f}, {0, -ankle * 0.5f, t.z * 0.5f - 0.01f}, look_.shoes, {},
              0.4f);
        // A separate box on the toe bone, so the tip of the shoe bends with the toes. Its
        // underside is almost level with the sole.
        Solid(toes, ShapeKind::Box, {0.1f, ankle * 0.45f, 0.06f}, {0, -ankle * 0.02f, 0.02f}, look_.shoes, {}, 0.4f);
    }

    void Arm(bool left, float g) {
        const B shoulder = left ? B::LeftShoulder : B::RightShoulder;
        const B upper = left ? B::LeftUpperArm : B::RightUpperArm;
        const B lower = left ? B::LeftLowerArm : B::RightLowerArm;
        const B hand = left ? B::LeftHand : B::RightHand;
        // A value other than "none", "short" or "long" gives a shirt-coloured upper arm and a bare
        // forearm.
        const bool sleeve = look_.sleeves != "none";
        const glm::vec3 top = sleeve ? look_.shirt : look_.skin;
        Segment(shoulder, upper, 0.11f * g, look_.shirt);
        // Rounds off the shoulder, so the joint stays closed when the arm swings.
        Solid(upper, ShapeKind::Sphere, glm::vec3(0.12f * g), {}, top);
        if (look_.sleeves == "short") {
            Segment(upper, lower, 0.11f * g, look_.shirt, 0.0f, 0.45f);
            Segment(upper, lower, 0.095f * g, look_.skin, 0.4f, 1.0f);
        } else {
            Segment(upper, lower, 0.1f * g, top);
        }
        Segment(lower, hand, 0.085f * g, look_.sleeves == "long" ? look_.shirt : look_.skin);
    }

    void Hand(bool left) {
        const B hand = left ? B::LeftHand : B::RightHand;
        // The arms point out sideways at rest, the left one toward negative x, so this sign
        // mirrors every sideways offset.
        const float side = left ? -1.0f : 1.0f;
        if (look_.glovesKind == "boxing") {
            Solid(hand, ShapeKind::Sphere, {0.13f, 0.13f, 0.13f}, {side * 0.07f, 0, 0.005f}, look_.gloves, {}, 0.6f);
            return;  // the fingers are inside the glove
        }
        // Wraps colour the palm; the fingers below stay skin-coloured.
        const glm::vec3 palm = look_.glovesKind == "wraps" ? look_.gloves : look_.skin;
        Solid(hand, ShapeKind::Box, {0.09f, 0.03f, 0.08f}, {side * 0.045f, 0, 0}, palm);
        const B fingers[][3] = {{B::LeftThumbProximal, B::LeftThumbIntermediate, B::LeftThumbDistal},
                                {B::LeftIndexProximal, B::LeftIndexIntermediate, B::LeftIndexDistal},
                                {B::LeftMiddleProximal, B::LeftMiddleIntermediate, B::LeftMiddleDistal},
                                {B::LeftRingProximal, B::LeftRingIntermediate, B::LeftRingDistal},
                                {B::LeftLittleProximal, B::LeftLittleIntermediate, B::LeftLittleDistal}};
        // The right hand's bones follow the left's by a fixed offset in the numbering.
        const int shift = left ? 0 : static_cast<int>(B::RightThumbProximal) - static_cast<int>(B::LeftThumbProximal);
        auto at = [&](B b) { return static_cast<B>(static_cast<int>(b) + shift); };
        for (const auto& f : fingers) {
            Segment(at(f[0]), at(f[1]), 0.02f, look_.skin);
            Segment(at(f[1]), at(f[2]), 0.018f, look_.skin);
            // The last finger bone has no child to measure, so its tip is a fixed-size capsule
            // laid sideways.
            Solid(at(f[2]), ShapeKind::Capsule, {0.017f, 0.025f, 0.017f}, {side * 0.01f, 0, 0}, look_.skin,
                  engine::FromToRotation(engine::kUp, {side, 0, 0}));
        }
    }

    void Head() {
        // Hair and hats are sized in multiples of d, so they grow with the head.
        const float d = 0.22f * look_.headSize;
        Segment(B::Neck, B::Head, 0.09f, look_.skin);
        // The skull's radius is 0.5d, so it dips 0.05d below the head bone and overlaps the neck.
        const glm::vec3 centre{0, d * 0.45f, 0.01f};
        Solid(B::Head, ShapeKind::Sphere, glm::vec3(d), centre, look_.skin);
        // The eyes sit about 0.495d from the skull's centre, just inside its surface, so roughly
        // half of each shows.
        for (float side : {-1.0f, 1.0f}) {
            Solid(B::Head, ShapeKind::Sphere, glm::vec3(0.025f),
                  centre + glm::vec3(side * d * 0.2f, d * 0.05f, d * 0.45f), glm::vec3(0.03f), {}, 0.8f);
        }
        const std::string& hair = look_.hairStyle;
        // Ponytail and long hair start from the same cap as short hair and add their own piece
        // below. The cap is shifted up and back to leave the face and eyes clear.
        if (hair == "short" || hair == "ponytail" || hair == "long") {
            Solid(B::Head, ShapeKind::Sphere, glm::vec3(d * 1.06f), centre + glm::vec3(0, d * 0.06f, -d * 0.05f),
                  look_.hair);
        }
        if (hair == "mohawk")
            Solid(B::Head, ShapeKind::Box, {d * 0.18f, d * 0.25f, d * 0.9f}, centre + glm::vec3(0, d * 0.5f, -0.01f),
                  look_.hair);
        if (hair == "ponytail") {
            Solid(B::Head, ShapeKind::Capsule, {d * 0.22f, d * 0.7f, d * 0.22f},
                  centre + glm::vec3(0, -d * 0.1f, -d * 0.6f), look_.hair, engine::Euler(25, 0, 0));
        }
        if (hair == "long")
            Solid(B::Head, ShapeKind::Box, {d * 0.95f, d * 0.9f, d * 0.3f},
                  centre + glm::vec3(0, -d * 0.35f, -d * 0.4f), look_.hair);
        const std::string& hat = look_.hatKind;
        // The hats are wider than the hair cap's 1.06d, so hair does not poke through at the
        // sides. An unknown hat or hair style adds nothing.
        if (hat == "cap") {
            Solid(B::Head, ShapeKind::Cylinder, {d * 1.08f, d * 0.3f, d * 1.08f}, centre + glm::vec3(0, d * 0.38f, 0),
                  look_.hat);
            Solid(B::Head, ShapeKind::Box, {d * 0.8f, d * 0.04f, d * 0.45f}, centre + glm::vec3(0, d * 0.26f, d * 0.6f),
                  look_.hat);
        } else if (hat == "beanie") {
            Solid(B::Head, ShapeKind::Cylinder, {d * 1.1f, d * 0.45f, d * 1.1f},
                  centre + glm::vec3(0, d * 0.32f, -0.005f), look_.hat);
            Solid(B::Head, ShapeKind::Sphere, glm::vec3(d * 0.2f), centre + glm::vec3(0, d * 0.62f, 0), look_.hat);
        } else if (hat == "headband") {
            Solid(B::Head, ShapeKind::Cylinder, {d * 1.1f, d * 0.16f, d * 1.1f}, centre + glm::vec3(0, d * 0.18f, 0),
                  look_.hat);
        }
    }

    engine::AnimatorComponent& model_;
    const FigureLook& look_;
};

}  // namespace

void DressFigure(engine::AnimatorComponent& model, const FigureLook& look) {
    // This check is what lets Dresser use the skeleton without testing it.
    if (!model.skeleton) return;
    Dresser(model, look).Dress();
}

}  // namespace content
