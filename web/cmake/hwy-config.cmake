# Highway for the web build: its headers only (Debian's library is native code). The
# headers are reached through a folder of their own so that no other native header is
# found by the WebAssembly compiler; the run-time part Highway needs is in
# platform/cpu_targets.cpp.
if(NOT TARGET hwy::hwy)
  set(SMOKEDOTS_HWY_HEADERS /usr/include/hwy CACHE PATH "Highway's header folder")
  if(NOT EXISTS ${SMOKEDOTS_HWY_HEADERS}/highway.h)
    message(FATAL_ERROR "Highway's headers are not in ${SMOKEDOTS_HWY_HEADERS} (libhwy-dev)")
  endif()
  set(_hwy_include ${CMAKE_BINARY_DIR}/hwy-headers)
  file(MAKE_DIRECTORY ${_hwy_include})
  file(CREATE_LINK ${SMOKEDOTS_HWY_HEADERS} ${_hwy_include}/hwy SYMBOLIC)
  add_library(hwy::hwy INTERFACE IMPORTED)
  set_target_properties(hwy::hwy PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${_hwy_include})
endif()
set(hwy_FOUND TRUE)
