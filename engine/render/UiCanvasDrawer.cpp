/*
 * Walks the scene's UI objects once per Draw and issues the matching UiLayer calls. The outermost
 * canvases are collected and sorted bottom first, then each one's transform tree is drawn
 * recursively, parent before children, so later calls land on top. Rectangles are laid out in
 * screen pixels and divided by the layer's scale just before drawing. Sprite textures are cached
 * by name across draws, while video textures last only as long as consecutive draws keep using
 * them. The text language is settled at the start of Draw, before any tree is visited.
 */
#include "engine/render/UiCanvasDrawer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/platform/Device.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/ParticleEffect.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/video/VideoPlayer.h"

namespace engine {
namespace {

// Where a text sits in its rectangle: the point of the rectangle and the matching pivot of the text box.
glm::vec2 AlignmentFraction(TextAnchor a) {
    // Fractions run from the lower left, so y = 1 is the top edge. The same pair serves as the
    // point in the rectangle and as the text's pivot: UpperCenter puts the middle of the text's
    // top edge on the middle of the rectangle's top edge.
    switch (a) {
        case TextAnchor::LowerLeft:
            return {0.0f, 0.0f};
        case TextAnchor::LowerCenter:
            return {0.5f, 0.0f};
        case TextAnchor::MiddleLeft:
            return {0.0f, 0.5f};
        case TextAnchor::MiddleCenter:
            return {0.5f, 0.5f};
        case TextAnchor::UpperLeft:
            return {0.0f, 1.0f};
        case TextAnchor::UpperCenter:
            return {0.5f, 1.0f};
    }
    // A value without a case above is centred both ways.
    return {0.5f, 0.5f};
}

// A confetti palette around the effect's own colour, so a burst reads as a celebration.
glm::vec4 ConfettiColour(const glm::vec4& base, size_t i) {
    static const glm::vec4 kOthers[] = {
        {1.0f, 0.35f, 0.55f, 1.0f}, {0.3f, 0.85f, 1.0f, 1.0f}, {0.55f, 1.0f, 0.45f, 1.0f}};
    // The palette repeats every four particles: 0 and 4 keep the base colour, while 5 gives 5 % 4
    // - 1 = 0, the first of the others.
    if (i % 4 == 0) return base;
    glm::vec4 c = kOthers[i % 4 - 1];
    // The palette's own alpha is dropped so that a translucent effect stays equally translucent in
    // all four colours.
    c.a = base.a;
    return c;
}

}  // namespace

UiCanvasDrawer::UiCanvasDrawer(UiCanvasDrawerDef def) : def_(std::move(def)) {}

int UiCanvasDrawer::LayerRank(const std::string& layerName) {
    // The overlay layer sits above every other; unnamed layers share the default rank.
    if (layerName == "LayerTop") return 1;
    return 0;
}

std::vector<Canvas*> UiCanvasDrawer::SortedCanvases(const Scene& scene) {
    std::vector<Canvas*> canvases;
    for (Component* c : scene.LiveComponents()) {
        auto* canvas = dynamic_cast<Canvas*>(c);
        if (!canvas || !canvas->enabled || !canvas->gameObject().activeInHierarchy()) continue;
        if (!canvas->gameObject().GetComponent<RectTransform>()) continue;
        // A canvas nested in another is drawn as part of its parent's tree.
        const Transform* up = canvas->transform().Parent();
        // Looks at the whole chain of ancestors, not just the direct parent, since plain objects
        // may sit between two canvases. A nested canvas is therefore drawn with the outer one's
        // scale factor, and its own sorting order plays no part.
        bool nested = false;
        for (; up; up = up->Parent()) nested = nested || up->gameObject().GetComponent<Canvas>() != nullptr;
        if (!nested) canvases.push_back(canvas);
    }
    // Layer rank decides first and sorting order only breaks ties within a rank: order 0 on
    // "LayerTop" still lands above order 100 elsewhere. The stable sort keeps full ties in the
    // scene's component order, so they don't swap between draws.
    std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
        int ra = LayerRank(a->sortingLayerName), rb = LayerRank(b->sortingLayerName);
        return ra != rb ? ra < rb : a->sortingOrder < b->sortingOrder;
    });
    return canvases;
}

