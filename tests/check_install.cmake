# Installs the build into a scratch prefix and checks that everything a user
# needs is where it belongs.
#   cmake -DBUILD_DIR=... -DPREFIX=... -DWITH_GUI=ON|OFF -P check_install.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed")
endif()

set(expected bin/korvalin-cli)
if(WITH_GUI)
  list(APPEND expected bin/korvalin share/applications/korvalin.desktop
       share/icons/hicolor/scalable/apps/korvalin.svg)
endif()
foreach(file IN LISTS expected)
  if(NOT EXISTS "${PREFIX}/${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

execute_process(COMMAND "${PREFIX}/bin/korvalin-cli" --version OUTPUT_VARIABLE version
                OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT version STREQUAL "korvalin-cli 1.0.0.12")
  message(FATAL_ERROR "installed korvalin-cli --version says '${version}'")
endif()
file(REMOVE_RECURSE "${PREFIX}")
