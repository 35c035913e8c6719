# Helpers shared by every target of ours. Third-party code never sees these flags.

# Build speed (CI machines have 2 cores). Every target compiles its sources in batches
# (unity builds): the headers are parsed once per batch rather than once per file. So the
# sources of one target share a translation unit: names in anonymous namespaces must not
# repeat between files of a target. -DCMAKE_UNITY_BUILD=OFF builds file by file.
if(NOT DEFINED CMAKE_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
endif()
if(NOT DEFINED CMAKE_UNITY_BUILD_BATCH_SIZE)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)
endif()
# lld links the test programs several times faster than the default linker.
include(CheckLinkerFlag)
if(NOT EMSCRIPTEN)  # emscripten links with its own lld
  check_linker_flag(CXX -fuse-ld=lld DR_HAVE_LLD)
endif()
if(DR_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

function(dr_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wsuggest-override -Wpedantic
    # designated initialisers with defaults are the house style for definitions
    -Wno-missing-field-initializers)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC 12 reports false overlaps inside std::string at -O2 (its bug 105329)
    target_compile_options(${target} PRIVATE -Wno-restrict)
    # In a batch a source is an included file, and GCC reports a type of its anonymous
    # namespace used by another type of it as if a header had done so.
    if(CMAKE_UNITY_BUILD)
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
    # Sanitizer instrumentation makes GCC 12 see uninitialised members inside std::function
    # and std::regex that are not there.
    if(CMAKE_CXX_FLAGS MATCHES "-fsanitize")
      target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized)
    endif()
  endif()
  if(DR_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# A library of ours: sources globbed from its folder so adding a file needs no edit here.
# Usage: dr_library(name DIR folder DEPS a b c)
function(dr_library name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  add_library(${name} STATIC ${_srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  dr_warnings(${name})
endfunction()

# A GoogleTest executable for one folder of tests/.
# Usage: dr_test_suite(name DIR folder DEPS libs... [LABELS l] [GL])
# GL: the suite draws through the system's GL driver, whose allocations outlive the driver
# itself (it is unloaded before the leak checker runs, so no suppression can name it); such
# suites keep every other sanitizer check but not the leak check.
function(dr_test_suite name)
  cmake_parse_arguments(ARG "GL" "DIR" "DEPS;LABELS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  add_executable(${name} ${_srcs} ${PROJECT_SOURCE_DIR}/cmake/test_environment.cpp)
  set_source_files_properties(${PROJECT_SOURCE_DIR}/cmake/test_environment.cpp TARGET_DIRECTORY ${name}
    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  target_compile_definitions(${name} PRIVATE DR_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    DR_TEST_BINARY_DIR="${CMAKE_BINARY_DIR}" DR_TEST_GL_SUITE=$<BOOL:${ARG_GL}>)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} engine_testing GTest::gtest GTest::gtest_main GTest::gmock)
  dr_warnings(${name})
  set(_labels unit)
  if(ARG_LABELS)
    set(_labels ${ARG_LABELS})
  endif()
  # The suites' environment (drivers, source and build folders, the GL suites' sanitizer
  # options) comes from cmake/test_environment.cpp.
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    PROPERTIES LABELS "${_labels}"
    DISCOVERY_TIMEOUT 60)
endfunction()

macro(dr_add_optional_subdirectory dir)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
endmacro()

# A subsystem library of the game (src/<folder>): sources of that folder, linked into the
# game, the runner, the tests and the benchmarks.
# Usage (in src/<folder>/CMakeLists.txt): dr_game_library(game_<folder> DEPS engine_scene ...)
function(dr_game_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  dr_library(${name} DIR ${CMAKE_CURRENT_SOURCE_DIR} DEPS ${ARG_DEPS} PRIVATE_DEPS ${ARG_PRIVATE_DEPS})
  set(DR_GAME_LIBS ${DR_GAME_LIBS} ${name} CACHE INTERNAL "")
endfunction()
