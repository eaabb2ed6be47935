# The same fight on every machine: floating point that does not depend on the target. No fused
# multiply-add contraction (aarch64 contracts a*b+c by default, x86-64 has no FMA in its baseline) and no
# fast-math, for our code and for Bullet when it is built here.
set(CP_FP_FLAGS -ffp-contract=off)
add_compile_options(${CP_FP_FLAGS})
foreach(flags CMAKE_C_FLAGS CMAKE_CXX_FLAGS CMAKE_C_FLAGS_${CMAKE_BUILD_TYPE} CMAKE_CXX_FLAGS_${CMAKE_BUILD_TYPE})
  string(TOUPPER "${flags}" flags)
  if("${${flags}}" MATCHES "-ffast-math|-Ofast|-funsafe-math-optimizations|-ffp-contract=fast")
    message(FATAL_ERROR "${flags} has '${CMAKE_MATCH_0}': results would differ between machines")
  endif()
endforeach()

# The C library's acosf, asinf, atanf, atan2f and tanf give other last bits on aarch64 (built with
# contraction) than on x86-64; the game's own (third_party/msun) replace them in every executable, for
# every caller including Bullet: -u makes the linker take them from this archive before libm.
add_library(cp_fpmath STATIC ${PROJECT_SOURCE_DIR}/third_party/msun/msun_float.c)
target_compile_options(cp_fpmath PRIVATE -fno-builtin -w)
set(CP_FPMATH_FUNCTIONS acosf asinf atanf atan2f tanf)
foreach(fn ${CP_FPMATH_FUNCTIONS})
  target_link_options(cp_fpmath INTERFACE LINKER:-u,${fn})
endforeach()
