# Installing and packaging: cmake --install puts the program in bin/, the window module in
# lib/smokedots/ (lib/<multiarch>/smokedots/ when configured for the prefix /usr), the
# scenes in share/smokedots/scenes/ (examples/CMakeLists.txt), the documentation in
# share/doc/smokedots/, the manual page in share/man/man1/ and the bash completion where
# bash-completion looks for it, the screensaver hack's description and link where
# xscreensaver looks for them. cpack -G DEB makes a Debian package of the
# same tree, whose dependencies dpkg-shlibdeps reads off the program and the module.
include(GNUInstallDirs)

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

# The manual page, written in scdoc.
find_program(SCDOC scdoc)
if(SCDOC)
  set(man_page ${PROJECT_BINARY_DIR}/smokedots.1)
  add_custom_command(OUTPUT ${man_page}
    COMMAND ${SCDOC} < ${PROJECT_SOURCE_DIR}/docs/smokedots.1.scd > ${man_page}
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/smokedots.1.scd VERBATIM)
  add_custom_target(smokedots_man_page ALL DEPENDS ${man_page})
  install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  message(WARNING "scdoc not found: the manual page is not built or installed")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME smokedots)
set(CPACK_PACKAGE_VENDOR "smokedots developers")
set(CPACK_PACKAGE_CONTACT "smokedots developers <smokedots@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "real-time show of dot pictures leaving glowing smoke trails")
set(CPACK_PACKAGE_DESCRIPTION
    "A scene script describes up to nine flat dot pictures, how they turn, a wind and a\n\
palette; the show rotates, projects and morphs them and blurs every frame, so the dots\n\
leave drifting smoke trails. Shown in a window, in the terminal or not at all, with PNG\n\
screenshots, animated GIF and MP4/WebM video recordings.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
# FFmpeg's libraries are loaded by soname when a video is recorded (platform/capture/
# ffmpeg_library.cpp), so dpkg-shlibdeps cannot see them: their packages are named here,
# by the major versions of the headers the program was built with.
find_package(PkgConfig REQUIRED)
pkg_check_modules(FFMPEG_PACKAGE REQUIRED libavcodec libavformat libavutil libswscale)
set(ffmpeg_packages)
foreach(library avcodec avformat avutil swscale)
  string(REGEX MATCH "^[0-9]+" major "${FFMPEG_PACKAGE_lib${library}_VERSION}")
  if(major)
    list(APPEND ffmpeg_packages "lib${library}${major}")
  endif()
endforeach()
# The window's text screen reads its font from console-setup-linux at run time
# (kDefaultConsoleFont in platform/native/console_font.h).
list(APPEND ffmpeg_packages console-setup-linux)
string(REPLACE ";" ", " CPACK_DEBIAN_PACKAGE_DEPENDS "${ffmpeg_packages}")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS xscreensaver)
include(CPack)