void UiCanvasDrawer::Draw(const Scene& scene, UiLayer& ui, float time) {
    drawnTexts_.clear();
    // Must advance before the trees are drawn: VideoTexture stamps its entries with this number,
    // and the clean-up at the end drops those with an older stamp.
    ++draws_;
    language_ = def_.language.empty() ? Device::SystemLanguage() : def_.language;
    if (language_.empty()) language_ = "en";
    for (Canvas* canvas : SortedCanvases(scene)) DrawTree(canvas->transform(), ui, canvas->ScaleFactor(), time);
    // Players not drawn this time (stopped, hidden, destroyed) give their textures back.
    std::erase_if(videos_, [this](const auto& entry) { return entry.second.drawnAt != draws_; });
}

const UiTexture* UiCanvasDrawer::VideoTexture(const GameObject& go, glm::vec2 pixelSize) {
    VideoPlayer* player = go.GetComponent<VideoPlayer>();
    if (!player || !player->isPrepared()) return nullptr;
    // Decoded at the size it is shown at, so scaling happens once, in the decoder.
    player->SetOutputSize(static_cast<int>(std::lround(pixelSize.x)), static_cast<int>(std::lround(pixelSize.y)));
    const VideoFrame* frame = player->FetchFrame();
    if (!frame || frame->rgba.empty()) return nullptr;
    // A player seen for the first time gets an entry with an empty texture, which forces the first
    // upload below. After that only a changed frame serial uploads again.
    VideoUpload& upload = videos_[player->GetInstanceID()];
    if (!upload.texture.texture || upload.serial != player->frameSerial()) {
        UiLayer::UpdateTexture(upload.texture, frame->width, frame->height, frame->rgba.data());
        upload.serial = player->frameSerial();
    }
    upload.drawnAt = draws_;
    return &upload.texture;
}

const UiTexture* UiCanvasDrawer::SpriteTexture(const std::string& name) {
    // A texture of a lost context reads empty: the file is read again for the new one.
    if (auto it = textures_.find(name); it != textures_.end() && it->second.texture) return &it->second;
    // Without a folder the name is not marked as missing, so a folder set later through Def()
    // still gets its lookup.
    if (def_.spriteFolder.empty() || missing_.count(name)) return nullptr;
    std::string path = def_.spriteFolder + "/" + name + ".png";
    // With an error code, a failed file query counts as "not there" instead of throwing in the
    // middle of a draw.
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        if (auto loaded = UiLayer::LoadTexture(path)) return &(textures_[name] = std::move(loaded.Value()));
    }
    missing_[name] = true;  // looked for once
    return nullptr;
}

