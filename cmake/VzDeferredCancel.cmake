# Keeps SANE's reader-thread cancellation deferred (tests/support/DeferredCancel.c):
# preloaded into scanimage, linked into the programs that load SANE themselves.
# Built without the sanitizers, so it can be preloaded into programs built
# without them. The tests and the benchmarks both run scanimage.
if(NOT TARGET vz_test_deferredcancel)
  add_library(vz_test_deferredcancel SHARED ${PROJECT_SOURCE_DIR}/tests/support/DeferredCancel.c)
  set_property(TARGET vz_test_deferredcancel PROPERTY COMPILE_OPTIONS "")
  set_property(TARGET vz_test_deferredcancel PROPERTY LINK_OPTIONS "")
  target_link_libraries(vz_test_deferredcancel PRIVATE ${CMAKE_DL_LIBS})
  set_target_properties(vz_test_deferredcancel PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
endif()
