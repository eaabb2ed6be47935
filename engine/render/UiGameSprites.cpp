// The play screen's pictures drawn from rounded rectangles and dots: no image files to ship, and
// they stay sharp at every screen size.
#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/render/UiCanvasDrawer.h"

namespace engine {
namespace {

using glm::vec2;
using glm::vec4;

vec4 WithAlpha(vec4 c, float a) { return {c.r, c.g, c.b, c.a * a}; }
glm::vec3 Rgb(const vec4& c) { return {c.r, c.g, c.b}; }

void Disc(UiLayer& ui, vec2 centre, float diameter, const vec4& colour) {
    ui.Rect({.centre = centre, .size = vec2(diameter), .colour = colour, .radius = diameter * 0.5f});
}

void Stroke(UiLayer& ui, vec2 a, vec2 b, float width, const vec4& colour) { ui.Line(a, b, width, colour); }

// An arc of a circle from angle `from` to `to` (radians, counter-clockwise from +x).
void Arc(UiLayer& ui, vec2 centre, float radius, float from, float to, float width, const vec4& colour) {
    ui.Arc(centre, radius, from, to, width, colour);
}

void Chevron(UiLayer& ui, vec2 tip, float height, float width, const vec4& colour) {
    Stroke(ui, tip + vec2(-height * 0.5f, height * 0.5f), tip, width, colour);
    Stroke(ui, tip + vec2(-height * 0.5f, -height * 0.5f), tip, width, colour);
}

// A pill-shaped button plate: soft shadow, a darker lip below, the face and a gloss band on top.
void Plate(UiLayer& ui, const UiSpriteBox& box, vec4 face) {
    float a = box.colour.a;
    vec4 tint = face * vec4(Rgb(box.colour), 1.0f);
    float h = box.size.y;
    float r = h * 0.5f;
    ui.Rect({.centre = box.centre + vec2(0.0f, -h * 0.08f),
             .size = box.size,
             .colour = vec4(0, 0, 0, 0.35f * a),
             .radius = r,
             .softness = h * 0.18f});
    ui.Rect({.centre = box.centre + vec2(0.0f, -h * 0.05f),
             .size = box.size,
             .colour = vec4(Rgb(tint) * 0.7f, a),
             .radius = r});
    ui.Rect(
        {.centre = box.centre, .size = box.size - vec2(0.0f, h * 0.04f), .colour = WithAlpha(tint, a), .radius = r});
    ui.Rect({.centre = box.centre + vec2(0.0f, h * 0.27f),
             .size = vec2(box.size.x - h * 0.7f, h * 0.18f),
             .colour = vec4(1, 1, 1, 0.2f * a),
             .radius = h * 0.09f});
}

// A plate with an icon on its left or right end (the label stays centred over the plate).
vec2 EndSlot(const UiSpriteBox& box, bool right, float insetFraction = 0.5f) {
    float inset = box.size.y * insetFraction;
    return box.centre + vec2((right ? 1.0f : -1.0f) * (box.size.x * 0.5f - inset), box.size.y * 0.02f);
}

void HelpButton(UiLayer& ui, const UiSpriteBox& box) {
    const vec4 green{0.2f, 0.75f, 0.38f, 1.0f};
    Plate(ui, box, green);
    // A first-aid badge: white disc with a green cross.
    float a = box.colour.a, d = box.size.y * 0.44f;
    vec2 c = EndSlot(box, false, 0.32f);
    Disc(ui, c, d, vec4(1, 1, 1, a));
    ui.Rect({.centre = c, .size = vec2(d * 0.56f, d * 0.18f), .colour = WithAlpha(green, a), .radius = d * 0.05f});
    ui.Rect({.centre = c, .size = vec2(d * 0.18f, d * 0.56f), .colour = WithAlpha(green, a), .radius = d * 0.05f});
}

void NextButton(UiLayer& ui, const UiSpriteBox& box) {
    Plate(ui, box, {0.18f, 0.5f, 0.95f, 1.0f});
    float h = box.size.y * 0.32f, w = box.size.y * 0.075f;
    vec2 tip = EndSlot(box, true) + vec2(box.size.y * 0.08f, 0.0f);
    vec4 white{1, 1, 1, box.colour.a};
    Chevron(ui, tip, h, w, white);
    Chevron(ui, tip - vec2(h * 0.55f, 0.0f), h, w, white);
}

void SkipButton(UiLayer& ui, const UiSpriteBox& box) {
    Plate(ui, box, {0.45f, 0.42f, 0.55f, 1.0f});
    // Small and at the very end: the label is centred on this short plate.
    float h = box.size.y * 0.2f, w = box.size.y * 0.06f;
    vec2 tip = EndSlot(box, true, 0.22f);
    vec4 white{1, 1, 1, box.colour.a};
    Chevron(ui, tip - vec2(h * 0.25f, 0.0f), h, w, white);
    Stroke(ui, tip + vec2(h * 0.05f, h * 0.5f), tip + vec2(h * 0.05f, -h * 0.5f), w, white);
}

void RoundButton(UiLayer& ui, const UiSpriteBox& box) {
    float d = std::min(box.size.x, box.size.y), a = box.colour.a;
    ui.Rect({.centre = box.centre + vec2(0.0f, -d * 0.06f),
             .size = vec2(d),
             .colour = vec4(0, 0, 0, 0.3f * a),
             .radius = d * 0.5f,
             .softness = d * 0.16f});
    Disc(ui, box.centre, d, vec4(0.96f, 0.97f, 1.0f, 0.92f * a));
    Disc(ui, box.centre, d * 0.86f, vec4(0.86f, 0.9f, 0.97f, 0.6f * a));
}

// A phone with vibration waves on both sides; crossed out when off.
void Vibration(UiLayer& ui, const UiSpriteBox& box, bool on) {
    float s = std::min(box.size.x, box.size.y) * 0.62f, a = box.colour.a;
    vec4 ink = on ? vec4(0.16f, 0.2f, 0.32f, a) : vec4(0.5f, 0.52f, 0.58f, a);
    vec2 c = box.centre;
    ui.Rect({.centre = c, .size = vec2(s * 0.42f, s * 0.7f), .colour = ink, .radius = s * 0.08f});
    ui.Rect({.centre = c + vec2(0.0f, s * 0.02f),
             .size = vec2(s * 0.3f, s * 0.5f),
             .colour = vec4(0.8f, 0.9f, 1.0f, a),
             .radius = s * 0.03f});
    if (on) {
        for (float side : {-1.0f, 1.0f}) {
            float mid = side < 0 ? 3.14159265f : 0.0f;
            Arc(ui, c, s * 0.36f, mid - 0.55f, mid + 0.55f, s * 0.06f, ink);
            Arc(ui, c, s * 0.5f, mid - 0.5f, mid + 0.5f, s * 0.06f, ink);
        }
    } else {
        vec4 red{0.9f, 0.2f, 0.2f, a};
        Stroke(ui, c + vec2(-s * 0.42f, s * 0.42f), c + vec2(s * 0.42f, -s * 0.42f), s * 0.1f, red);
    }
}

// A limb ring: a soft glow, a ring that breathes and a dot on the limb itself.
void Marker(UiLayer& ui, const UiSpriteBox& box) {
    float d = std::min(box.size.x, box.size.y);
    vec4 c = box.colour;
    float solid = std::min(1.0f, c.a * 1.25f);
    float breathe = 1.0f + 0.06f * std::sin(box.time * 6.0f);
    ui.Rect({.centre = box.centre,
             .size = vec2(d * 0.9f),
             .colour = vec4(Rgb(c), 0.28f * solid),
             .radius = d * 0.45f,
             .softness = d * 0.2f});
    Arc(ui, box.centre, d * 0.38f * breathe, 0.0f, 6.2831853f, d * 0.085f, vec4(1, 1, 1, 0.85f * solid));
    Arc(ui, box.centre, d * 0.38f * breathe, 0.0f, 6.2831853f, d * 0.055f, vec4(Rgb(c), solid));
    Disc(ui, box.centre, d * 0.2f, vec4(1, 1, 1, 0.9f * solid));
    Disc(ui, box.centre, d * 0.14f, vec4(Rgb(c), solid));
}

// A pointing hand whose index fingertip sits at (0.3, 0.9) of its box (the element's pivot).
void PointingHand(UiLayer& ui, const UiSpriteBox& box) {
    float a = box.colour.a;
    if (a <= 0.0f) return;
    vec2 lo = box.centre - box.size * 0.5f;
    auto at = [&](float x, float y) { return lo + box.size * vec2(x, y); };
    auto part = [&](vec2 centre, vec2 size, const vec4& colour, float grow) {
        vec2 sz = box.size * size + vec2(grow);
        ui.Rect({.centre = centre, .size = sz, .colour = colour, .radius = std::min(sz.x, sz.y) * 0.5f});
    };
    const vec4 outline{0.12f, 0.1f, 0.14f, a};
    const vec4 skin{1.0f, 0.86f, 0.72f, a};
    float o = std::min(box.size.x, box.size.y) * 0.06f;
    struct Piece {
        vec2 centre, size;
    };
    const Piece pieces[] = {
        {at(0.3f, 0.66f), {0.2f, 0.5f}},     // index finger, up to the tip
        {at(0.56f, 0.28f), {0.6f, 0.44f}},   // palm
        {at(0.46f, 0.46f), {0.17f, 0.22f}},  // folded fingers
        {at(0.62f, 0.46f), {0.17f, 0.2f}},  {at(0.77f, 0.42f), {0.15f, 0.18f}},
        {at(0.2f, 0.3f), {0.26f, 0.14f}},  // thumb
    };
    ui.Rect({.centre = at(0.55f, 0.35f) + vec2(o, -o),
             .size = box.size * vec2(0.75f, 0.6f),
             .colour = vec4(0, 0, 0, 0.25f * a),
             .radius = box.size.x * 0.2f,
             .softness = o * 3.0f});
    for (const Piece& p : pieces) part(p.centre, p.size, outline, o * 2.0f);
    for (const Piece& p : pieces) part(p.centre, p.size, skin, 0.0f);
}

// A loudspeaker with sound waves; crossed out when off.
void Speaker(UiLayer& ui, const UiSpriteBox& box, bool on) {
    float s = std::min(box.size.x, box.size.y) * 0.62f, a = box.colour.a;
    vec4 ink = on ? vec4(0.16f, 0.2f, 0.32f, a) : vec4(0.5f, 0.52f, 0.58f, a);
    vec2 c = box.centre + vec2(-s * 0.16f, 0.0f);
    ui.Rect(
        {.centre = c + vec2(-s * 0.16f, 0.0f), .size = vec2(s * 0.2f, s * 0.3f), .colour = ink, .radius = s * 0.04f});
    // The cone: strokes fanning out from the box to a wide mouth.
    for (float y = -0.3f; y <= 0.3f; y += 0.06f)
        Stroke(ui, c + vec2(-s * 0.08f, y * 0.45f * s), c + vec2(s * 0.14f, y * s), s * 0.07f, ink);
    vec2 mouth = c + vec2(s * 0.2f, 0.0f);
    if (on) {
        Arc(ui, mouth, s * 0.2f, -0.7f, 0.7f, s * 0.06f, ink);
        Arc(ui, mouth, s * 0.36f, -0.65f, 0.65f, s * 0.06f, ink);
    } else {
        vec4 red{0.9f, 0.2f, 0.2f, a};
        Stroke(ui, box.centre + vec2(-s * 0.42f, s * 0.42f), box.centre + vec2(s * 0.42f, -s * 0.42f), s * 0.1f, red);
    }
}

// --- the fight's feedback: `fill` runs 0 -> 1 over a mark's life, `colour.a` fades it ---

// Rays from the centre: `count` strokes between radii `inner` and `outer`, every other one shorter.
void Rays(UiLayer& ui, vec2 centre, int count, float inner, float outer, float width, const vec4& colour, float turn) {
    for (int i = 0; i < count; ++i) {
        float t = turn + 6.2831853f * static_cast<float>(i) / static_cast<float>(count);
        float reach = i % 2 ? inner + (outer - inner) * 0.6f : outer;
        vec2 dir{std::cos(t), std::sin(t)};
        Stroke(ui, centre + dir * inner, centre + dir * reach, width * (i % 2 ? 0.7f : 1.0f), colour);
    }
}

// A block: a clank of cool sparks, a thin ring snapping open and a white point.
void ImpactBlock(UiLayer& ui, const UiSpriteBox& box) {
    float d = std::min(box.size.x, box.size.y), a = box.colour.a, f = box.fill;
    vec4 c = box.colour;
    ui.Rect({.centre = box.centre,
             .size = vec2(d * 0.5f),
             .colour = vec4(Rgb(c), 0.35f * a),
             .radius = d * 0.25f,
             .softness = d * 0.15f});
    Arc(ui, box.centre, d * (0.22f + 0.14f * f), 0.0f, 6.2831853f, d * 0.03f, vec4(1, 1, 1, 0.9f * a));
    Rays(ui, box.centre, 8, d * (0.12f + 0.1f * f), d * (0.3f + 0.14f * f), d * 0.035f, vec4(Rgb(c), a), 0.4f);
    Disc(ui, box.centre, d * 0.1f * (1.0f - 0.5f * f), vec4(1, 1, 1, a));
}

// A hit: a red splat, blobs thrown off to one side, a dark core.
void ImpactHit(UiLayer& ui, const UiSpriteBox& box) {
    float d = std::min(box.size.x, box.size.y), a = box.colour.a, f = box.fill;
    vec4 c = box.colour;
    vec4 dark{c.r * 0.45f, c.g * 0.3f, c.b * 0.3f, a};
    struct Blob {
        float x, y, size;
    };
    static const Blob kBlobs[] = {{0.0f, 0.0f, 0.34f},    {0.16f, 0.08f, 0.2f},   {-0.14f, 0.1f, 0.18f},
                                  {0.05f, -0.16f, 0.2f},  {-0.1f, -0.12f, 0.15f}, {0.3f, 0.16f, 0.09f},
                                  {-0.28f, 0.22f, 0.07f}, {0.26f, -0.24f, 0.08f}, {-0.34f, -0.06f, 0.06f},
                                  {0.38f, -0.02f, 0.05f}};
    float spread = 1.0f + 0.5f * f;
    for (const Blob& b : kBlobs) Disc(ui, box.centre + vec2(b.x, b.y) * d * spread, b.size * d, vec4(Rgb(c), a));
    Disc(ui, box.centre, d * 0.2f, dark);
    Disc(ui, box.centre + vec2(-d * 0.04f, d * 0.05f), d * 0.07f, vec4(1.0f, 0.75f, 0.7f, 0.8f * a));
}

// A counter: a golden burst, long rays, a wide ring and a white-hot core.
void ImpactCounter(UiLayer& ui, const UiSpriteBox& box) {
    float d = std::min(box.size.x, box.size.y), a = box.colour.a, f = box.fill;
    vec4 c = box.colour;
    ui.Rect({.centre = box.centre,
             .size = vec2(d * 0.8f),
             .colour = vec4(Rgb(c), 0.45f * a),
             .radius = d * 0.4f,
             .softness = d * 0.25f});
    Rays(ui, box.centre, 16, d * (0.1f + 0.12f * f), d * (0.42f + 0.06f * f), d * 0.04f, vec4(Rgb(c), a), 0.0f);
    Arc(ui, box.centre, d * (0.2f + 0.2f * f), 0.0f, 6.2831853f, d * 0.035f, vec4(1, 1, 1, 0.85f * a));
    Disc(ui, box.centre, d * 0.2f, vec4(1.0f, 0.95f, 0.7f, a));
    Disc(ui, box.centre, d * 0.11f, vec4(1, 1, 1, a));
}

// The hit's flash: the screen's edges glow red, the middle stays clear.
void FlashVignette(UiLayer& ui, const UiSpriteBox& box) {
    vec2 lo = box.centre - box.size * 0.5f, hi = box.centre + box.size * 0.5f;
    float edge = std::min(box.size.x, box.size.y) * 0.22f;
    vec4 c = box.colour;
    auto band = [&](vec2 centre, vec2 size) {
        ui.Rect({.centre = centre, .size = size, .colour = c, .softness = edge});
    };
    band({lo.x, box.centre.y}, {edge * 1.6f, box.size.y + edge * 4.0f});
    band({hi.x, box.centre.y}, {edge * 1.6f, box.size.y + edge * 4.0f});
    band({box.centre.x, lo.y}, {box.size.x + edge * 4.0f, edge * 1.6f});
    band({box.centre.x, hi.y}, {box.size.x + edge * 4.0f, edge * 1.6f});
}

// The counter's progress: a faint track and an arc that fills clockwise from the top.
void CounterRing(UiLayer& ui, const UiSpriteBox& box) {
    float d = std::min(box.size.x, box.size.y), a = box.colour.a, f = box.fill;
    float radius = d * 0.44f, width = d * 0.075f;
    const float top = 1.5707963f;
    Arc(ui, box.centre, radius, 0.0f, 6.2831853f, width * 1.3f, vec4(0.05f, 0.05f, 0.1f, 0.45f * a));
    if (f <= 0.0f) return;
    float end = top - 6.2831853f * f;
    Arc(ui, box.centre, radius, top, end, width, box.colour);
    // A bright head where the fill has got to.
    vec2 head = box.centre + radius * vec2(std::cos(end), std::sin(end));
    Disc(ui, head, width * 1.6f, vec4(1, 1, 1, 0.9f * a));
}

}  // namespace

std::unordered_map<std::string, UiSpritePainter> GameSpritePainters() {
    return {
        {"button_help", HelpButton},
        {"button_next", NextButton},
        {"button_skip", SkipButton},
        {"button_round", RoundButton},
        {"vibration_on", [](UiLayer& ui, const UiSpriteBox& b) { Vibration(ui, b, true); }},
        {"vibration_off", [](UiLayer& ui, const UiSpriteBox& b) { Vibration(ui, b, false); }},
        {"marker_hand", Marker},
        {"marker_foot", Marker},
        {"pointing_hand", PointingHand},
        {"sound_on", [](UiLayer& ui, const UiSpriteBox& b) { Speaker(ui, b, true); }},
        {"sound_off", [](UiLayer& ui, const UiSpriteBox& b) { Speaker(ui, b, false); }},
        {"impact_block", ImpactBlock},
        {"impact_hit", ImpactHit},
        {"impact_counter", ImpactCounter},
        {"flash_vignette", FlashVignette},
        {"counter_ring", CounterRing},
    };
}

}  // namespace engine
