# The machine's services on Windows (cross-built with mingw-w64, tools/build-windows.sh):
# this room's files for the console, the keyboard, the start and end of the process, the
# files, the modules, the video service and the output files; the shared files at the top
# (ticks, frame pacing, memory, quoted paths, trials, colours, video memory, instruction
# sets); the scaler and the text screen; the captures as on Linux but GIF only, and PNG
# images through native/image_file.cpp, which is plain libpng.
find_package(PNG REQUIRED)
find_package(GIF REQUIRED)
find_package(ZLIB REQUIRED)
find_package(Threads REQUIRED)
find_package(hwy REQUIRED)

# The window back end: the Linux window's SDL2 code without its X parts, linked in, and the
# screensaver's preview drawn into another program's window with GDI (no_window.cpp is the
# back end of a build without SDL2); the screensaver's dialog and settings file.
find_package(SDL2 REQUIRED CONFIG)
set(SMOKEDOTS_WINDOWS_WINDOW_SOURCES
  display/window/window_display.cpp display/window/window_picture.cpp
  display/window/window_host_windows.cpp display/window/window_x11_absent.cpp
  windows/screensaver.cpp CACHE INTERNAL "")
set(SMOKEDOTS_WINDOWS_WINDOW_LIBRARIES SDL2::SDL2-static gdi32 ole32 advapi32 CACHE INTERNAL "")

add_library(smokedots_platform STATIC
  windows/background_job.cpp
  colour.cpp
  windows/console.cpp
  console_service.cpp
  text_screen/console_font.cpp
  cpu_targets.cpp
  windows/file_service.cpp
  frame_pacing.cpp
  native/image_file.cpp
  windows/keyboard.cpp
  windows/lifecycle.cpp
  memory.cpp
  windows/modules.cpp
  windows/no_terminal_display.cpp
  windows/program_files.cpp
  windows/terminal_mode.cpp
  quoted_path.cpp
  scaler/scaler.cpp
  scaler/scaler_reference.cpp
  windows/text_file.cpp
  text_screen/text_picture.cpp
  text_screen/text_screen.cpp
  windows/tick_clock.cpp
  ticks.cpp
  trial.cpp
  video_memory.cpp
  windows/video.cpp
  video_service.cpp
  windows/wide_path.cpp
  capture/capture.cpp
  capture/gif_encoder.cpp
  capture/gif_pacing.cpp
  windows/output_file.cpp
  capture/screenshot.cpp
  windows/video_encoder.cpp
  ${SMOKEDOTS_WINDOWS_WINDOW_SOURCES})
target_link_libraries(smokedots_platform PRIVATE PNG::PNG GIF::GIF ZLIB::ZLIB Threads::Threads
                      shell32 winmm ${SMOKEDOTS_WINDOWS_WINDOW_LIBRARIES})
# windows.h without its min and max macros, which std::min and std::max would meet.
target_compile_definitions(smokedots_platform PRIVATE NOMINMAX)
get_target_property(hwy_include_dirs hwy::hwy INTERFACE_INCLUDE_DIRECTORIES)
target_include_directories(smokedots_platform PUBLIC ${hwy_include_dirs})
add_library(smokedots_highway INTERFACE)
target_include_directories(smokedots_highway INTERFACE ${hwy_include_dirs})
target_link_libraries(smokedots_highway INTERFACE smokedots_platform)
# The window is linked in: there is no module to build.
add_custom_target(smokedots_modules)
