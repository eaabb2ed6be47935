/*
 * Builds the promotion view and the hub child that controls it. AddPromoChild gives the controller
 * a template of the view, the built-in list as text and the clip folder; no view exists until that
 * template is instantiated. Each view consists of a plate, a video and two lines of text, handed
 * to a SelfGameAD on its root, and a press on the plate ends in that component.
 */
#include "content/ads/PromoTemplates.h"

#include <utility>

#include "ads/SelfADController.h"
#include "ads/SelfGameAD.h"
#include "content/AssetPath.h"
#include "content/ui/UiBuilder.h"
#include "engine/assets/AssetFS.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/video/VideoPlayer.h"

namespace content {

namespace {

// The built-in list is a small text file; anything larger is not ours.
constexpr std::size_t kMaxDefaultBytes = 64 * 1024;

// Returns the text as stored, without decoding it. A failed read is logged and gives an empty
// string, so the hub is still created, but the caller cannot tell a failure from an empty file.
std::string ReadDefaultData() {
    const std::string path = AssetPath("promo/SelfGameDefault.b64");
    auto text = engine::assets::ReadFile(path, kMaxDefaultBytes);
    if (!text) {
        engine::Log("promotion: " + text.Error());
        return "";
    }
    return text.Value();
}

}  // namespace

// The packed assets carry the clips in selfClip/; the source tree has them in the build tree.
std::string PromoClipFolder() { return engine::assets::Mounted() ? AssetPath("selfClip") : CP_PROMO_CLIP_DIR; }

// The folder is moved into the template and copied from there into each view, so one template can
// be instantiated repeatedly.
engine::Template SelfGameADTemplate(std::string clipFolder) {
    return {[clipFolder = std::move(clipFolder)](engine::Scene& scene, engine::Transform* parent) {
        engine::GameObject* root = scene.CreateGameObject("SelfGameAD", parent);
        engine::RectTransform* rootRect = root->AddComponent<engine::RectTransform>();
        rootRect->Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {360.0f, 300.0f});
        engine::Transform& at = root->transform();

        // The plate takes the press for the whole view.
        engine::RectTransform* plate = ui::Stretch(scene, "Plate", at);
        ui::Picture(*plate, "", {0.07f, 0.09f, 0.15f, 0.88f});
        engine::Button* button = plate->gameObject().AddComponent<engine::Button>();

        // The rows fill the height of 300 from the top: the video, 189 high for its 336 width
        // (16:9), runs from 12 to 201, the name from 204 to 250 and the title from 250 to 288.
        // Making one taller means moving those below it.
        engine::RectTransform* video =
            ui::Rect(scene, "Video", at, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -12.0f}, {336.0f, 189.0f});
        ui::Picture(*video, "", ui::kWhite, false);
        engine::VideoPlayer* player = video->gameObject().AddComponent<engine::VideoPlayer>();

        engine::RectTransform* nameRect =
            ui::Rect(scene, "Name", at, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -204.0f}, {344.0f, 46.0f});
        engine::Text* name = ui::Label(*nameRect, "", 34);
        engine::RectTransform* titleRect =
            ui::Rect(scene, "Title", at, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -250.0f}, {344.0f, 38.0f});
        engine::Text* title = ui::Label(*titleRect, "", 19, {1.0f, 0.88f, 0.45f, 1.0f});

        // The item list names the four children but not the root, which carries this component
        // itself.
        SelfGameAD* ad = root->AddComponent<SelfGameAD>([&](SelfGameAD& a) {
            a.allBlockItem = {engine::Ref<engine::GameObject>(&plate->gameObject()),
                              engine::Ref<engine::GameObject>(&video->gameObject()),
                              engine::Ref<engine::GameObject>(&nameRect->gameObject()),
                              engine::Ref<engine::GameObject>(&titleRect->gameObject())};
            a.adName = name;
            a.adTitle = title;
            a.videoPlayer = player;
            a.clipFolder = clipFolder;
        });
        engine::Ref<SelfGameAD> self(ad);
        button->onClick = [self] {
            if (self) self->Btn_ClickAD();
        };
        return root;
    }};
}

// The list file is read during this call, so its cost falls on the creation of the hub.
SelfADController* AddPromoChild(engine::Scene& scene, engine::Transform& hub) {
    return scene.CreateGameObject("SelfAD", &hub)->AddComponent<SelfADController>([](SelfADController& c) {
        c.AdShowObj = SelfGameADTemplate();
        c.defaultData = ReadDefaultData();
        c.clipFolder = PromoClipFolder();
    });
}

}  // namespace content
