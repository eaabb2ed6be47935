#pragma once

#include <functional>
#include <string>

namespace engine {
class GameObject;
class Scene;
struct Template;
}  // namespace engine

/// The tag the wait overlay's root carries; HideWait removes one object with it.
inline constexpr const char* kLoadWaitTag = "LoadWait";

// The work behind the hub's overlay entry points (GlobalHandle::ShowTip, ShowAlert, ShowWait, HideWait):
// each builds its overlay from the hub's template at the top level of `scene`.

/// A copy of `tipTemplate` with `tipString`, rising and removing itself; nullptr for an empty template.
engine::GameObject* OverlayShowTip(engine::Scene& scene, const engine::Template& tipTemplate,
                                   const std::string& tipString, std::function<void()> removeCall);
/// A copy of `alertTemplate` showing `content` with the confirm label `sure` and the cancel label
/// `calcel` (empty: one button); `call` learns which button was pressed; `clickSound` plays on a press.
engine::GameObject* OverlayShowAlert(engine::Scene& scene, const engine::Template& alertTemplate,
                                     const std::string& content, const std::string& sure, const std::string& calcel,
                                     std::function<void(bool)> call, std::function<void()> clickSound = {});
/// A copy of `waitTemplate` (a spinner tagged "LoadWait").
engine::GameObject* OverlayShowWait(engine::Scene& scene, const engine::Template& waitTemplate);
/// Destroys one object tagged "LoadWait", if there is one; true when one was found.
bool OverlayHideWait(engine::Scene& scene);
