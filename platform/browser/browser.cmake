# The machine's services in a web page: the browser's own files for the console, the
# keyboard, the start and end of a run and the video services (the canvas is the display);
# the shared files for the tick arithmetic, frame pacing, memory, quoted paths, text files
# (read from the in-memory file system the page writes the scene into), the program's
# files (in a page there are none: no module, no scene folder), trials and the colours.
add_library(smokedots_platform STATIC
  browser/background_job.cpp
  browser/console.cpp
  browser/file_service.cpp
  browser/image_file.cpp
  browser/keyboard.cpp
  browser/lifecycle.cpp
  browser/message_channel.cpp
  browser/signals.cpp
  browser/video.cpp
  colour.cpp
  cpu_targets.cpp
  frame_pacing.cpp
  memory.cpp
  program_files.cpp
  quoted_path.cpp
  text_file.cpp
  ticks.cpp
  trial.cpp
  video_memory.cpp
  browser/display.cpp)
# The page's side of the back end: canvas, text screen and keys, called from the C++ files.
set(SMOKEDOTS_BROWSER_JS_LIBRARY ${CMAKE_CURRENT_SOURCE_DIR}/browser/display.js
    CACHE INTERNAL "")
find_package(hwy REQUIRED)
target_link_libraries(smokedots_platform PUBLIC hwy::hwy)
# Highway's headers with the run-time part defined here (cpu_targets.cpp), for
# the subsystems that dispatch to an instruction set.
add_library(smokedots_highway INTERFACE)
target_link_libraries(smokedots_highway INTERFACE hwy::hwy smokedots_platform)
# The program depends on its modules; a page loads none.
add_custom_target(smokedots_modules)
