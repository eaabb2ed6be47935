/*
 * Gives game code one access point to the services that sit as named children of a persistent
 * object. Awake stores the hub in a slot of the engine context; the static getters read that slot,
 * look the service up by child name and keep it in the hub's own Ref fields. The other methods
 * mostly forward: overlays receive the hub's scene and templates, vibration is gated by a Prefs
 * entry, and delayed calls are handed to a component's Invoke. Until Awake has run the getters
 * return nullptr, so callers test the result.
 */
#include "game/GlobalHandle.h"

#include "ads/AD.h"
#include "ads/PromoShowLayer.h"
#include "audio/Sound.h"

#include "engine/core/Context.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/platform/BuildSettings.h"
#include "engine/platform/Device.h"
#include "engine/platform/Prefs.h"
#include "engine/render/ScreenshotRequest.h"
#include "game/GameDefine.h"
#include "online/PlatformMessage.h"
#include "online/Web.h"
#include "platform/android/NativeCall.h"
#include "storage/SQL.h"
#include "text/LanguageManage.h"
#include "ui/GameOverlays.h"

namespace {
// The hub of a context's run (a Ref: it reads empty once the hub is gone).
struct HubSlot {
    engine::Ref<GlobalHandle> instance;
};
}  // namespace

GlobalHandle* GlobalHandle::Instance() { return engine::Context::Current().Get<HubSlot>().instance.Get(); }

template <class T>
T* GlobalHandle::Lookup(engine::Ref<T>& cache, const char* childName) {
    GlobalHandle* hub = Instance();
    if (!hub) return nullptr;
    if (!cache) {
        engine::Transform* child = hub->transform().Find(childName);
        if (!child) {
            // A set-up fault of the hub template: say so and hand back nothing.
            engine::Log(std::string("hub has no child \"") + childName + "\"");
            return nullptr;
        }
        // Filled on first use, so later calls skip the child search for as long as the Ref holds.
        cache.Reset(child->gameObject().GetComponent<T>());
    }
    return cache.Get();
}

::GameDefine* GlobalHandle::GameDefine() {
    // Tested here as well as in Lookup, because the cache passed along is a member of the hub and
    // cannot be reached through a null pointer.
    GlobalHandle* hub = Instance();
    return hub ? Lookup(hub->gameDefine, "GameDefine") : nullptr;
}

::SQL* GlobalHandle::SQL() {
    GlobalHandle* hub = Instance();
    return hub ? Lookup(hub->gameSQL, "SQL") : nullptr;
}

::PlatformMessage* GlobalHandle::PlatformMessage() {
    GlobalHandle* hub = Instance();
    return hub ? Lookup(hub->platformMessage, "PlatformMessage") : nullptr;
}

::Web* GlobalHandle::Web() {
    GlobalHandle* hub = Instance();
    return hub ? Lookup(hub->gameWeb, "Web") : nullptr;
}

::Sound* GlobalHandle::Sound() {
    GlobalHandle* hub = Instance();
    return hub ? Lookup(hub->gameSound, "Sound") : nullptr;
}

::AD* GlobalHandle::AD() {
    GlobalHandle* hub = Instance();
    return hub ? Lookup(hub->gameAD, "AD") : nullptr;
}

PromoShowLayer* GlobalHandle::SelfADController() {
    GlobalHandle* hub = Instance();
    return hub ? Lookup(hub->selfAD, "SelfAD") : nullptr;
}

void GlobalHandle::ShowTip(const std::string& tipString, std::function<void()> removeCall) {
    OverlayShowTip(gameObject().scene(), gameTipShow, tipString, std::move(removeCall));
}

void GlobalHandle::ShowAlert(const std::string& content, const std::string& sure, const std::string& calcel,
                             std::function<void(bool)> call) {
    OverlayShowAlert(gameObject().scene(), gameAlertShow, content, sure, calcel, std::move(call), ButtonSound());
}

std::function<void()> GlobalHandle::ButtonSound() {
    // Captures nothing and finds the sound player at the moment of the press, so an overlay may
    // keep this function longer than the hub lives.
    return [] { PlayEffect(&::Sound::Sound_Btn); };
}

void GlobalHandle::PlayEffect(void (::Sound::*effect)()) {
    if (::Sound* sound = GlobalHandle::Sound()) (sound->*effect)();
}

void GlobalHandle::ShowWait() { OverlayShowWait(gameObject().scene(), gameWaitShow); }

void GlobalHandle::HideWait() { OverlayHideWait(gameObject().scene()); }

std::string GlobalHandle::GetLocalLanguage(const std::string& Key) { return LanguageManage::GetLanguageByKey(Key); }

void GlobalHandle::Awake() { gameObject().scene().context().Get<HubSlot>().instance.Reset(this); }

void GlobalHandle::Start() {
    gameObject().scene().DontDestroyOnLoad(&gameObject());
    engine::Device::SetScreenSleepAllowed(false);
    // Either value ends the 0 state, which is what WaitForAdsSetting polls for before it shows the
    // banner or gives up.
    needShowAD = CP_SHOW_AD == 1 ? 1 : -1;
    NativeCall::Instance().RegPlayOpenADinfo(needShowAD == 1 ? "YES" : "NO");
}

void GlobalHandle::DelayCall(float time, std::function<void()> Call, engine::Ref<engine::Component> behaviourCall) {
    // An empty Ref cannot be asked, and a component about to be destroyed would take the call with
    // it; in both cases the hub runs it.
    engine::Component* owner = behaviourCall && !behaviourCall->IsDestroyPending() ? behaviourCall.Get() : this;
    owner->Invoke(time, std::move(Call));
}

// Only the exact text OFF gives false, so a key that was never written counts as on.
bool GlobalHandle::GettVibrationState() const { return engine::Prefs::GetString(kVibrationKey) != "OFF"; }

void GlobalHandle::SetVibrationState(bool state) { engine::Prefs::SetString(kVibrationKey, state ? "ON" : "OFF"); }

void GlobalHandle::PhoneVibration(const std::string& level) {
    std::string stored = engine::Prefs::GetString(kVibrationKey);
    // Empty means the switch was never used and counts as on, in line with GettVibrationState.
    if (stored.empty() || stored == "ON") NativeCall::Instance().PhoneVibration(level);
}

void GlobalHandle::ToTakeShot() {
    if (const engine::ScreenshotHandler& handler = engine::ScreenshotRequestHandler()) {
        handler();
    } else {
        engine::Log("screenshot: nothing is rendered in this run");
    }
}
