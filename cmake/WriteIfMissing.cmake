# cmake -DSOURCE=... -DDESTINATION=... -P WriteIfMissing.cmake
# Copies SOURCE to DESTINATION only when DESTINATION does not exist yet, so a
# file the player has edited is never overwritten by a build.
if(NOT EXISTS "${DESTINATION}")
  configure_file("${SOURCE}" "${DESTINATION}" COPYONLY)
endif()
