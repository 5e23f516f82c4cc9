# What `cmake --install` puts where, under CMAKE_INSTALL_PREFIX: the program,
# the modules it loads on demand, the manual page, the desktop entries (the
# program's, with its icons, and the desktop screensavers'), the AppStream
# metainfo, the shell completions and the packages' documents. Each file
# belongs to one of the two Debian packages (package.cmake): the component
# `program` (cloudplane), or `record` (cloudplane-record: the recording
# modules, named so in cloudplane_module()). Everything that follows from the program itself is made at build
# time by running it: the manual page and the completions from its option
# list (--list-options), the icons from its map export. `make install`,
# `make uninstall` and `make deb` are in mk/install.mk.

# The modules loaded on demand, every one that cloudplane_module() made
# (CMakeLists.txt), installed where host/platform/linux/module.cc looks for
# them (CLOUDPLANE_MODULE_DIR, beside the executable's folder), each with
# its package's files.
get_property(CLOUDPLANE_MODULES GLOBAL PROPERTY CLOUDPLANE_MODULE_TARGETS)
get_property(CLOUDPLANE_RECORD_MODULES GLOBAL PROPERTY CLOUDPLANE_MODULE_TARGETS_record)
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME program)
set(CLOUDPLANE_RECORD_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/cloudplane-record)

# The desktop entry's and the metainfo's id; the files in packaging/ carry it
# in their names.
set(CLOUDPLANE_ID org.cloudplane.cloudplane)
# The project has no web address of its own, so the metainfo names none,
# and carries no screenshot (AppStream takes a screenshot only as a web
# address). A packager whose project does have one gives it here, with the
# window's screenshot that the build writes (packaging/screenshots/
# window.png) put under it as screenshots/window.png.
set(CLOUDPLANE_HOMEPAGE "" CACHE STRING
  "The project's web address, for the metainfo, ending in /; its screenshot is screenshots/window.png under it")
set(CLOUDPLANE_METAINFO_WEB "")
if(CLOUDPLANE_HOMEPAGE)
  if(NOT CLOUDPLANE_HOMEPAGE MATCHES "^https://.+/$")
    message(FATAL_ERROR "CLOUDPLANE_HOMEPAGE is an https:// address ending in /, not '${CLOUDPLANE_HOMEPAGE}'")
  endif()
  string(CONCAT CLOUDPLANE_METAINFO_WEB
    "  <url type=\"homepage\">${CLOUDPLANE_HOMEPAGE}</url>\n"
    "  <screenshots>\n"
    "    <screenshot type=\"default\">\n"
    "      <caption>The flight under the clouds in the remastered view</caption>\n"
    "      <image type=\"source\" width=\"960\" height=\"720\">${CLOUDPLANE_HOMEPAGE}screenshots/window.png</image>\n"
    "    </screenshot>\n"
    "  </screenshots>\n")
endif()

set(CLOUDPLANE_ICON_SIZES 48 128 256)
set(CLOUDPLANE_MODULE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/cloudplane)
# Debian's zsh reads its packages' completions from vendor-completions; a
# local install goes where every zsh looks.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(CLOUDPLANE_ZSH_DIR ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
else()
  set(CLOUDPLANE_ZSH_DIR ${CMAKE_INSTALL_DATADIR}/zsh/site-functions)
endif()

# The release's version and date come from the changelog's first entry, its
# maintainer from that entry's signature.
file(STRINGS packaging/changelog changelogHead LIMIT_COUNT 1)
if(NOT changelogHead MATCHES "^cloudplane \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog: the first entry is not for version ${PROJECT_VERSION}: ${changelogHead}")
endif()
file(STRINGS packaging/changelog changelogSignatures REGEX "^ -- ")
list(GET changelogSignatures 0 changelogSignature)
string(REGEX REPLACE "^ -- (.+>)  (.+)$" "\\1" CLOUDPLANE_MAINTAINER "${changelogSignature}")
string(REGEX REPLACE "^ -- (.+>)  (.+)$" "\\2" changelogDate "${changelogSignature}")
string(REGEX REPLACE " <.*" "" CLOUDPLANE_DEVELOPER "${CLOUDPLANE_MAINTAINER}")
execute_process(COMMAND date -u -d "${changelogDate}" +%F OUTPUT_VARIABLE CLOUDPLANE_RELEASE_DATE
  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)

# The build-time tool that writes the smaller icons from the map tile.
add_executable(cloudplane_scale_icon packaging/scale_icon.cc)
target_link_libraries(cloudplane_scale_icon PRIVATE PNG::PNG)

