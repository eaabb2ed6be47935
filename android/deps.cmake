# Initial cache for the phone build (cmake -C, given by app/build.gradle): the game's libraries built for
# the ABI by the NDK, installed under third_party/android-prefix/<ABI> (docs/android.md says how). The
# NDK's toolchain file searches only there, and pkg-config reads only the .pc files found there.
set(CP_ANDROID_PREFIX "${CMAKE_CURRENT_LIST_DIR}/../third_party/android-prefix/${ANDROID_ABI}"
    CACHE PATH "the ABI's prebuilt libraries")
set(CMAKE_FIND_ROOT_PATH "${CP_ANDROID_PREFIX}" CACHE STRING "")
set(CMAKE_PREFIX_PATH "${CP_ANDROID_PREFIX}" CACHE STRING "")
set(PKG_CONFIG_USE_CMAKE_PREFIX_PATH ON CACHE BOOL "")
set(ENV{PKG_CONFIG_LIBDIR} "${CP_ANDROID_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
