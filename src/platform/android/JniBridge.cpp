/*
 * Turns a game call into a static Java call on the plug-in and carries the plug-in's texts back.
 * Outbound, CallStatic gets this thread's environment, then the cached class, method id and
 * activity, builds the Java strings, calls, and releases its local references. Inbound, SendToGame
 * runs on the Java thread that called it and finds the inbox through route, which routeMutex
 * guards because a bridge may be bound or unbound meanwhile. The constructor binds that entry and
 * the destructor unbinds it. Lookups and calls that can throw are followed by Failed, since most
 * JNI functions may not run with an exception pending.
 */
#include "platform/android/JniBridge.h"

#include <mutex>
#include <utility>

#include "engine/core/Log.h"
#include "platform/android/JniText.h"

namespace {

std::u16string ReadJavaString(JNIEnv* env, jstring s) {
    if (!s) return {};
    jsize length = env->GetStringLength(s);
    std::u16string text(static_cast<std::size_t>(length), u'\0');
    // The region is copied straight into our buffer, so there is no pinned Java memory to release
    // afterwards.
    if (length > 0) env->GetStringRegion(s, 0, length, reinterpret_cast<jchar*>(text.data()));
    return text;
}

// Passes an explicit length, so a U+0000 inside the text survives. The result is a local reference
// the caller must delete, or null when the string could not be made.
jstring NewJavaString(JNIEnv* env, const std::string& text) {
    std::u16string wide = ToUtf16(text);
    return env->NewString(reinterpret_cast<const jchar*>(wide.data()), static_cast<jsize>(wide.size()));
}

// The text of the pending exception (its toString), which is cleared. Never leaves one pending.
std::string TakeException(JNIEnv* env) {
    jthrowable thrown = env->ExceptionOccurred();
    // Cleared before the text is read, because the calls below are not allowed while an exception
    // is pending; thrown still refers to the object.
    env->ExceptionClear();
    if (!thrown) return "an exception without an object";
    std::string text = "an exception whose text could not be read";
    jclass cls = env->GetObjectClass(thrown);
    jmethodID toString = cls ? env->GetMethodID(cls, "toString", "()Ljava/lang/String;") : nullptr;
    if (toString) {
        auto s = static_cast<jstring>(env->CallObjectMethod(thrown, toString));
        // toString is Java code and may throw as well; then the fallback text stays.
        if (env->ExceptionCheck()) {
            env->ExceptionClear();
        } else if (s) {
            text = ToUtf8(ReadJavaString(env, s));
        }
        if (s) env->DeleteLocalRef(s);
    } else {
        // A failed GetMethodID leaves its own exception behind.
        env->ExceptionClear();
    }
    if (cls) env->DeleteLocalRef(cls);
    env->DeleteLocalRef(thrown);
    return text;
}

// Where `sendToGame` posts: the inbox of the bridge bound last. The JVM is one per process, so its native
// entry is too; the inbox is held weakly, so a message after the game's context is gone is dropped.
std::mutex routeMutex;
std::weak_ptr<NativeMessages> route;
const JniBridge* routeOwner = nullptr;  // the bridge that bound it; only that one unbinds it

void JNICALL SendToGame(JNIEnv* env, jclass, jstring message) {
    if (!message) return;
    std::shared_ptr<NativeMessages> inbox;
    {
        // The lock covers only the copy of the pointer. The shared_ptr then keeps the inbox alive
        // through the post, even if the bridge goes away meanwhile.
        std::lock_guard<std::mutex> lock(routeMutex);
        inbox = route.lock();
    }
    if (!inbox) return;
    // Count the text's length before copying it: a flood is dropped without building it.
    if (static_cast<std::size_t>(env->GetStringLength(message)) > NativeMessages::kMaxBytes) {
        // A UTF-16 unit needs at least one byte of UTF-8, so a longer text cannot fit. A shorter
        // one may still be refused by Post: 30,000 Chinese characters become about 90,000 bytes.
        inbox->Drop();
        return;
    }
    inbox->Post(ToUtf8(ReadJavaString(env, message)));
}

// Detaches a thread the bridge attached, when that thread ends.
struct Attachment {
    JavaVM* vm = nullptr;
    ~Attachment() {
        if (vm) vm->DetachCurrentThread();
    }
};
// vm stays null on threads that were already attached, so those are not detached here.
thread_local Attachment attachment;

}  // namespace

