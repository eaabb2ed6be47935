/*
 * Hosts a JVM inside the test process and wraps the JNI calls the tests need. A global test
 * environment creates the JVM and destroys it, and every helper gets its thread's JNIEnv through
 * Env(). Strings cross as UTF-16 through NewStrings and ReadStrings. Calls that can throw in Java
 * are followed by ExpectNoException, which turns the exception into a test failure so that later
 * JNI calls can go on. Shipped code is reached through the Java class Shipped, which is handed the
 * jar paths, while the plug-in test class comes straight from the class path.
 */
#include "TestJvm.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "platform/android/JniText.h"

namespace testjvm {
namespace {

JavaVM* vm = nullptr;
// Guards output, since the JVM may print from its own threads while a test is reading.
std::mutex outputMutex;
std::string output;

jint JNICALL CollectOutput(FILE*, const char* format, va_list args) {
    char line[4096];
    int n = std::vsnprintf(line, sizeof line, format, args);
    std::lock_guard<std::mutex> lock(outputMutex);
    // vsnprintf returns the length the full text needs, not what it wrote. A message of 5000
    // characters returns 5000 but leaves 4095 in the buffer, so the count is capped there; a
    // negative result appends nothing.
    output.append(line, n < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(n), sizeof line - 1));
    return n;
}

class Environment : public ::testing::Environment {
public:
    void SetUp() override {
        // The options keep a bare pointer into this string, so it has to outlive JNI_CreateJavaVM.
        std::string classPath = std::string("-Djava.class.path=") + CP_TEST_CLASSPATH;
        JavaVMOption options[] = {
            {const_cast<char*>(classPath.c_str()), nullptr},
            {const_cast<char*>("-Xcheck:jni"), nullptr},
            {const_cast<char*>("-Xrs"), nullptr},  // leave the process's signals to it
            {const_cast<char*>("vfprintf"), reinterpret_cast<void*>(&CollectOutput)},
        };
        // JNI_FALSE makes an unrecognized option fail the start instead of being passed over.
        JavaVMInitArgs args{JNI_VERSION_1_8, static_cast<jint>(std::size(options)), options, JNI_FALSE};
        JNIEnv* env = nullptr;
        jint made = JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args);
        // A fatal failure here keeps googletest from running the tests, so they don't meet a null
        // vm.
        ASSERT_EQ(made, JNI_OK) << "the JVM did not start";
    }
    void TearDown() override {
        if (vm) vm->DestroyJavaVM();
        vm = nullptr;
    }
};

// The initializer registers the environment during static initialization, ahead of RUN_ALL_TESTS.
// Googletest owns the object and deletes it.
[[maybe_unused]] ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new Environment);

jclass Plugin(JNIEnv* env) { return env->FindClass("io/ketu/Native/NativeCall"); }

// Clears the exception as well as reporting it, because most JNI functions must not be called
// while one is pending. The failure is non-fatal, so the caller carries on and has to cope with a
// null result.
void ExpectNoException(JNIEnv* env, const char* what) {
    if (!env->ExceptionCheck()) return;
    env->ExceptionDescribe();
    env->ExceptionClear();
    ADD_FAILURE() << what << " threw";
}

}  // namespace

JavaVM* Vm() { return vm; }

JNIEnv* Env() {
    JNIEnv* env = nullptr;
    // GetEnv does not attach a thread, so one the JVM doesn't know gets null.
    if (!vm || vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_8) != JNI_OK) return nullptr;
    return env;
}

std::string TakeOutput() {
    std::lock_guard<std::mutex> lock(outputMutex);
    return std::exchange(output, std::string());
}

namespace {
// A null array gives an empty list.
std::vector<std::string> ReadStrings(JNIEnv* env, jobjectArray array) {
    std::vector<std::string> texts;
    for (jsize i = 0; array && i < env->GetArrayLength(array); ++i) {
        auto s = static_cast<jstring>(env->GetObjectArrayElement(array, i));
        std::u16string text(static_cast<std::size_t>(env->GetStringLength(s)), u'\0');
        // Copies UTF-16 units instead of using GetStringUTFChars, whose modified UTF-8 encodes
        // characters beyond U+FFFF differently from standard UTF-8.
        env->GetStringRegion(s, 0, static_cast<jsize>(text.size()), reinterpret_cast<jchar*>(text.data()));
        texts.push_back(ToUtf8(text));
        // No Java method is waiting to return and free local references, so on this thread they
        // would pile up unless deleted by hand.
        env->DeleteLocalRef(s);
    }
    return texts;
}
}  // namespace

std::vector<std::string> TakeCalls() {
    JNIEnv* env = Env();
    jclass cls = Plugin(env);
    jmethodID take = env->GetStaticMethodID(cls, "takeCalls", "()[Ljava/lang/String;");
    auto array = static_cast<jobjectArray>(env->CallStaticObjectMethod(cls, take));
    ExpectNoException(env, "takeCalls");
    std::vector<std::string> calls = ReadStrings(env, array);
    if (array) env->DeleteLocalRef(array);
    env->DeleteLocalRef(cls);
    return calls;
}

