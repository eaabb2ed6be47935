#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/render/UiLayer.h"

namespace engine {

class Canvas;
class GameObject;
class Scene;
class Transform;

/// Where one element lands on screen, for a sprite painter: layer units (the UiLayer's canvas units).
struct UiSpriteBox {
    glm::vec2 centre{0.0f};
    glm::vec2 size{0.0f};
    glm::vec4 colour{1.0f};  ///< the image's colour with the fades of its parents applied
    float time = 0.0f;       ///< seconds, for painters that animate (glows)
    float fill = 1.0f;       ///< the image's fill amount, 0..1 (rings that fill, bursts that open)
};

/// Draws a named sprite from shapes into the layer.
using UiSpritePainter = std::function<void(UiLayer& ui, const UiSpriteBox& box)>;

/// What the drawer drew of a text, in frame pixels from the bottom-left (tests read the glyphs there).
struct UiDrawnText {
    std::string text;
    std::string language;
    glm::vec2 min{0.0f};  ///< the text box (measured), pixels
    glm::vec2 size{0.0f};
    int pixelSize = 0;  ///< the font size the shaper was asked for
    glm::vec4 colour{1.0f};
};

/// How the canvases are drawn.
struct UiCanvasDrawerDef {
    /// Painters by sprite name; images with a sprite not here are looked up as `spriteFolder/NAME.png`
    /// and fall back to a plain rounded rectangle of their colour.
    std::unordered_map<std::string, UiSpritePainter> painters;
    std::string spriteFolder;
    /// The language texts are shaped for (empty: the device language at each draw).
    std::string language;
};

/// Turns the scene's active canvases into UiLayer draws: canvases by sorting layer ("LayerTop" above
/// all others) then sorting order, each element after its parent, children in order. Images (plain, by
/// painter or from a file), texts (alignment, colour, alpha, scale), buttons (their image) and live
/// particle effects. An image whose object carries a playing VideoPlayer shows the player's picture,
/// decoded at the image's pixel size and uploaded to a texture of its own when it changes (a stopped
/// or failed player leaves the image as it is). The layer must be begun over the same screen the
/// canvases are laid out for.
class UiCanvasDrawer {
public:
    explicit UiCanvasDrawer(UiCanvasDrawerDef def = {});

    /// Draws every active canvas of `scene`; `time` drives animated painters.
    void Draw(const Scene& scene, UiLayer& ui, float time);
    /// The canvases `Draw` visits, bottom first.
    static std::vector<Canvas*> SortedCanvases(const Scene& scene);
    /// Rank of a sorting layer: higher draws on top.
    static int LayerRank(const std::string& layerName);

    /// The texts of the last Draw, in draw order.
    const std::vector<UiDrawnText>& DrawnTexts() const { return drawnTexts_; }
    UiCanvasDrawerDef& Def() { return def_; }

private:
    void DrawTree(const Transform& node, UiLayer& ui, float canvasFactor, float time);
    const UiTexture* SpriteTexture(const std::string& name);
    /// The video picture for an image's object, uploaded when new; nullptr when it has none.
    const UiTexture* VideoTexture(const GameObject& go, glm::vec2 pixelSize);

    struct VideoUpload {
        UiTexture texture;
        std::uint64_t serial = 0;
        int drawnAt = 0;  ///< the Draw call it was last used in (stale ones are dropped)
    };

    UiCanvasDrawerDef def_;
    std::string language_;
    std::unordered_map<std::string, UiTexture> textures_;
    std::unordered_map<std::string, bool> missing_;
    std::vector<UiDrawnText> drawnTexts_;
    std::unordered_map<int, VideoUpload> videos_;  ///< by the player's instance id
    int draws_ = 0;
};

/// The play screen's sprites drawn from shapes: button plates with icons ("button_help",
/// "button_next", "button_skip", "button_round"), the limb rings ("marker_hand", "marker_foot"), the
/// pointing hand, the vibration and sound icons, and the fight's feedback: the impact marks
/// ("impact_block", "impact_hit", "impact_counter"), the hit's edge flash ("flash_vignette") and the
/// counter's progress ring ("counter_ring").
std::unordered_map<std::string, UiSpritePainter> GameSpritePainters();

}  // namespace engine