JniBridge::JniBridge(JavaVM* vm, std::shared_ptr<NativeMessages> inbox, JniNames names)
    : vm_(vm), inbox_(std::move(inbox)), names_(std::move(names)) {
    JNIEnv* env = Env();
    if (!env) return;
    if (jclass cls = PluginClass(env)) BindMessages(env, cls);
}

JniBridge::~JniBridge() {
    {
        std::lock_guard<std::mutex> lock(routeMutex);
        // A replacement bridge is built, and takes the route, before the old one is destroyed.
        // Without this check the old destructor would cut off the new bridge's messages.
        if (routeOwner == this) {
            route.reset();
            routeOwner = nullptr;
        }
    }
    JNIEnv* env = Env();
    if (!env) return;
    if (pluginClass_) env->DeleteGlobalRef(pluginClass_);
    if (activity_) env->DeleteGlobalRef(activity_);
}

JniBridge& JniBridge::Install(JavaVM* vm) {
    NativeCall& call = NativeCall::Instance();
    auto bridge = std::make_unique<JniBridge>(vm, call.SharedMessages());
    // Moving the unique_ptr does not move the bridge, so this reference holds until NativeCall's
    // bridge is replaced.
    JniBridge& installed = *bridge;
    call.SetBridge(std::move(bridge));
    return installed;
}

// Asked for on each call and not stored, because a JNIEnv belongs to one thread.
JNIEnv* JniBridge::Env() {
    if (!vm_) return nullptr;
    JNIEnv* env = nullptr;
    jint got = vm_->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (got == JNI_OK) return env;
    if (got == JNI_EDETACHED) {
        JavaVMAttachArgs args{JNI_VERSION_1_6, const_cast<char*>("counterpose"), nullptr};
#if defined(__ANDROID__)
        // Android's jni.h declares the first parameter as JNIEnv**, the desktop JDK's as void**.
        jint attached = vm_->AttachCurrentThread(&env, &args);
#else
        jint attached = vm_->AttachCurrentThread(reinterpret_cast<void**>(&env), &args);
#endif
        if (attached == JNI_OK) {
            attachment.vm = vm_;
            ++lookups_.attachedThreads;
            return env;
        }
    }
    engine::Log("NativeCall: this thread has no Java environment (" + std::to_string(got) + ")");
    return nullptr;
}

// The caller still checks its handle: false means only that nothing was thrown.
bool JniBridge::Failed(JNIEnv* env, std::string_view what, std::string_view detail) {
    if (!env->ExceptionCheck()) return false;
    std::string line = "NativeCall: ";
    line.append(what).append(detail).append(": ").append(TakeException(env));
    engine::Log(line);
    return true;
}

jclass JniBridge::PluginClass(JNIEnv* env) {
    // Either outcome is final: a found class is reused, and a missing one is not looked up or
    // logged again.
    if (pluginClass_ || pluginMissing_) return pluginClass_;
    ++lookups_.pluginClass;
    jclass local = env->FindClass(names_.pluginClass.c_str());
    if (Failed(env, "no plug-in class ", names_.pluginClass) || !local) {
        pluginMissing_ = true;
        return nullptr;
    }
    // A local reference would not outlive the native call; the global one also keeps the class
    // loaded, which the cached method ids depend on.
    pluginClass_ = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    return pluginClass_;
}

