# SPDX-License-Identifier: MIT
# Warning flags for the project's own targets only; link it PRIVATE.
add_library(korvalin_warnings INTERFACE)
add_library(korvalin::warnings ALIAS korvalin_warnings)

target_compile_options(
  korvalin_warnings
  INTERFACE $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra -Wpedantic -Wshadow -Wconversion
            -Wsign-conversion -Wold-style-cast -Wnon-virtual-dtor>
            $<$<AND:$<CXX_COMPILER_ID:GNU,Clang>,$<BOOL:${KORVALIN_WARNINGS_AS_ERRORS}>>:-Werror>)
