/*
 * Builds interface objects from code, in layers: rectangles first, then graphics placed on them,
 * then whole buttons and canvases. Rect and Span each create a child object with a RectTransform,
 * while Label and Picture add a component to an object that already exists. LabelledButton
 * combines these, and ScreenCanvas makes the parentless root that such objects can hang under. The
 * pointers returned refer to components and objects held by the scene's objects, so callers don't
 * delete them.
 */
#include "content/ui/UiBuilder.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace content::ui {

engine::RectTransform* Rect(engine::Scene& scene, const char* name, engine::Transform& parent, glm::vec2 anchor,
                            glm::vec2 pivot, glm::vec2 position, glm::vec2 size) {
    engine::GameObject* go = scene.CreateGameObject(name, &parent);
    // Both anchor corners get the same point, so the rectangle does not grow with its parent and
    // `size` is its actual size.
    return go->AddComponent<engine::RectTransform>(
        [&](engine::RectTransform& r) { r.Set(anchor, anchor, pivot, position, size); });
}

engine::RectTransform* Span(engine::Scene& scene, const char* name, engine::Transform& parent, glm::vec2 lo,
                            glm::vec2 hi, glm::vec2 size) {
    engine::GameObject* go = scene.CreateGameObject(name, &parent);
    return go->AddComponent<engine::RectTransform>([&](engine::RectTransform& r) {
        // With separate corners the parent's size counts too: a span from 0 to 0.5 of a parent
        // 1000 wide, with a size of 20, is 520 wide.
        r.Set(lo, hi, {0.5f, 0.5f}, {0.0f, 0.0f}, size);
    });
}

engine::RectTransform* Stretch(engine::Scene& scene, const char* name, engine::Transform& parent) {
    return Span(scene, name, parent, {0.0f, 0.0f}, {1.0f, 1.0f});
}

engine::Text* Label(engine::RectTransform& rect, const char* text, int fontSize, glm::vec4 colour) {
    return rect.gameObject().AddComponent<engine::Text>([&](engine::Text& t) {
        t.text = text;
        t.fontSize = fontSize;
        t.color = colour;
        // A label usually lies over the control it names; as a press target it would catch the
        // press meant for the picture below.
        t.raycastTarget = false;
    });
}

engine::Image* Picture(engine::RectTransform& rect, const char* sprite, glm::vec4 colour, bool takesPresses) {
    return rect.gameObject().AddComponent<engine::Image>([&](engine::Image& i) {
        i.sprite = sprite;
        i.color = colour;
        i.raycastTarget = takesPresses;
    });
}

engine::Button* LabelledButton(engine::Scene& scene, const char* name, engine::Transform& parent, glm::vec2 anchor,
                               glm::vec2 pivot, glm::vec2 position, glm::vec2 size, const char* sprite,
                               const char* label, engine::Text** labelOut) {
    // The picture and the button share one object, and the picture keeps its default of taking
    // presses, which gives the button its pressable area.
    engine::RectTransform* rect = Rect(scene, name, parent, anchor, pivot, position, size);
    Picture(*rect, sprite);
    engine::Button* button = rect->gameObject().AddComponent<engine::Button>();
    // A null label makes a picture-only button and leaves `*labelOut` untouched, so a caller
    // passing both must initialise its pointer.
    if (label) {
        engine::Text* text = Label(*Stretch(scene, "Text", rect->transform()), label, 64);
        if (labelOut) *labelOut = text;
    }
    return button;
}

engine::GameObject* ScreenCanvas(engine::Scene& scene, const char* name, int sortingOrder) {
    engine::GameObject* root = scene.CreateGameObject(name);
    root->AddComponent<engine::RectTransform>();
    root->AddComponent<engine::CanvasScaler>([](engine::CanvasScaler& s) { s.matchWidthOrHeight = 0.5f; });
    root->AddComponent<engine::Canvas>([sortingOrder](engine::Canvas& c) {
        c.planeDistance = 1.0f;
        c.sortingOrder = sortingOrder;
    });
    return root;
}

}  // namespace content::ui
