# SPDX-License-Identifier: MIT
# A cross build cannot take the host's include folder whole (its system
# headers would mix with the target's), but the host's header-only libraries
# are fine: korvalin_host_headers(TARGET DIR) makes TARGET an include folder
# holding only /usr/include/DIR.
function(korvalin_host_headers target dir)
  if(TARGET ${target})
    return()
  endif()
  set(staged ${PROJECT_BINARY_DIR}/host-headers/${dir})
  file(MAKE_DIRECTORY ${staged})
  file(CREATE_LINK /usr/include/${dir} ${staged}/${dir} SYMBOLIC)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${staged})
endfunction()