set(generated ${CMAKE_BINARY_DIR}/packaging)
set(optionList ${generated}/options.tsv)
set(formatList ${generated}/formats.tsv)
set(manPage ${generated}/cloudplane.6)
set(completions ${generated}/bash/cloudplane ${generated}/zsh/_cloudplane ${generated}/fish/cloudplane.fish)
add_custom_command(OUTPUT ${optionList}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${generated}/bash ${generated}/zsh ${generated}/fish
  COMMAND sh -c "\"$1\" --list-options > \"$2\"" sh $<TARGET_FILE:cloudplane> ${optionList}
  DEPENDS cloudplane VERBATIM)
add_custom_command(OUTPUT ${formatList}
  COMMAND sh -c "\"$1\" --list-formats > \"$2\"" sh $<TARGET_FILE:cloudplane> ${formatList}
  DEPENDS cloudplane VERBATIM)
add_custom_command(OUTPUT ${manPage} ${manPage}.gz
  COMMAND sh -c "awk -v version=\"$1\" -v date=\"$2\" -v moduledir=\"$3\" -v datadir=\"$4\" -f \"$5\" \"$6\" \"$7\" \"$8\" > \"$9\""
    sh ${PROJECT_VERSION} ${CLOUDPLANE_RELEASE_DATE} ${CMAKE_INSTALL_FULL_LIBDIR}/cloudplane
    ${CMAKE_INSTALL_FULL_DATADIR} ${CMAKE_SOURCE_DIR}/packaging/man_page.awk ${optionList} ${formatList}
    ${CMAKE_SOURCE_DIR}/packaging/cloudplane.6 ${manPage}
  COMMAND sh -c "gzip -9n -c \"$1\" > \"$1.gz\"" sh ${manPage}
  DEPENDS ${optionList} ${formatList} packaging/man_page.awk packaging/cloudplane.6 VERBATIM)
add_custom_command(OUTPUT ${completions}
  COMMAND sh -c "for shell in bash zsh fish; do awk -v shell=$shell -f \"$1\" \"$2\" > \"$3/$shell.tmp\" || exit; done"
    sh ${CMAKE_SOURCE_DIR}/packaging/completions.awk ${optionList} ${generated}
  COMMAND ${CMAKE_COMMAND} -E rename ${generated}/bash.tmp ${generated}/bash/cloudplane
  COMMAND ${CMAKE_COMMAND} -E rename ${generated}/zsh.tmp ${generated}/zsh/_cloudplane
  COMMAND ${CMAKE_COMMAND} -E rename ${generated}/fish.tmp ${generated}/fish/cloudplane.fish
  DEPENDS ${optionList} packaging/completions.awk VERBATIM)

# The icons: the program's own map tile at 256, scaled down for the others.
# A keystroke on standard input ends the run after its first frame, when
# the tile is written.
set(icons)
foreach(size ${CLOUDPLANE_ICON_SIZES})
  list(APPEND icons ${generated}/icons/${size}.png)
endforeach()
add_custom_command(OUTPUT ${icons}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${generated}/icons
  COMMAND sh -c "printf x | \"$1\" --headless --export-map \"$2\" 2>/dev/null" sh $<TARGET_FILE:cloudplane>
    ${generated}/icons/256.png
  COMMAND $<TARGET_FILE:cloudplane_scale_icon> ${generated}/icons/256.png 128 ${generated}/icons/128.png
  COMMAND $<TARGET_FILE:cloudplane_scale_icon> ${generated}/icons/256.png 48 ${generated}/icons/48.png
  DEPENDS cloudplane cloudplane_scale_icon VERBATIM)

# The package's documents: the changelog compressed as Debian keeps it, the
# copyright in Debian's machine-readable form with the licence of LICENSE.
add_custom_command(OUTPUT ${generated}/changelog.gz
  COMMAND sh -c "gzip -9n -c \"$1\" > \"$2\"" sh ${CMAKE_SOURCE_DIR}/packaging/changelog ${generated}/changelog.gz
  DEPENDS packaging/changelog VERBATIM)
file(READ LICENSE licenseText)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)" licenseCopyright "${licenseText}")
set(CLOUDPLANE_COPYRIGHT "${CMAKE_MATCH_1}")
string(REGEX REPLACE "^.*Copyright \\(c\\) [^\n]+\n\n" "" licenseBody "${licenseText}")
string(REGEX REPLACE "\n+$" "" licenseBody "${licenseBody}")
string(REPLACE "\n\n" "\n.\n" licenseBody "${licenseBody}")
string(REPLACE "\n" "\n " CLOUDPLANE_LICENSE " ${licenseBody}")
configure_file(packaging/copyright.in ${generated}/copyright @ONLY)
configure_file(packaging/${CLOUDPLANE_ID}.metainfo.xml.in ${generated}/${CLOUDPLANE_ID}.metainfo.xml @ONLY)

