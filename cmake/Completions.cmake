# SPDX-License-Identifier: MIT
# Shell completion for korvalin-cli, installed with the "cli" component where
# each shell looks for completions that packages ship. bash-completion's
# pkg-config file gives an absolute path that would ignore the install
# prefix, so its default relative to the prefix is used.
set(korvalin_completion ${PROJECT_SOURCE_DIR}/packaging/completion)
set(KORVALIN_BASH_COMPLETION_DIR ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
    CACHE STRING "Where bash completions are installed")
install(FILES ${korvalin_completion}/korvalin-cli.bash DESTINATION ${KORVALIN_BASH_COMPLETION_DIR}
        RENAME korvalin-cli COMPONENT cli)
install(FILES ${korvalin_completion}/_korvalin-cli
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions COMPONENT cli)
install(FILES ${korvalin_completion}/korvalin-cli.fish
        DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d COMPONENT cli)
