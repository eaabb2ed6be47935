#pragma once

#include <jni.h>

#include <string>
#include <vector>

/// The test binary's one JVM (a process can make only one), started before the first test with the
/// test plug-in classes on its class path and JNI checking on, and destroyed after the last. Helpers here
/// reach the test classes directly, not through the bridge under test.
namespace testjvm {

JavaVM* Vm();
/// The calling thread's environment (the main thread is attached from the start).
JNIEnv* Env();
/// What the JVM printed since the last call (its JNI check warnings land here).
std::string TakeOutput();

/// The plug-in test class's records of the calls it received, oldest first, leaving none.
std::vector<std::string> TakeCalls();
/// Makes the named plug-in method throw ("" for none).
void SetFailing(const std::string& method);
/// Sends the messages, in order, from one new Java thread; returns when it is done.
void SendFromJavaThread(const std::vector<std::string>& messages);
/// Runs a static void method without arguments of a test class.
void CallStaticVoid(const char* cls, const char* method);

/// The public static members of a class of the shipped plug-in jar: "name\tdescriptor" per method
/// ("\tnative" added for native ones), "field\tname\tdescriptor" per field.
std::vector<std::string> ShippedMembers(const char* className);

/// Runs a static `String[] method(String[])` of a probe class (counterpose.probe.`probe`) on a loader
/// holding only the shipped plug-in jar, the android stand-ins and the probes; its lines.
std::vector<std::string> RunShippedProbe(const char* probe, const char* method, const std::vector<std::string>& args);

/// A Java string of UTF-16 code units, and back.
jstring NewString(const std::u16string& text);

}  // namespace testjvm