std::vector<std::string> ShippedMembers(const char* className) {
    JNIEnv* env = Env();
    jclass cls = env->FindClass("counterpose/test/Shipped");
    ExpectNoException(env, "Shipped");
    if (!cls) return {};
    jmethodID members = env->GetStaticMethodID(
        cls, "members", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)[Ljava/lang/String;");
    jstring plugin = env->NewStringUTF(CP_PLUGIN_JAR);
    jstring stubs = env->NewStringUTF(CP_STUBS_JAR);
    jstring name = env->NewStringUTF(className);
    auto array = static_cast<jobjectArray>(env->CallStaticObjectMethod(cls, members, plugin, stubs, name));
    ExpectNoException(env, "Shipped.members");
    std::vector<std::string> found = ReadStrings(env, array);
    // The casts give the list a single element type.
    for (jobject o : {static_cast<jobject>(array), static_cast<jobject>(plugin), static_cast<jobject>(stubs),
                      static_cast<jobject>(name), static_cast<jobject>(cls)}) {
        if (o) env->DeleteLocalRef(o);
    }
    return found;
}

namespace {
jobjectArray NewStrings(JNIEnv* env, const std::vector<std::string>& texts) {
    jclass stringClass = env->FindClass("java/lang/String");
    jobjectArray array = env->NewObjectArray(static_cast<jsize>(texts.size()), stringClass, nullptr);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        jstring s = NewString(ToUtf16(texts[i]));
        env->SetObjectArrayElement(array, static_cast<jsize>(i), s);
        env->DeleteLocalRef(s);
    }
    env->DeleteLocalRef(stringClass);
    return array;
}
}  // namespace

std::vector<std::string> RunShippedProbe(const char* probe, const char* method, const std::vector<std::string>& args) {
    JNIEnv* env = Env();
    jclass cls = env->FindClass("counterpose/test/Shipped");
    ExpectNoException(env, "Shipped");
    if (!cls) return {};
    jmethodID run = env->GetStaticMethodID(
        cls, "run", "([Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;[Ljava/lang/String;)[Ljava/lang/String;");
    jobjectArray jars = NewStrings(env, {CP_PLUGIN_JAR, CP_STUBS_JAR, CP_PROBE_JAR});
    // The probe name is passed as data in dotted form, so "AdLayoutProbe" becomes
    // "counterpose.probe.AdLayoutProbe"; FindClass above needs slashes.
    jstring name = env->NewStringUTF((std::string("counterpose.probe.") + probe).c_str());
    jstring methodName = env->NewStringUTF(method);
    jobjectArray arguments = NewStrings(env, args);
    auto array = static_cast<jobjectArray>(env->CallStaticObjectMethod(cls, run, jars, name, methodName, arguments));
    ExpectNoException(env, method);
    std::vector<std::string> lines = ReadStrings(env, array);
    for (jobject o : {static_cast<jobject>(array), static_cast<jobject>(jars), static_cast<jobject>(name),
                      static_cast<jobject>(methodName), static_cast<jobject>(arguments), static_cast<jobject>(cls)}) {
        if (o) env->DeleteLocalRef(o);
    }
    return lines;
}

void SetFailing(const std::string& method) {
    JNIEnv* env = Env();
    jclass cls = Plugin(env);
    jfieldID field = env->GetStaticFieldID(cls, "failing", "Ljava/lang/String;");
    jstring name = env->NewStringUTF(method.c_str());
    // A static field in the shared JVM, so the setting isn't tied to the test that made it.
    env->SetStaticObjectField(cls, field, name);
    ExpectNoException(env, "failing");
    env->DeleteLocalRef(name);
    env->DeleteLocalRef(cls);
}

// Returns a local reference that the caller must delete. The length is passed explicitly, so
// embedded zero units survive.
jstring NewString(const std::u16string& text) {
    return Env()->NewString(reinterpret_cast<const jchar*>(text.data()), static_cast<jsize>(text.size()));
}

void SendFromJavaThread(const std::vector<std::string>& messages) {
    JNIEnv* env = Env();
    jobjectArray array = NewStrings(env, messages);
    jclass cls = Plugin(env);
    jmethodID send = env->GetStaticMethodID(cls, "sendFromThread", "([Ljava/lang/String;)V");
    env->CallStaticVoidMethod(cls, send, array);
    ExpectNoException(env, "sendFromThread");
    env->DeleteLocalRef(cls);
    env->DeleteLocalRef(array);
}

void CallStaticVoid(const char* className, const char* method) {
    JNIEnv* env = Env();
    jclass cls = env->FindClass(className);
    ExpectNoException(env, className);
    if (!cls) return;
    jmethodID id = env->GetStaticMethodID(cls, method, "()V");
    // A failed lookup returns a null id and leaves an exception pending. It is reported and
    // cleared here, and the call is then skipped.
    ExpectNoException(env, method);
    if (id) env->CallStaticVoidMethod(cls, id);
    ExpectNoException(env, method);
    env->DeleteLocalRef(cls);
}

}  // namespace testjvm
