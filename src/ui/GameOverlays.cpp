/*
 * Builds the tip, alert and wait overlays from templates and removes wait overlays again. Tips and
 * alerts get their texts and callbacks right after the copy is made, through a component looked up
 * by path inside it. Wait overlays need no handle kept, since they are found again by tag.
 */
#include "ui/GameOverlays.h"

#include "engine/core/Scene.h"
#include "ui/GameAlertLayer.h"
#include "ui/GameTipLayer.h"

engine::GameObject* OverlayShowTip(engine::Scene& scene, const engine::Template& tipTemplate,
                                   const std::string& tipString, std::function<void()> removeCall) {
    engine::GameObject* root = scene.Instantiate(tipTemplate, nullptr);
    if (!root) return nullptr;
    engine::Transform* tipImg = root->transform().Find("Panel/tipImg");
    // A copy lacking this node is still returned, but its text is not set and removeCall is
    // dropped.
    if (!tipImg) return root;
    if (auto* tip = tipImg->gameObject().GetComponent<GameTipLayer>())
        tip->UpdateTipText(tipString, std::move(removeCall));
    return root;
}

engine::GameObject* OverlayShowAlert(engine::Scene& scene, const engine::Template& alertTemplate,
                                     const std::string& content, const std::string& sure, const std::string& calcel,
                                     std::function<void(bool)> call, std::function<void()> clickSound) {
    engine::GameObject* root = scene.Instantiate(alertTemplate, nullptr);
    if (!root) return nullptr;
    engine::Transform* box = root->transform().Find("gameAlert");
    // A template without the alert component is a set-up fault: the overlay shows without texts.
    if (auto* alert = box ? box->gameObject().GetComponent<GameAlertLayer>() : nullptr) {
        alert->SetAlertContent(content, sure, calcel, std::move(call));
        alert->clickSound = std::move(clickSound);
    }
    return root;
}

// The tag is not set here: the template must carry kLoadWaitTag, or OverlayHideWait won't find the
// copy.
engine::GameObject* OverlayShowWait(engine::Scene& scene, const engine::Template& waitTemplate) {
    return scene.Instantiate(waitTemplate, nullptr);
}

// With two spinners open, the first call removes one, the second call the other, and a third
// returns false.
bool OverlayHideWait(engine::Scene& scene) {
    // Skip one already on its way out, so each call removes a different spinner.
    for (engine::GameObject* wait : scene.FindGameObjectsWithTag(kLoadWaitTag)) {
        if (wait->IsDestroyPending()) continue;
        scene.Destroy(wait);
        return true;
    }
    return false;
}
