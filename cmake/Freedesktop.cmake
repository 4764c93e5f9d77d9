# SPDX-License-Identifier: MIT
# What a Linux desktop needs to offer the window program: the desktop entry,
# the MIME type of packages, the AppStream metainfo and the icon in every size
# a menu or file manager asks for. Installed with the "gui" component.
set(korvalin_app_id io.github.korvalin.Korvalin)
set(korvalin_freedesktop ${PROJECT_SOURCE_DIR}/packaging/freedesktop)

configure_file(${korvalin_freedesktop}/${korvalin_app_id}.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/share/metainfo/${korvalin_app_id}.metainfo.xml @ONLY)

install(FILES ${korvalin_freedesktop}/${korvalin_app_id}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT gui)
install(FILES ${PROJECT_BINARY_DIR}/share/metainfo/${korvalin_app_id}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT gui)
install(FILES ${korvalin_freedesktop}/${korvalin_app_id}.mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME ${korvalin_app_id}.xml
        COMPONENT gui)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/korvalin.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT gui)

# PNG renditions of the SVG icon, drawn at build time.
set(KORVALIN_ICON_SIZES 16 24 32 48 64 128 256)
find_program(KORVALIN_RSVG_CONVERT rsvg-convert)
if(NOT KORVALIN_RSVG_CONVERT)
  message(STATUS "rsvg-convert not found: only the SVG icon is installed")
  return()
endif()
set(korvalin_icons)
foreach(size IN LISTS KORVALIN_ICON_SIZES)
  set(folder ${PROJECT_BINARY_DIR}/share/icons/hicolor/${size}x${size}/apps)
  add_custom_command(
    OUTPUT ${folder}/korvalin.png
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${KORVALIN_RSVG_CONVERT} --width=${size} --height=${size} --keep-aspect-ratio
            --output=${folder}/korvalin.png ${PROJECT_SOURCE_DIR}/packaging/korvalin.svg
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/korvalin.svg
    COMMENT "Drawing the ${size}x${size} icon"
    VERBATIM)
  list(APPEND korvalin_icons ${folder}/korvalin.png)
  install(FILES ${folder}/korvalin.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps COMPONENT gui)
endforeach()
add_custom_target(korvalin_icons ALL DEPENDS ${korvalin_icons})
