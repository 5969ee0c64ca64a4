# The game folder: the one folder a player gets, holding only the programs,
# the sound tree and the settings. The build fills ${COURTWISE_GAME_DIR};
# `cmake --install` and the CPack tarball copy the same content to
# ${COURTWISE_INSTALL_GAME_DIR} under the prefix, beside a launcher, a desktop
# entry and an icon.
#
#   courtwise_game_program(target)   a program of the game folder: built into
#                                    it and installed with it
#   courtwise_game_file(path)        a file the build writes into the game
#                                    folder (a settings file, for example),
#                                    installed with it; the launcher copies it
#                                    to a player's folder only when missing
include(GNUInstallDirs)

set(COURTWISE_INSTALL_GAME_DIR ${CMAKE_INSTALL_LIBEXECDIR}/courtwise)

function(courtwise_game_program target)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${COURTWISE_GAME_DIR})
  install(TARGETS ${target} RUNTIME DESTINATION ${COURTWISE_INSTALL_GAME_DIR})
endfunction()

function(courtwise_game_file path)
  install(FILES ${path} DESTINATION ${COURTWISE_INSTALL_GAME_DIR})
endfunction()
