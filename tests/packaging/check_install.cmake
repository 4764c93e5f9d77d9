# SPDX-License-Identifier: MIT
# Installs the build into a scratch prefix and checks that everything a user
# needs is where it belongs.
#   cmake -DBUILD_DIR=... -DPREFIX=... -DWITH_GUI=ON|OFF -DVERSION=... -P check_install.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed")
endif()

set(expected
    bin/korvalin-cli
    share/doc/korvalin/LICENSE
    share/man/man1/korvalin-cli.1
    share/bash-completion/completions/korvalin-cli
    share/zsh/vendor-completions/_korvalin-cli
    share/fish/vendor_completions.d/korvalin-cli.fish)
if(WITH_GUI)
  list(
    APPEND
    expected
    bin/korvalin
    share/man/man1/korvalin.1
    share/applications/io.github.korvalin.Korvalin.desktop
    share/metainfo/io.github.korvalin.Korvalin.metainfo.xml
    share/mime/packages/io.github.korvalin.Korvalin.xml
    share/icons/hicolor/scalable/apps/korvalin.svg
    bin/korvalin-thumbnailer
    share/man/man1/korvalin-thumbnailer.1
    share/thumbnailers/korvalin.thumbnailer)
  foreach(size 16 24 32 48 64 128 256)
    list(APPEND expected share/icons/hicolor/${size}x${size}/apps/korvalin.png)
  endforeach()
endif()
foreach(file IN LISTS expected)
  if(NOT EXISTS "${PREFIX}/${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

execute_process(COMMAND "${PREFIX}/bin/korvalin-cli" --version OUTPUT_VARIABLE printed
                OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT printed STREQUAL "korvalin-cli ${VERSION}")
  message(FATAL_ERROR "installed korvalin-cli --version says '${printed}', not ${VERSION}")
endif()

# The metainfo's release is the project's version.
if(WITH_GUI)
  file(READ "${PREFIX}/share/metainfo/io.github.korvalin.Korvalin.metainfo.xml" metainfo)
  if(NOT metainfo MATCHES "<release version=\"${VERSION}\"")
    message(FATAL_ERROR "the metainfo names no release ${VERSION}")
  endif()
endif()
file(REMOVE_RECURSE "${PREFIX}")