jobject JniBridge::Activity(JNIEnv* env) {
    if (activity_ || activityMissing_) return activity_;
    // The player class is only needed for this read: its handle goes right after.
    ++lookups_.playerClass;
    jclass player = env->FindClass(names_.playerClass.c_str());
    if (Failed(env, "no player class ", names_.playerClass) || !player) {
        activityMissing_ = true;
        return nullptr;
    }
    ++lookups_.activityField;
    jfieldID field = env->GetStaticFieldID(player, names_.activityField.c_str(), names_.activityType.c_str());
    if (Failed(env, "no activity field ", names_.activityField) || !field) {
        activityMissing_ = true;
        env->DeleteLocalRef(player);
        return nullptr;
    }
    jobject local = env->GetStaticObjectField(player, field);
    env->DeleteLocalRef(player);
    // Unlike a missing class or field, this does not set activityMissing_, as the field may be
    // filled later.
    if (!local) {
        engine::Log("NativeCall: no activity published yet in " + names_.activityField);
        return nullptr;
    }
    activity_ = env->NewGlobalRef(local);
    env->DeleteLocalRef(local);
    return activity_;
}

jmethodID JniBridge::Method(JNIEnv* env, jclass cls, const std::string& name, const std::string& signature) {
    // The signature starts with a parenthesis, which keeps name and signature apart in the key, so
    // overloads get separate entries.
    std::string key = name + signature;
    auto it = methods_.find(key);
    if (it != methods_.end()) return it->second;
    ++lookups_.methods;
    jmethodID id = env->GetStaticMethodID(cls, name.c_str(), signature.c_str());
    if (Failed(env, "no method ", key)) id = nullptr;
    methods_[key] = id;
    return id;
}

void JniBridge::BindMessages(JNIEnv* env, jclass cls) {
    JNINativeMethod entry{const_cast<char*>("sendToGame"), const_cast<char*>("(Ljava/lang/String;)V"),
                          reinterpret_cast<void*>(&SendToGame)};
    jint bound = env->RegisterNatives(cls, &entry, 1);
    if (Failed(env, "no message entry sendToGame") || bound != JNI_OK) return;
    // The route changes only after registration succeeded, so a failed bind leaves an earlier
    // bridge's route in place.
    std::lock_guard<std::mutex> lock(routeMutex);
    route = inbox_;
    routeOwner = this;
}

// One text with a text result gives (Landroid/app/Activity;Ljava/lang/String;)Ljava/lang/String;
// for the default activity type.
std::string JniBridge::Signature(const std::string& activityType, std::size_t texts, bool returnsText) {
    std::string signature = "(" + activityType;
    for (std::size_t i = 0; i < texts; ++i) signature += "Ljava/lang/String;";
    return signature + (returnsText ? ")Ljava/lang/String;" : ")V");
}

std::string JniBridge::CallStatic(const std::string& method, const std::vector<std::string>& args, bool returnsText) {
    JNIEnv* env = Env();
    if (!env) return "";
    // Someone else's fault must not make this call the one that crashes.
    Failed(env, "an exception was pending before ", method);
    jclass cls = PluginClass(env);
    if (!cls) return "";
    jmethodID id = Method(env, cls, method, Signature(names_.activityType, args.size(), returnsText));
    if (!id) return "";

    // The activity first, then the texts.
    std::vector<jvalue> values(args.size() + 1);
    // May be null while no activity is published; the plug-in method is then called with a null
    // activity. The other slots start as null, which the clean-up below relies on.
    values[0].l = Activity(env);
    bool built = true;
    for (std::size_t i = 0; i < args.size() && built; ++i) {
        values[i + 1].l = NewJavaString(env, args[i]);
        // Stops at the first string that fails, and the call is then skipped with an empty result.
        built = !Failed(env, "no memory for the texts of ", method) && values[i + 1].l;
    }
    std::string result;
    if (built && returnsText) {
        auto answer = static_cast<jstring>(env->CallStaticObjectMethodA(cls, id, values.data()));
        if (!Failed(env, method, " threw")) result = ToUtf8(ReadJavaString(env, answer));
        if (answer) env->DeleteLocalRef(answer);
    } else if (built) {
        env->CallStaticVoidMethodA(cls, id, values.data());
        Failed(env, method, " threw");
    }
    // The main thread may never return to Java: its local references would pile up.
    for (std::size_t i = 1; i < values.size(); ++i) {
        if (values[i].l) env->DeleteLocalRef(values[i].l);
    }
    return result;
}
