# The zip for Windows users, made by CPack's ZIP generator from the install
# rules here: `make dist-windows` runs `cpack --preset windows`, which writes
# build/cloudplane-VERSION-windows-x86_64.zip. It holds one folder of that
# name with cloudplane.exe, README.txt and LICENSE.txt (the README written
# for Windows users, packaging/windows/README.txt, and the licence, both with
# Windows line ends). The preset sets SOURCE_DATE_EPOCH, so every file in it
# carries the same date.
set(CLOUDPLANE_DIST_TEXTS)
foreach(text packaging/windows/README.txt:README.txt LICENSE:LICENSE.txt)
  string(REPLACE ":" ";" text ${text})
  list(GET text 0 source)
  list(GET text 1 target)
  add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/dist/${target}
    COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_SOURCE_DIR}/${source} -DOUT=${CMAKE_CURRENT_BINARY_DIR}/dist/${target}
      -P ${CMAKE_SOURCE_DIR}/cmake/crlf.cmake
    DEPENDS ${CMAKE_SOURCE_DIR}/${source} ${CMAKE_SOURCE_DIR}/cmake/crlf.cmake VERBATIM)
  list(APPEND CLOUDPLANE_DIST_TEXTS ${CMAKE_CURRENT_BINARY_DIR}/dist/${target})
endforeach()
add_custom_target(cloudplane_dist_texts ALL DEPENDS ${CLOUDPLANE_DIST_TEXTS})

install(TARGETS cloudplane RUNTIME DESTINATION .)
install(FILES ${CLOUDPLANE_DIST_TEXTS} DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME cloudplane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME cloudplane-${PROJECT_VERSION}-windows-x86_64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)
