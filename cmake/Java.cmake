# Java for the plug-in bridge: javac builds the plug-in classes, jni.h the bridge, libjvm the tests' JVM.
# The JNI headers and libjvm come from the same JDK as javac (another JDK may sit beside it).
# On the phone Gradle compiles the Java classes and jni.h comes with the NDK.
if(ANDROID)
  return()
endif()
find_package(Java 17 REQUIRED COMPONENTS Development)
include(UseJava)
if(NOT DEFINED JAVA_HOME AND NOT DEFINED ENV{JAVA_HOME})
  get_filename_component(_cp_javac "${Java_JAVAC_EXECUTABLE}" REALPATH)
  get_filename_component(JAVA_HOME "${_cp_javac}/../.." ABSOLUTE)
endif()
find_package(JNI REQUIRED COMPONENTS JVM)
# The classes run on Android's runtime too: keep to a language level its toolchain reads.
set(CMAKE_JAVA_COMPILE_FLAGS --release 11 -Xlint:all -Werror)
