# SPDX-License-Identifier: MIT
# korvalin_man_page(NAME SECTION COMPONENT): turns packaging/man/NAME.SECTION.scd
# into roff in build/man/ and installs it with COMPONENT. Without scdoc the
# page is left out with a message, so that a plain build needs no extra tool.
find_program(KORVALIN_SCDOC scdoc)
if(NOT KORVALIN_SCDOC)
  message(STATUS "scdoc not found: the man pages are not built")
endif()

function(korvalin_man_page name section component)
  if(NOT KORVALIN_SCDOC)
    return()
  endif()
  set(source ${PROJECT_SOURCE_DIR}/packaging/man/${name}.${section}.scd)
  set(page ${PROJECT_BINARY_DIR}/man/${name}.${section})
  add_custom_command(
    OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND ${KORVALIN_SCDOC} < ${source} > ${page}
    DEPENDS ${source}
    COMMENT "Writing the man page ${name}(${section})"
    VERBATIM)
  add_custom_target(korvalin_man_${name} ALL DEPENDS ${page})
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} COMPONENT ${component})
endfunction()