void UiCanvasDrawer::DrawTree(const Transform& node, UiLayer& ui, float canvasFactor, float time) {
    const GameObject& go = node.gameObject();
    // An inactive object ends the walk here, so its whole subtree is skipped. An active one
    // without a RectTransform draws nothing itself but still passes the walk on to its children.
    if (!go.activeInHierarchy()) return;
    const RectTransform* rect = go.GetComponent<RectTransform>();
    if (rect) {
        const float toLayer = 1.0f / ui.Scale();
        ScreenRect box = rect->ScreenRectangle();
        glm::vec2 centre = box.Center() * toLayer;
        glm::vec2 size = box.size * toLayer;
        // The scale the element's parents and itself apply (pulses), read off its laid-out size.
        glm::vec2 own = rect->RectSize() * canvasFactor;
        // For example, a height of 100 at canvas factor 2 gives 200; if the box on screen is 220
        // high, the scale is 1.1. Width stands in when the height is close to zero, and 1 when
        // both are, which avoids dividing by zero.
        float scale = own.y > 1e-4f ? box.size.y / own.y : (own.x > 1e-4f ? box.size.x / own.x : 1.0f);

        if (const Image* image = go.GetComponent<Image>(); image && image->enabled && image->color.a > 0.0f) {
            UiSpriteBox sprite{.centre = centre,
                               .size = size,
                               .colour = image->color,
                               .time = time,
                               .fill = std::clamp(image->fillAmount, 0.0f, 1.0f)};
            auto painter = image->sprite.empty() ? def_.painters.end() : def_.painters.find(image->sprite);
            // The first source that yields a picture wins: video frame, painter, file, then a
            // plain rectangle. A player with no frame yet falls through to the image's usual look.
            if (const UiTexture* video = VideoTexture(go, box.size)) {
                ui.Image({.texture = video, .centre = centre, .size = size, .colour = image->color});
            } else if (painter != def_.painters.end()) {
                painter->second(ui, sprite);
            } else if (const UiTexture* texture = image->sprite.empty() ? nullptr : SpriteTexture(image->sprite)) {
                ui.Image({.texture = texture, .centre = centre, .size = size, .colour = image->color});
            } else {
                // Stretched panels (backdrops) keep square corners; boxes and plates get soft round ones.
                bool stretched = rect->anchorMin != rect->anchorMax;
                float radius = stretched ? 0.0f : std::min(size.x, size.y) * 0.12f;
                ui.Rect({.centre = centre, .size = size, .colour = image->color, .radius = radius});
            }
        }
        if (const Text* text = go.GetComponent<Text>();
            text && text->enabled && !text->text.empty() && text->color.a > 0.0f) {
            glm::vec2 f = AlignmentFraction(text->alignment);
            // Font size 40 at canvas factor 2 and scale 1.1 is 88 pixels; on a layer of scale 2
            // that is asked for as 44 units.
            float fontPixels = static_cast<float>(text->fontSize) * canvasFactor * scale;
            UiTextDef def{.text = text->text,
                          .position = (box.min + box.size * f) * toLayer,
                          .pivot = f,
                          .size = fontPixels * toLayer,
                          .colour = text->color,
                          .language = language_};
            ui.Text(def);
            // Measured in layer units and turned back into pixels, because the DrawnTexts records
            // are in frame pixels.
            glm::vec2 measured = ui.MeasureText(def) * ui.Scale();
            drawnTexts_.push_back({.text = text->text,
                                   .language = language_,
                                   .min = def.position * ui.Scale() - f * measured,
                                   .size = measured,
                                   .pixelSize = std::max(1, static_cast<int>(std::lround(def.size * ui.Scale()))),
                                   .colour = text->color});
        }
        if (const ParticleEffect* effect = go.GetComponent<ParticleEffect>(); effect && effect->IsPlaying()) {
            glm::vec2 origin = rect->ScreenPointOf(rect->pivot);
            const auto& particles = effect->Particles();
            for (size_t i = 0; i < particles.size(); ++i) {
                const auto& p = particles[i];
                // Falls from 1 at birth to 0 at the end of the lifetime; the lower bound keeps a
                // zero lifetime from dividing by zero. At age 1.5 of 2 it is 0.25, so the fade
                // below halves the alpha.
                float life = std::clamp(1.0f - p.age / std::max(effect->lifetime, 1e-3f), 0.0f, 1.0f);
                glm::vec4 c = ConfettiColour(effect->color, i);
                c.a *= std::min(1.0f, life * 2.0f);  // full until half-life, then fading out
                float diameter = (18.0f + static_cast<float>(i % 3) * 8.0f) * canvasFactor * toLayer;
                ui.Particle((origin + p.position * canvasFactor * scale) * toLayer, diameter, c);
            }
        }
    }
    for (const Transform* child : node.Children()) DrawTree(*child, ui, canvasFactor, time);
}

}  // namespace engine
