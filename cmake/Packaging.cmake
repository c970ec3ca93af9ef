# Installing and packaging: cmake --install puts the program in bin/, the window module in
# lib/smokedots/ (lib/<multiarch>/smokedots/ when configured for the prefix /usr), the
# scenes in share/smokedots/scenes/ (examples/CMakeLists.txt), the desktop entry, icons
# and metainfo in share/ (desktop/CMakeLists.txt), the documentation with the licence's
# copyright file and the changelog in share/doc/smokedots/, the manual page in
# share/man/man1/ and the bash completion where bash-completion looks for it. cpack -G DEB
# makes a Debian package of the same tree (tools/build-deb.sh builds it as the
# distribution does, with its hardening flags), whose dependencies dpkg-shlibdeps reads
# off the program and the module. The screensaver hack's description and link go where
# xscreensaver looks for them. A new installed file is one install() line below.
include(GNUInstallDirs)
find_program(GZIP gzip REQUIRED)

# Files that Debian wants compressed: gzip -9n, without a name or time stamp inside, so
# that the same sources give the same package.
function(smokedots_gzipped source output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${GZIP} -9nc ${source} > ${output}
    DEPENDS ${source} VERBATIM)
endfunction()

install(TARGETS smokedots RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES README.md docs/scene-format.md docs/faithfulness.md docs/performance.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES tools/completion/smokedots.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME smokedots)

# The show as a screensaver hack: its description where xscreensaver's settings read
# hack descriptions, and the program, by a relative link, where the daemon runs hacks from.
install(FILES packaging/xscreensaver/smokedots.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)
install(CODE [[
  set(hacks "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/libexec/xscreensaver")
  file(MAKE_DIRECTORY "${hacks}")
  file(CREATE_LINK ../../bin/smokedots "${hacks}/smokedots" SYMBOLIC)
]])

# The licence in the machine-readable form Debian reads, and the changelog.
configure_file(packaging/copyright.in ${PROJECT_BINARY_DIR}/copyright @ONLY)
configure_file(packaging/changelog.in ${PROJECT_BINARY_DIR}/changelog @ONLY)
smokedots_gzipped(${PROJECT_BINARY_DIR}/changelog ${PROJECT_BINARY_DIR}/changelog.gz)
set(packaged_files ${PROJECT_BINARY_DIR}/changelog.gz)
install(FILES ${PROJECT_BINARY_DIR}/copyright ${PROJECT_BINARY_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The manual page, written in scdoc; smokedots.1 stays beside the program for man -l.
find_program(SCDOC scdoc)
if(SCDOC)
  set(man_page ${PROJECT_BINARY_DIR}/smokedots.1)
  add_custom_command(OUTPUT ${man_page}
    COMMAND ${SCDOC} < ${PROJECT_SOURCE_DIR}/docs/smokedots.1.scd > ${man_page}
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/smokedots.1.scd VERBATIM)
  smokedots_gzipped(${man_page} ${man_page}.gz)
  list(APPEND packaged_files ${man_page} ${man_page}.gz)
  install(FILES ${man_page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  message(WARNING "scdoc not found: the manual page is not built or installed")
endif()
add_custom_target(smokedots_packaged_files ALL DEPENDS ${packaged_files})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME smokedots)
set(CPACK_PACKAGE_VENDOR "the smokedots authors")
set(CPACK_PACKAGE_CONTACT "${SMOKEDOTS_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "real-time show of dot pictures leaving glowing smoke trails")
# Lines of at most 80 columns, as Debian's tools show them.
set(CPACK_PACKAGE_DESCRIPTION
    "A scene script describes up to nine flat dot pictures, how they turn, a wind\n\
and a palette; the show rotates, projects and morphs them and blurs every\n\
frame, so the dots leave drifting smoke trails. Shown in a window, in the\n\
terminal or not at all, with PNG screenshots and animated GIF, MP4 and WebM\n\
recordings.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${SMOKEDOTS_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
# FFmpeg's libraries are loaded by soname only when a video is recorded (platform/capture/
# ffmpeg_library.cpp), so dpkg-shlibdeps cannot see them and the show runs without them:
# they are recommended, by the major versions of the headers the program was built with.
find_package(PkgConfig REQUIRED)
pkg_check_modules(FFMPEG_PACKAGE REQUIRED libavcodec libavformat libavutil libswscale)
set(recommended_packages bash-completion)
foreach(library avcodec avformat avutil swscale)
  string(REGEX MATCH "^[0-9]+" major "${FFMPEG_PACKAGE_lib${library}_VERSION}")
  if(major)
    list(APPEND recommended_packages "lib${library}${major}")
  endif()
endforeach()
# The window's text screen reads its font from console-setup-linux at run time
# (kDefaultConsoleFont in platform/text_screen/console_font.h); without it the window shows
# the show and no text, so the font is recommended like the libraries loaded at run time.
list(APPEND recommended_packages console-setup-linux)
string(REPLACE ";" ", " CPACK_DEBIAN_PACKAGE_RECOMMENDS "${recommended_packages}")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS xscreensaver)
include(CPack)
