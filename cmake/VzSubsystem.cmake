# One shared library per subsystem, built from every source file in its folder.
# Shared libraries keep static registration objects alive (nothing is dropped by
# the linker), and their initialisers run in dependency order at load.
#
#   vz_subsystem(<folder> [DEPS <targets>...] [PRIVATE_DEPS <targets>...] [FOLDERS <more folders>...])
#   vz_subsystem_tests(<folder> [DEPS <targets>...] [TEST_ARGS <arguments>...])
#   vz_display_tests(<folder>)
#   vz_benchmark(<name> SOURCES <files>... [DEPS <targets>...])

function(vz_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;FOLDERS" ${ARGN})
  set(srcs)
  foreach(folder IN ITEMS ${name} ${ARG_FOLDERS})
    file(GLOB_RECURSE folder_srcs CONFIGURE_DEPENDS
         ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp
         ${PROJECT_SOURCE_DIR}/src/${folder}/*.c
         ${PROJECT_SOURCE_DIR}/src/${folder}/*.h)
    list(APPEND srcs ${folder_srcs})
  endforeach()
  list(FILTER srcs EXCLUDE REGEX "/src/app/main\\.cpp$")  # the program's entry, not library code
  if(NOT srcs)
    return()
  endif()
  add_library(vz_${name} SHARED ${srcs})
  target_include_directories(vz_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(vz_${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  add_dependencies(vz_${name} vz_resources)
endfunction()

# What every test program runs with: sanitizers halt on the first error, leaks are
# reported except those the suppression file names.
# intercept_tls_get_addr=0: gcc 12's sanitizer runtime takes a dynamic TLS
# block that happens to start 16 bytes into a page for one with the header
# glibc before 2.25 put there, and reads the words before it as the block's
# address and size; the leak check's tracer then dies at exit ("Tracer caught
# signal 11: addr=0x1010"), now and then, after every test passed. Without the
# interceptor the check still scans every thread's stack and static TLS
# (tests/CMakeLists.txt proves it still reports a leak).
set(VZ_SANITIZER_ENV "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1:intercept_tls_get_addr=0;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan.supp:print_suppressions=0;UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1")
# Tests on a real display (Xvfb): the xcb platform and Mesa's software driver,
# which renders on the calling thread so no driver thread outlives a test.
set(VZ_DISPLAY_TEST_ENV "QT_QPA_PLATFORM=xcb;LIBGL_ALWAYS_SOFTWARE=1;LP_NUM_THREADS=0;${VZ_SANITIZER_ENV}")

function(vz_subsystem_tests name)
  cmake_parse_arguments(ARG "" "" "DEPS;TEST_ARGS;FOLDERS" ${ARGN})
  set(srcs)
  foreach(folder IN ITEMS ${name} ${ARG_FOLDERS})
    file(GLOB_RECURSE folder_srcs CONFIGURE_DEPENDS
         ${PROJECT_SOURCE_DIR}/tests/${folder}/*.cpp
         ${PROJECT_SOURCE_DIR}/tests/${folder}/*.h)
    list(APPEND srcs ${folder_srcs})
  endforeach()
  add_executable(test_${name} ${srcs})
  target_link_libraries(test_${name} PRIVATE vz_${name} vz_testmain ${ARG_DEPS})
  target_include_directories(test_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(test_${name} PRIVATE
      VZ_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/${name}/data"
      VZ_SOURCE_ROOT="${PROJECT_SOURCE_DIR}")
  add_test(NAME ${name} COMMAND test_${name} ${ARG_TEST_ARGS})
  set_tests_properties(${name} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${VZ_SANITIZER_ENV}"
      TIMEOUT 1200)
endfunction()

# A subsystem's tests that need a display (tests/<folder>/gl) leave its test program
# for their own, test_<folder>_gl, run under Xvfb as the test <folder>_gl.
function(vz_display_tests name)
  if(NOT TARGET test_${name})
    return()
  endif()
  get_target_property(srcs test_${name} SOURCES)
  set(gl_srcs ${srcs})
  list(FILTER srcs EXCLUDE REGEX "/tests/${name}/gl/")
  list(FILTER gl_srcs INCLUDE REGEX "/tests/${name}/gl/")
  set_property(TARGET test_${name} PROPERTY SOURCES ${srcs})
  if(NOT gl_srcs)
    return()
  endif()
  add_executable(test_${name}_gl ${gl_srcs})
  target_link_libraries(test_${name}_gl PRIVATE vz_${name} vz_testmain)
  target_include_directories(test_${name}_gl PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(test_${name}_gl PRIVATE
      VZ_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/${name}/data" VZ_SOURCE_ROOT="${PROJECT_SOURCE_DIR}")
  add_test(NAME ${name}_gl COMMAND sh ${PROJECT_SOURCE_DIR}/tests/support/xvfb_run.sh 640x480x24 $<TARGET_FILE:test_${name}_gl>)
  set_tests_properties(${name}_gl PROPERTIES
      ENVIRONMENT "${VZ_DISPLAY_TEST_ENV}"
      TIMEOUT 1200)
endfunction()

function(vz_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(bench_${name} ${ARG_SOURCES})
  target_link_libraries(bench_${name} PRIVATE benchmark::benchmark ${ARG_DEPS})
endfunction()
