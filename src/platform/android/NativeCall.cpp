/*
 * Forwards the game's named operations to a bridge as a method name plus texts. Each context gets
 * its own NativeCall on first use, which starts with the desktop bridge until SetBridge replaces
 * it. The operations all go through Call, whose flag tells the bridge whether to look for a method
 * returning String or void.
 */
#include "platform/android/NativeCall.h"

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/platform/Device.h"

NativeCall::NativeCall() : bridge_(std::make_unique<DesktopBridge>()) {}

namespace {
// The plug-in door of a context (a test's bridge stays in its test).
struct NativeCallSlot {
    std::unique_ptr<NativeCall> instance;
};
}  // namespace

NativeCall& NativeCall::Instance() {
    NativeCallSlot& slot = engine::Context::Current().Get<NativeCallSlot>();
    if (!slot.instance) slot.instance.reset(new NativeCall);
    return *slot.instance;
}

std::string NativeCall::Call(const char* method, std::vector<std::string> args, bool returnsText) {
    return bridge_->CallStatic(method, args, returnsText);
}

bool NativeCall::isChinese() const {
    // Chinese without a script, or Simplified: the Chinese rating page. Traditional is not.
    std::string tag = engine::Device::SystemLanguage();
    // Underscores become hyphens, so zh_CN and zh-CN take the same path below.
    for (char& c : tag) {
        if (c == '_') c = '-';
    }
    // The language part must end after two letters: zh and zh-Hans pass, a longer code such as zho
    // does not.
    if (tag.rfind("zh", 0) != 0 || (tag.size() > 2 && tag[2] != '-')) return false;
    for (const char* traditional : {"Hant", "TW", "HK", "MO"}) {
        // zh-Hant-TW is refused at Hant and zh-HK at HK, while zh-CN matches none of them.
        if (tag.find(traditional) != std::string::npos) return false;
    }
    return true;
}

std::string NativeCall::RegPlayOpenADinfo(const std::string& info) { return Call("RegPlayOpenADinfo", {info}); }
void NativeCall::CopyToClipboard(const std::string& info) { Call("CopyToClipboard", {info}, false); }
std::string NativeCall::NativeToRate() {
    engine::Log("Rate:开始");
    return Call("ToRateApp", {isChinese() ? "cn" : "en"});
}
std::string NativeCall::NativeGetCounrty() { return Call("GetCountry", {}); }
std::string NativeCall::ReadTxtInSystem(const std::string& text) { return Call("ReadTxtInSystem", {text}); }
std::string NativeCall::StopTxtRead() { return Call("StopTxtRead", {}); }
std::string NativeCall::RegUMuserID(const std::string& info) { return Call("RegUMuserID", {info}); }
// Both travel as one text: key level and value 3 arrive as level,3.
std::string NativeCall::PlayEventInfo(const std::string& key, const std::string& value) {
    return Call("PlayEventInfo", {key + "," + value});
}
std::string NativeCall::JumpGameCenter() { return Call("JumpGameCenter", {}); }
std::string NativeCall::GetDeviceType() { return Call("GetDeviceType", {}); }
std::string NativeCall::PhoneVibration(const std::string& level) { return Call("PhoneVibration", {level}); }
std::string NativeCall::ShareClip(const std::string& clip) { return Call("ShareClip", {clip}); }
