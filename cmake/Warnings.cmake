# Warnings for our own targets; third-party headers come in as SYSTEM includes.
add_library(cp_warnings INTERFACE)
target_compile_options(cp_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow=local -Wnon-virtual-dtor
  -Wno-missing-field-initializers)
if(CP_WERROR)
  target_compile_options(cp_warnings INTERFACE -Werror)
endif()
if(CP_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
