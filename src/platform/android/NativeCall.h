#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/android/NativeMessages.h"

/// How NativeCall reaches the app's plug-in: the JNI bridge (JniBridge) where a JVM exists, a recording
/// no-op elsewhere.
class NativeBridge {
public:
    virtual ~NativeBridge() = default;
    /// Calls the plug-in's static `method` with the activity first, then `args`; returns its text
    /// result ("" for void methods or where there is no plug-in).
    virtual std::string CallStatic(const std::string& method, const std::vector<std::string>& args,
                                   bool returnsText) = 0;
};

/// The desktop bridge: no plug-in exists, so every call does nothing; the last kKeptCalls calls are kept for
/// inspection (a run of a thousand levels must not keep every vibration).
class DesktopBridge final : public NativeBridge {
public:
    struct Call {
        std::string method;
        std::vector<std::string> args;
        bool returnsText = true;  ///< whether the method was asked for a String (else void)
    };
    static constexpr size_t kKeptCalls = 64;
    std::string CallStatic(const std::string& method, const std::vector<std::string>& args, bool returnsText) override {
        if (calls.size() >= kKeptCalls) calls.erase(calls.begin());
        calls.push_back({method, args, returnsText});
        return "";
    }
    std::vector<Call> calls;  ///< oldest first
};

/// The game's one door to the app's Android plug-in, class "io.ketu.Native.NativeCall".
class NativeCall {
public:
    static NativeCall& Instance();

    std::string RegPlayOpenADinfo(const std::string& info);
    void CopyToClipboard(const std::string& info);
    std::string NativeToRate();
    std::string NativeGetCounrty();
    std::string ReadTxtInSystem(const std::string& text);
    std::string StopTxtRead();
    std::string RegUMuserID(const std::string& info);
    std::string PlayEventInfo(const std::string& key, const std::string& value);
    std::string JumpGameCenter();
    std::string GetDeviceType();
    std::string PhoneVibration(const std::string& level);
    /// Our own plug-in method beside the table: the share sheet for a saved clip (a path or content
    /// address); "1" when it opened.
    std::string ShareClip(const std::string& clip);

    /// Replaces the bridge (the platform layer or a test); NativeCall owns it.
    void SetBridge(std::unique_ptr<NativeBridge> bridge) { bridge_ = std::move(bridge); }
    NativeBridge& Bridge() { return *bridge_; }
    /// The texts the plug-in sent back, waiting for the main thread (PlatformMessage takes them).
    NativeMessages& Messages() { return *messages_; }
    /// The same inbox, for the bridge that fills it from Java threads (it holds it weakly).
    std::shared_ptr<NativeMessages> SharedMessages() { return messages_; }

    static constexpr const char* kJavaClass = "io.ketu.Native.NativeCall";

private:
    NativeCall();
    bool isChinese() const;
    std::string Call(const char* method, std::vector<std::string> args, bool returnsText = true);
    std::shared_ptr<NativeMessages> messages_ = std::make_shared<NativeMessages>();
    std::unique_ptr<NativeBridge> bridge_;
};