# The metainfo's screenshot, for a project with a web address to put it
# under: the remastered view at frame -1000, 960x720, as the program itself
# writes it.
set(screenshot ${generated}/screenshots/window.png)
add_custom_command(OUTPUT ${screenshot}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${generated}/screenshots
  COMMAND sh -c "\"$1\" --headless --view remaster --size 960x720 --screenshot \"-1000:$2\" </dev/null 2>/dev/null"
    sh $<TARGET_FILE:cloudplane> ${screenshot}
  DEPENDS cloudplane VERBATIM)

add_custom_target(cloudplane_packaging ALL DEPENDS ${manPage}.gz ${completions} ${icons} ${generated}/changelog.gz
  ${screenshot})

# Make uninstall removes the folders an install created, and no others: the
# first step of every install notes the ones that are not there yet.
set(CLOUDPLANE_INSTALL_FOLDERS ${CMAKE_INSTALL_BINDIR} ${CLOUDPLANE_MODULE_INSTALL_DIR} ${CMAKE_INSTALL_MANDIR}/man6
  ${CMAKE_INSTALL_DATADIR}/applications ${CMAKE_INSTALL_DATADIR}/metainfo
  ${CMAKE_INSTALL_DATADIR}/bash-completion/completions ${CLOUDPLANE_ZSH_DIR}
  ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d ${CMAKE_INSTALL_DOCDIR} ${CLOUDPLANE_RECORD_DOCDIR}
  ${CMAKE_INSTALL_DATADIR}/xscreensaver/config ${CMAKE_INSTALL_DATADIR}/applications/screensavers)
foreach(size ${CLOUDPLANE_ICON_SIZES})
  list(APPEND CLOUDPLANE_INSTALL_FOLDERS ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
set(CLOUDPLANE_FOLDER_RECORD ${CMAKE_BINARY_DIR}/install_folders.txt)
configure_file(cmake/install_folders.cmake.in ${generated}/install_folders.cmake @ONLY)
install(SCRIPT ${generated}/install_folders.cmake)

install(TARGETS cloudplane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (CPack's, or `cmake --install --strip`) also drops the
# compilers' .comment notes from the binaries, as Debian's own packages do;
# each binary with its own component, which a package installs alone.
function(cloudplane_drop_comments binary component)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${binary}\" COMMAND_ERROR_IS_FATAL ANY)
    endif()" COMPONENT ${component})
endfunction()
cloudplane_drop_comments(${CMAKE_INSTALL_BINDIR}/cloudplane program)
foreach(module ${CLOUDPLANE_MODULES})
  set(component program)
  if(module IN_LIST CLOUDPLANE_RECORD_MODULES)
    set(component record)
  endif()
  install(TARGETS ${module} LIBRARY DESTINATION ${CLOUDPLANE_MODULE_INSTALL_DIR} COMPONENT ${component}
    PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  cloudplane_drop_comments(${CLOUDPLANE_MODULE_INSTALL_DIR}/$<TARGET_FILE_NAME:${module}> ${component})
endforeach()
install(FILES ${manPage}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES packaging/${CLOUDPLANE_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${generated}/${CLOUDPLANE_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size ${CLOUDPLANE_ICON_SIZES})
  install(FILES ${generated}/icons/${size}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
    RENAME ${CLOUDPLANE_ID}.png)
endforeach()
install(FILES ${generated}/bash/cloudplane DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES ${generated}/zsh/_cloudplane DESTINATION ${CLOUDPLANE_ZSH_DIR})
install(FILES ${generated}/fish/cloudplane.fish DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)
install(FILES ${generated}/copyright ${generated}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${generated}/copyright ${generated}/changelog.gz DESTINATION ${CLOUDPLANE_RECORD_DOCDIR} COMPONENT record)
# The screensaver's settings, where xscreensaver's settings dialog reads them,
# and its entry where the desktops' own screensavers (xfce4-, mate-,
# cinnamon-screensaver) look for theirs.
install(FILES data/xscreensaver/cloudplane.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)
install(FILES packaging/screensavers/cloudplane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications/screensavers)

# The manual page documents exactly the options the program shows.
add_test(NAME ManPageOptions COMMAND sh ${CMAKE_SOURCE_DIR}/tests/install/man_page_lists.sh options
  $<TARGET_FILE:cloudplane> ${manPage})
# Its list of recording formats holds exactly the formats the program writes.
add_test(NAME ManPageFormats COMMAND sh ${CMAKE_SOURCE_DIR}/tests/install/man_page_lists.sh formats
  $<TARGET_FILE:cloudplane> ${manPage})
# Its KEYS hold exactly the window's keys that --help lists.
add_test(NAME ManPageKeys COMMAND sh ${CMAKE_SOURCE_DIR}/tests/install/man_page_lists.sh keys
  $<TARGET_FILE:cloudplane> ${manPage})
