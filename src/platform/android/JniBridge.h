#pragma once

#include <jni.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/android/NativeCall.h"
#include "platform/android/NativeMessages.h"

/// The Java classes and the field the bridge looks up, in JNI's slash form. The defaults are the app's:
/// the plug-in class, and the activity class that publishes itself in a static field when it is created.
struct JniNames {
    std::string pluginClass = "io/ketu/Native/NativeCall";
    std::string playerClass = "io/ketu/Native/GamePlayer";
    std::string activityField = "currentActivity";
    std::string activityType = "Landroid/app/Activity;";
};

/// NativeCall's bridge over a real JVM. Every call passes the activity first, then the operation's texts,
/// to the plug-in's static method found by name and exact signature: (Activity, String...) returning
/// String, or void where the operation has no result.
///
/// Handles: the plug-in class and the activity are looked up once, on first need, and kept as global
/// references for the life of the bridge; method ids are kept per name and signature, misses included.
/// An activity that is still null is read again on the next call.
///
/// Faults never leave a pending Java exception behind: a missing class, method or field, or an exception
/// thrown by the plug-in, is cleared, logged with the exception's text, and the call returns "".
///
/// The way back: the plug-in's `static native void sendToGame(String)` is bound to this bridge when it is
/// made; it may be called from any Java thread and queues the text in NativeCall's inbox.
///
/// Calls come from the game's main thread, which is attached to the JVM if it is not yet (and detached
/// when it ends). Texts cross as UTF-16, so any Unicode text survives; bytes that are not UTF-8 become
/// U+FFFD.
class JniBridge final : public NativeBridge {
public:
    /// How often the bridge asked the JVM for a handle (the cache keeps these at one per handle).
    struct Lookups {
        int pluginClass = 0;
        int playerClass = 0;
        int activityField = 0;
        int methods = 0;
        int attachedThreads = 0;
    };

    /// A bridge over `vm` (not owned; it must outlive the bridge) that fills `inbox` with the plug-in's
    /// messages. Looks the plug-in class up now, to bind the message entry before any message is sent.
    JniBridge(JavaVM* vm, std::shared_ptr<NativeMessages> inbox, JniNames names = {});
    ~JniBridge() override;
    JniBridge(const JniBridge&) = delete;
    JniBridge& operator=(const JniBridge&) = delete;

    /// Makes NativeCall of the current context call the plug-in through `vm`.
    static JniBridge& Install(JavaVM* vm);

    std::string CallStatic(const std::string& method, const std::vector<std::string>& args, bool returnsText) override;

    /// The JNI signature of a plug-in method: the activity (of JNI type `activityType`), `texts` strings,
    /// then String or void.
    static std::string Signature(const std::string& activityType, std::size_t texts, bool returnsText);
    const Lookups& Counts() const { return lookups_; }

private:
    JNIEnv* Env();
    jclass PluginClass(JNIEnv* env);
    jobject Activity(JNIEnv* env);
    jmethodID Method(JNIEnv* env, jclass cls, const std::string& name, const std::string& signature);
    void BindMessages(JNIEnv* env, jclass cls);
    /// True (after clearing and logging it) when a Java exception is pending.
    bool Failed(JNIEnv* env, std::string_view what, std::string_view detail = {});

    JavaVM* vm_;
    std::shared_ptr<NativeMessages> inbox_;
    JniNames names_;
    jclass pluginClass_ = nullptr;  // global reference
    bool pluginMissing_ = false;
    jobject activity_ = nullptr;  // global reference
    bool activityMissing_ = false;
    std::map<std::string, jmethodID> methods_;  // by name + signature; nullptr for a method not there
    Lookups lookups_;
};
