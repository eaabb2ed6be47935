# Bullet for engine_physics, as the target cp_bullet: Debian's packaged library (the default), or, with
# CP_BULLET_FROM_SOURCE, its Debian source package built here with this build's flags (Determinism.cmake).
# A packaged build for a target whose compiler contracts a*b+c into fused multiply-adds (aarch64) would
# give other contact forces than x86-64; built here, both targets run the same arithmetic.
option(CP_BULLET_FROM_SOURCE "Build Bullet from its Debian source package with this build's flags" OFF)
set(CP_BULLET_SOURCE_DIR "" CACHE PATH "An unpacked Bullet source tree (empty: apt-get source into the build dir)")

if(NOT CP_BULLET_FROM_SOURCE)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(CP_BULLET_PKG REQUIRED IMPORTED_TARGET bullet)
  add_library(cp_bullet INTERFACE)
  target_link_libraries(cp_bullet INTERFACE PkgConfig::CP_BULLET_PKG)
  return()
endif()

if(NOT CP_BULLET_SOURCE_DIR)
  # Fetched once per build folder: the release of the packaged headers, from the archive's deb-src entry.
  set(_cp_bullet_fetch ${CMAKE_BINARY_DIR}/_deps/bullet)
  file(GLOB _cp_bullet_trees LIST_DIRECTORIES true ${_cp_bullet_fetch}/bullet-*)
  list(FILTER _cp_bullet_trees EXCLUDE REGEX "\\.(tar|dsc|xz|gz)")
  if(NOT _cp_bullet_trees)
    file(MAKE_DIRECTORY ${_cp_bullet_fetch})
    message(STATUS "Bullet: apt-get source bullet into ${_cp_bullet_fetch}")
    execute_process(COMMAND apt-get source -q bullet WORKING_DIRECTORY ${_cp_bullet_fetch}
      RESULT_VARIABLE _cp_rc OUTPUT_QUIET ERROR_VARIABLE _cp_err)
    file(GLOB _cp_bullet_trees LIST_DIRECTORIES true ${_cp_bullet_fetch}/bullet-*)
    list(FILTER _cp_bullet_trees EXCLUDE REGEX "\\.(tar|dsc|xz|gz)")
    if(NOT _cp_rc EQUAL 0 OR NOT _cp_bullet_trees)
      message(FATAL_ERROR "Bullet's source package could not be fetched (apt-get source bullet: ${_cp_err}). "
        "It needs a deb-src entry and dpkg-dev: tools/install-deps adds both.")
    endif()
  endif()
  list(GET _cp_bullet_trees 0 CP_BULLET_SOURCE_DIR)
endif()
set(_cp_bullet_src ${CP_BULLET_SOURCE_DIR}/src)
if(NOT EXISTS ${_cp_bullet_src}/btBulletDynamicsAll.cpp)
  message(FATAL_ERROR "CP_BULLET_SOURCE_DIR=${CP_BULLET_SOURCE_DIR} is not a Bullet source tree")
endif()
message(STATUS "Bullet: built from ${CP_BULLET_SOURCE_DIR}")

# The three libraries the physics world uses, each from Bullet's own one-file amalgamation; the package's
# definitions (single precision, no threads).
add_library(cp_bullet STATIC ${_cp_bullet_src}/btLinearMathAll.cpp ${_cp_bullet_src}/btBulletCollisionAll.cpp
  ${_cp_bullet_src}/btBulletDynamicsAll.cpp)
target_include_directories(cp_bullet SYSTEM PUBLIC ${_cp_bullet_src})
target_compile_definitions(cp_bullet PRIVATE SKIP_SOFT_BODY_MULTI_BODY_DYNAMICS_WORLD)
target_compile_options(cp_bullet PRIVATE -w)
set_target_properties(cp_bullet PROPERTIES POSITION_INDEPENDENT_CODE ON CXX_STANDARD 11 CXX_EXTENSIONS ON)
