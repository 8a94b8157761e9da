# What a cold build costs, and where it is cut. vz_speed_up_build(), called
# once after every target exists, gives
#   - each library of ours on the widgets (a shared library linking
#     Qt6::Widgets, of VZ_PCH_MIN_SOURCES C++ files or more) a precompiled
#     header of the standard and toolkit headers most of its files include:
#     a fifth less processor time on those files. Below the widgets a file
#     includes far less than such a header, and loading it cost a sample of
#     the document library's files a third more than it saved. Only gcc:
#     a gcc .gch is no clang PCH; the fuzz build (clang) compiles without
#     one, as scripts/clang_syntax.py checks the sources with clang.
#   - the test programs in VZ_UNITY_TEST_PROGRAMS unity builds (below).
# The test programs get no precompiled header: their time goes into code
# generation under the sanitizers, and loading a header of GoogleTest and the
# toolkit costs a file about what parsing them did (measured: no gain).
# New libraries need nothing: every library of ours is found here.
option(VZ_PCH "Precompile the standard and toolkit headers of our widget libraries (gcc)" ON)
set(VZ_PCH_MIN_SOURCES 6 CACHE STRING "Fewest C++ files for a target of its own precompiled header")

set(VZ_PCH_CORE_HEADERS
    <algorithm> <cmath> <cstdint> <cstring> <functional> <list> <map> <memory> <set>
    <stdexcept> <string> <utility> <vector>
    <QtCore/QByteArray> <QtCore/QCoreApplication> <QtCore/QDir> <QtCore/QFile> <QtCore/QFileInfo>
    <QtCore/QObject> <QtCore/QPointer> <QtCore/QString> <QtCore/QStringList> <QtCore/QTimer>
    <QtGui/QColor> <QtGui/QImage> <QtGui/QPainter> <QtGui/QPixmap>)
set(VZ_PCH_WIDGETS_HEADERS
    <QtGui/QKeyEvent> <QtGui/QMouseEvent>
    <QtWidgets/QApplication> <QtWidgets/QBoxLayout> <QtWidgets/QCheckBox> <QtWidgets/QComboBox>
    <QtWidgets/QDialog> <QtWidgets/QLabel> <QtWidgets/QLineEdit> <QtWidgets/QMainWindow>
    <QtWidgets/QMenu> <QtWidgets/QPushButton> <QtWidgets/QToolButton> <QtWidgets/QWidget>)

# Test programs compiled as unity builds: their files joined eight to a
# compile, so the inline code of the toolkit, GoogleTest and our headers that
# every file instantiates is compiled once a batch, not once a file (about
# 40 % less processor time on the document tests). A file whose file-local
# names clash with another's (anonymous namespaces, static helpers of the
# same name and signature) is listed in VZ_UNITY_SKIP and compiles alone;
# adding a test file can shift the batches, so a clash that appears later is
# mended the same way.
option(VZ_UNITY "Compile the test programs listed in VZ_UNITY_TEST_PROGRAMS as unity builds" ON)
set(VZ_UNITY_TEST_PROGRAMS test_document)
set(VZ_UNITY_SKIP
    tests/document/test_Drawings.cpp          # Cat and Str overloads of its own
    tests/document/test_ElementTransform.cpp  # Float and Double byte helpers
    tests/document/test_Palette.cpp           # a Recorder of its own
    tests/document/test_SoundData.cpp         # a Spec helper of its own
    tests/document/test_TemplateFile.cpp)     # Read and Write helpers of its own

function(_vz_unity target)
  if(NOT VZ_UNITY)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  # A joined file is "included": gcc would warn on every fixture of an
  # anonymous namespace as if it were in a header.
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
  foreach(f IN LISTS VZ_UNITY_SKIP)
    set_source_files_properties(${PROJECT_SOURCE_DIR}/${f} TARGET_DIRECTORY ${target}
                                PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()

# The headers as entries for C++ files alone (C files of a target get none).
function(_vz_cxx_only out)
  set(entries)
  foreach(h IN LISTS ARGN)
    string(REGEX REPLACE ">$" "$<ANGLE-R>" h "${h}")
    list(APPEND entries "$<$<COMPILE_LANGUAGE:CXX>:${h}>")
  endforeach()
  set(${out} ${entries} PARENT_SCOPE)
endfunction()

function(_vz_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _vz_targets_below(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(_vz_cxx_source_count target out)
  get_target_property(srcs ${target} SOURCES)
  list(FILTER srcs INCLUDE REGEX "\\.(cpp|cc|cxx)$")
  list(LENGTH srcs n)
  set(${out} ${n} PARENT_SCOPE)
endfunction()

# True when <target> links <item> directly or through the libraries of ours it links.
function(_vz_links target item out)
  set(todo ${target})
  set(seen)
  set(found FALSE)
  while(todo)
    list(POP_FRONT todo t)
    if(t IN_LIST seen OR NOT TARGET ${t})
      continue()
    endif()
    list(APPEND seen ${t})
    get_target_property(libs ${t} LINK_LIBRARIES)
    if(libs)
      if(item IN_LIST libs)
        set(found TRUE)
        break()
      endif()
      list(APPEND todo ${libs})
    endif()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(vz_speed_up_build)
  foreach(t IN LISTS VZ_UNITY_TEST_PROGRAMS)
    if(TARGET ${t})
      _vz_unity(${t})
    endif()
  endforeach()
  if(NOT VZ_PCH OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  _vz_targets_below(${PROJECT_SOURCE_DIR} targets)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "SHARED_LIBRARY" AND t MATCHES "^vz_")
      _vz_cxx_source_count(${t} n)
      if(n LESS VZ_PCH_MIN_SOURCES)
        continue()
      endif()
      # Below the widgets the header costs most files more than it saves.
      _vz_links(${t} Qt6::Widgets widgets)
      if(NOT widgets)
        continue()
      endif()
      _vz_cxx_only(entries ${VZ_PCH_CORE_HEADERS} ${VZ_PCH_WIDGETS_HEADERS})
      target_precompile_headers(${t} PRIVATE ${entries})
    endif()
  endforeach()
endfunction()
