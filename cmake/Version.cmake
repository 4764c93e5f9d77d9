# SPDX-License-Identifier: MIT
# The version, once: KorvalinVersion.h generated from project(VERSION), as the
# target korvalin::version. The header is also included ahead of each source
# of a target that links it, so code that only uses KORVALIN_VERSION needs no
# include line.
set(korvalin_version_dir ${PROJECT_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/KorvalinVersion.h.in
               ${korvalin_version_dir}/KorvalinVersion.h @ONLY)

add_library(korvalin_version INTERFACE)
add_library(korvalin::version ALIAS korvalin_version)
target_include_directories(korvalin_version INTERFACE ${korvalin_version_dir})
target_compile_options(
  korvalin_version
  INTERFACE "$<$<CXX_COMPILER_ID:GNU,Clang>:-include${korvalin_version_dir}/KorvalinVersion.h>"
            "$<$<CXX_COMPILER_ID:MSVC>:/FI${korvalin_version_dir}/KorvalinVersion.h>")
