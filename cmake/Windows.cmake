# The Windows build's zip (tools/build-windows.sh): the files it carries beside the bundled
# scenes, the licence and README.txt are listed in windows-files.txt of the build folder,
# one path a line. smokedots_windows_file(PATH) adds one; a program target is added with
# smokedots_windows_program(TARGET) (the screensaver, smokedots.scr, is one more).
set(SMOKEDOTS_WINDOWS_FILES "" CACHE INTERNAL "")
function(smokedots_windows_file path)
  set(SMOKEDOTS_WINDOWS_FILES ${SMOKEDOTS_WINDOWS_FILES} ${path} CACHE INTERNAL "")
endfunction()
function(smokedots_windows_program target)
  smokedots_windows_file($<TARGET_FILE:${target}>)
endfunction()

smokedots_windows_program(smokedots)
# The same program without a console, and the screensaver (driver/CMakeLists.txt).
smokedots_windows_program(smokedotsw)
smokedots_windows_program(smokedots_screensaver)
# The text screen's VGA font from Debian's console-setup, read beside the program.
set(SMOKEDOTS_WINDOWS_FONT /usr/share/consolefonts/Uni2-VGA16.psf.gz CACHE FILEPATH
    "The text screen's font, shipped beside smokedots.exe")
if(EXISTS ${SMOKEDOTS_WINDOWS_FONT})
  smokedots_windows_file(${SMOKEDOTS_WINDOWS_FONT})
endif()

# Written at the end of the configuration, once every file was added.
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL smokedots_write_windows_files)
function(smokedots_write_windows_files)
  string(REPLACE ";" "\n" lines "${SMOKEDOTS_WINDOWS_FILES}")
  file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/windows-files.txt CONTENT "${lines}\n")
endfunction()
