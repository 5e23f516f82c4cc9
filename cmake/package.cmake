# The Debian packages, made by CPack from the install rules (install.cmake),
# one a component: `make deb` configures the package preset (prefix /usr,
# no tests) and runs `cpack --preset package`, which writes
#
#   cloudplane_VERSION_ARCH.deb         the program, its window module and
#                                       everything else it installs
#   cloudplane-record_VERSION_ARCH.deb  the recording modules (video, WebP,
#                                       AVIF), with FFmpeg's, libwebp's and
#                                       libavif's libraries as its
#                                       dependencies
#
# so that a plain install pulls in only what a window needs; cloudplane
# recommends cloudplane-record, which depends on the same version of it. The
# dependencies on libraries are found by dpkg-shlibdeps, the files stripped;
# the documents are the ones install.cmake installs. Each description opens
# with its synopsis.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME cloudplane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${CLOUDPLANE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL program record)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME cloudplane)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_RECOMMENDS cloudplane-record)
set(CPACK_DEBIAN_PROGRAM_DESCRIPTION "fly under an endless fractal cloud ceiling, a VGA demo
A small real-mode VGA demo, rebuilt exact to the byte on an emulated PC:
it builds a seamless fractal cloud map, switches to the 320x200,
256-colour mode and flies under the clouds, a perspective band of 96 rows
between black margins, for 3,051 frames (about 43.5 seconds).
.
It shows the flight in a window or fullscreen, the exact screen scaled to
4:3 as on a CRT (smoothly, or by whole numbers only), or as a remastered
view of the same flight at any size and refresh rate: widescreen, filling
the screen, or flying on for ever. The window remembers how it was left,
shows its keys over the picture and saves screenshots into the pictures
folder. It also draws in a terminal, in pixels where the terminal has them
(sixel, the kitty graphics protocol) and else in coloured character cells
(over SSH too), runs as a screensaver for xscreensaver and the desktops'
own screensavers, and without a window writes screenshots, an animated GIF,
raw video for an encoder, or the cloud map as a seamless PNG tile. A key
ends the flight.
.
Its recordings as MP4, WebM and lossless MKV video and as animated WebP
and AVIF are made by the modules in cloudplane-record.")

set(CPACK_DEBIAN_RECORD_PACKAGE_NAME cloudplane-record)
set(CPACK_DEBIAN_RECORD_PACKAGE_SECTION video)
set(CPACK_DEBIAN_RECORD_PACKAGE_DEPENDS "cloudplane (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_RECORD_DESCRIPTION "video, animated WebP and AVIF recordings for cloudplane
cloudplane flies under an endless fractal cloud ceiling, a VGA demo rebuilt
exact to the byte on an emulated PC. These modules let it record the
flight, the exact screen or the remastered view at any size: H.264 video in
MP4, 10-bit AV1 in WebM and lossless FFV1 in MKV through FFmpeg's
libraries, lossless animated WebP through libwebp and animated 10-bit AVIF
through libavif. cloudplane loads them, and the libraries behind them, only
for a recording.")
include(CPack)
