#include "fighters/LookSpeed.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Context.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "util/Tools.h"

namespace {

// The live LookSpeed components of a context.
struct LookSpeedSlot {
    std::vector<LookSpeed*> all;
};

std::vector<LookSpeed*>& Registry() { return engine::Context::Current().Get<LookSpeedSlot>().all; }

}  // namespace

bool LookSpeed::CameraView::Sees(const glm::vec3& centre, float radius) const {
    // Camera space: x right, y up, z forward; each side plane passes through the eye.
    const glm::vec3 p = glm::inverse(rotation) * (centre - position);
    if (p.z + radius < nearPlane || p.z - radius > farPlane) return false;
    const float tanV = std::tan(glm::radians(verticalFov) * 0.5f);
    const float tanH = tanV * aspect;
    const float h = std::sqrt(1.0f + tanH * tanH);
    const float v = std::sqrt(1.0f + tanV * tanV);
    if ((p.x - p.z * tanH) / h > radius || (-p.x - p.z * tanH) / h > radius) return false;
    if ((p.y - p.z * tanV) / v > radius || (-p.y - p.z * tanV) / v > radius) return false;
    return true;
}

void LookSpeed::Awake() { Registry().push_back(this); }

void LookSpeed::OnDestroy() {
    auto& all = Registry();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

const std::vector<LookSpeed*>& LookSpeed::All() { return Registry(); }

float LookSpeed::RandomSpeed() {
    if (!random_) random_.emplace(Tools::NewRandom());
    return 0.75f + 0.25f * static_cast<float>(random_->Unit());
}

void LookSpeed::Start() {
    const float speed = RandomSpeed();
    if (roleAnimator) roleAnimator->GetAnimator().SetSpeed(speed);
    const float delay = 0.5f * static_cast<float>(random_->Unit());
    // On this component's own routine: the call dies with the onlooker.
    Invoke(delay, [this] { ToCheer(); });
}

void LookSpeed::ToCheer() {
    if (!roleAnimator) return;
    roleAnimator->GetAnimator().SetTrigger("ToCheer");
    roleAnimator->GetAnimator().SetSpeed(RandomSpeed());
}

void LookSpeed::CheckView(const CameraView& view) {
    if (!gameObject().activeInHierarchy()) return;
    const glm::vec3 centre = transform().TransformPoint(viewCentre);
    if (view.Sees(centre, viewRadius)) {
        seen_ = true;
    } else if (seen_) {
        gameObject().SetActive(false);
    }
}

void LookSpeed::UpdateVisibility(const CameraView& view) {
    // A copy: deactivating never removes from the registry, but stay safe against re-entry.
    const std::vector<LookSpeed*> all = Registry();
    for (LookSpeed* look : all) look->CheckView(view);
}
