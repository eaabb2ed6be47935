#pragma once

#include <glm/glm.hpp>

namespace engine {
class Button;
class GameObject;
class Image;
class RectTransform;
class Scene;
class Text;
class Transform;
}  // namespace engine

/// The one set of helpers the interface templates are built with. Sizes and positions are canvas units
/// of the 1080 x 1920 reference screen, origin bottom-left; anchors are fractions of the parent.
namespace content::ui {

inline constexpr glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};

/// A rectangle under `parent` with both anchor corners at `anchor`.
engine::RectTransform* Rect(engine::Scene& scene, const char* name, engine::Transform& parent, glm::vec2 anchor,
                            glm::vec2 pivot, glm::vec2 position, glm::vec2 size);
/// A rectangle under `parent` spanning `lo`..`hi` of it, plus `size` beyond the span, pivot centred.
engine::RectTransform* Span(engine::Scene& scene, const char* name, engine::Transform& parent, glm::vec2 lo,
                            glm::vec2 hi, glm::vec2 size = {0.0f, 0.0f});
/// A rectangle filling its parent.
engine::RectTransform* Stretch(engine::Scene& scene, const char* name, engine::Transform& parent);
/// A text on `rect`; labels do not take presses.
engine::Text* Label(engine::RectTransform& rect, const char* text, int fontSize, glm::vec4 colour = kWhite);
/// A picture (a sprite, or a plain colour when `sprite` is empty) on `rect`.
engine::Image* Picture(engine::RectTransform& rect, const char* sprite, glm::vec4 colour = kWhite,
                       bool takesPresses = true);
/// A button with a plate picture and, when `label` is given, a label filling it (`labelOut` gets it).
engine::Button* LabelledButton(engine::Scene& scene, const char* name, engine::Transform& parent, glm::vec2 anchor,
                               glm::vec2 pivot, glm::vec2 position, glm::vec2 size, const char* sprite,
                               const char* label, engine::Text** labelOut);
/// A top-level canvas scaled to the screen (width and height matched half and half) in front of the
/// camera, drawn above canvases of a lower `sortingOrder`.
engine::GameObject* ScreenCanvas(engine::Scene& scene, const char* name, int sortingOrder);

}  // namespace content::ui
