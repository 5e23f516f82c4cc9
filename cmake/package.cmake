# The Debian package, made by CPack from the install rules (install.cmake):
# `make deb` configures the package preset (prefix /usr, no tests) and runs
# `cpack --preset package`. The dependencies are found by dpkg-shlibdeps,
# the files stripped; the documents are the ones install.cmake installs.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME cloudplane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${CLOUDPLANE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "fly under an endless fractal cloud ceiling, a VGA demo")
# The synopsis is the summary; this is the extended description under it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A small real-mode VGA demo, rebuilt exact to the byte on an emulated PC:
it builds a seamless fractal cloud map, switches to the 320x200,
256-colour mode and flies under the clouds, a perspective band of 96 rows
between black margins, for 3,051 frames (about 43.5 seconds).
.
The picture is shown at 4:3 as on a CRT, with sharp pixels, in a window or
fullscreen; a key ends the flight. Without a window the same run writes
screenshots, an animated GIF, raw video for an encoder, or the cloud map as
a seamless PNG tile.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
