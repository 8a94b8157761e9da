# The vector-art scanner and parser, generated at build time by flex and bison
# into the build tree and compiled into the import library.
find_package(FLEX 2.6 REQUIRED)
find_package(BISON 3.0 REQUIRED)
set(_va_src ${CMAKE_CURRENT_LIST_DIR})
set(_va_out ${CMAKE_CURRENT_BINARY_DIR}/vectorart)
file(MAKE_DIRECTORY ${_va_out})
BISON_TARGET(VA_Parser ${_va_src}/VA_Parser.y ${_va_out}/VA_Parser.cpp DEFINES_FILE ${_va_out}/VA_Parser.hpp)
FLEX_TARGET(VA_Scanner ${_va_src}/VA_Scanner.l ${_va_out}/VA_Scanner.cpp)
ADD_FLEX_BISON_DEPENDENCY(VA_Scanner VA_Parser)
target_sources(vz_import PRIVATE ${BISON_VA_Parser_OUTPUTS} ${FLEX_VA_Scanner_OUTPUTS})
target_include_directories(vz_import PRIVATE ${_va_out})
# Generated code: its unused helpers and mixed signs are flex's and bison's own.
set_source_files_properties(${BISON_VA_Parser_OUTPUTS} ${FLEX_VA_Scanner_OUTPUTS} PROPERTIES
    SKIP_AUTOMOC ON SKIP_AUTOUIC ON
    COMPILE_OPTIONS "-Wno-unused-function;-Wno-sign-compare;-Wno-unused-parameter;-Wno-unused-but-set-variable")
