# Installing and packaging: cmake --install puts the program in bin/, the window module in
# lib/smokedots/ (lib/<multiarch>/smokedots/ when configured for the prefix /usr), the
# scenes in share/smokedots/scenes/ (examples/CMakeLists.txt), the desktop entries, icons,
# metainfo, scene MIME type, thumbnailer and screensaver files in share/
# (desktop/CMakeLists.txt), the documentation with the licence's
# copyright file and the changelog in share/doc/smokedots/, the manual page in
# share/man/man1/, the bash completion where bash-completion looks for it and the Vim and
# Neovim files for scenes where those editors look for them. The Debian
# package (debian/, built by tools/build-deb.sh through dpkg-buildpackage) installs this
# same tree. A new installed file is one install() line below.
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

# Scene files in Vim and Neovim: file-type detection and syntax where each finds them
# (Debian's Vim reads /usr/share/vim/vimfiles, its Neovim /usr/share/nvim/site).
foreach(editor_folder vim/vimfiles nvim/site)
  install(FILES packaging/vim/ftdetect/scene.vim
          DESTINATION ${CMAKE_INSTALL_DATADIR}/${editor_folder}/ftdetect)
  install(FILES packaging/vim/syntax/scene.vim
          DESTINATION ${CMAKE_INSTALL_DATADIR}/${editor_folder}/syntax)
endforeach()

# The licence in the machine-readable form Debian reads, and the changelog: the package's
# own (debian/), whose last entry dates the release (release_epoch, set in the top
# CMakeLists.txt).
smokedots_gzipped(${PROJECT_SOURCE_DIR}/debian/changelog ${PROJECT_BINARY_DIR}/changelog.gz)
set(packaged_files ${PROJECT_BINARY_DIR}/changelog.gz)
install(FILES debian/copyright ${PROJECT_BINARY_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The manual page, written in scdoc; smokedots.1 stays beside the program for man -l.
find_program(SCDOC scdoc)
if(SCDOC)
  # Dated by the release (scdoc reads SOURCE_DATE_EPOCH), naming the bug tracker and home
  # page the build was given.
  set(man_page ${PROJECT_BINARY_DIR}/smokedots.1)
  configure_file(docs/smokedots.1.scd ${PROJECT_BINARY_DIR}/smokedots.1.scd @ONLY)
  add_custom_command(OUTPUT ${man_page}
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${release_epoch}
            ${SCDOC} < ${PROJECT_BINARY_DIR}/smokedots.1.scd > ${man_page}
    DEPENDS ${PROJECT_BINARY_DIR}/smokedots.1.scd VERBATIM)
  smokedots_gzipped(${man_page} ${man_page}.gz)
  list(APPEND packaged_files ${man_page} ${man_page}.gz)
  install(FILES ${man_page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  message(WARNING "scdoc not found: the manual page is not built or installed")
endif()
add_custom_target(smokedots_packaged_files ALL DEPENDS ${packaged_files})
