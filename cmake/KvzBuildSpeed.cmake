# What makes the build fast: unity batches, precompiled headers, the linker
# and the amount of debug information. The scripts turn every lever on; a
# plain configure leaves the sources compiled one by one, so that a missing
# include shows in a developer's build.
include(CheckLinkerFlag)

option(KVZ_UNITY_BUILD "Compile each target's sources in batches (unity build)" OFF)
# A batch of 96 compiles the sources of a library in about two thirds of
# the time batches of 16 take: each header and each inline function used is
# compiled once a batch. The larger libraries still fill two cores.
set(KVZ_UNITY_BATCH_SIZE 96 CACHE STRING "Sources compiled together in one unity batch")
option(KVZ_PRECOMPILED_HEADERS "Precompile the standard and GoogleTest headers once per kind of target" OFF)
option(KVZ_FAST_LINKER "Link with mold, else lld, where the compiler can use it" ON)

if(KVZ_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${KVZ_UNITY_BATCH_SIZE})
  # Each source is included by its batch, so GCC takes it for a header and
  # warns of every file-local type that a test or an Impl builds on.
  add_compile_options($<$<AND:$<COMPILE_LANGUAGE:CXX>,$<CXX_COMPILER_ID:GNU>>:-Wno-subobject-linkage>)
endif()

# kvz_unity_batches(<target>)
# CMake's own unity batches include their sources by absolute path, so the
# compiler cache, which keys a source on its text, finds another clone's
# batch only by preprocessing it again. The project's own targets are
# batched here instead, each batch including its sources by their path
# relative to the batch, which reads the same in every clone. Called once
# every folder has been read, so that every source and property is there;
# C sources, those kept out of unity builds and those with options of their
# own compile one by one.
function(kvz_unity_batches target)
  get_target_property(_sources ${target} SOURCES)
  get_target_property(_source_dir ${target} SOURCE_DIR)
  get_target_property(_binary_dir ${target} BINARY_DIR)
  set(_batch_dir "${_binary_dir}/CMakeFiles/${target}.dir/kvz_unity")
  set(_batched "")
  set(_batches "")
  set(_text "")
  set(_count 0)
  set(_index 0)
  foreach(_source IN LISTS _sources)
    get_filename_component(_path "${_source}" ABSOLUTE BASE_DIR "${_source_dir}")
    get_source_file_property(_skip "${_source}" TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
    get_source_file_property(_generated "${_source}" TARGET_DIRECTORY ${target} GENERATED)
    get_source_file_property(_options "${_source}" TARGET_DIRECTORY ${target} COMPILE_OPTIONS)
    if(NOT _path MATCHES "\\.cpp$" OR _skip OR _generated OR _options OR NOT _path MATCHES "^${PROJECT_SOURCE_DIR}/")
      continue()
    endif()
    file(RELATIVE_PATH _relative "${_batch_dir}" "${_path}")
    string(APPEND _text "#include \"${_relative}\"\n")
    list(APPEND _batched "${_path}")
    math(EXPR _count "${_count} + 1")
    if(_count EQUAL KVZ_UNITY_BATCH_SIZE)
      file(CONFIGURE OUTPUT "${_batch_dir}/unity_${_index}.cxx" CONTENT "${_text}")
      list(APPEND _batches "${_batch_dir}/unity_${_index}.cxx")
      math(EXPR _index "${_index} + 1")
      set(_text "")
      set(_count 0)
    endif()
  endforeach()
  if(_count GREATER 0)
    file(CONFIGURE OUTPUT "${_batch_dir}/unity_${_index}.cxx" CONTENT "${_text}")
    list(APPEND _batches "${_batch_dir}/unity_${_index}.cxx")
  endif()
  if(_batched)
    set_source_files_properties(${_batched} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
    target_sources(${target} PRIVATE ${_batches})
  endif()
endfunction()

# The targets of <dir> and of every folder below it.
function(_kvz_targets_below dir out)
  get_property(_targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(_subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(_subdir IN LISTS _subdirs)
    _kvz_targets_below("${_subdir}" _below)
    list(APPEND _targets ${_below})
  endforeach()
  set(${out} ${_targets} PARENT_SCOPE)
endfunction()

# Every target of the project that CMake would batch (the libraries, the
# test programs and their helpers, the tools) is batched by kvz_unity_batches
# instead, once the whole project has been read.
function(kvz_unity_all)
  _kvz_targets_below("${PROJECT_SOURCE_DIR}" _targets)
  foreach(_target IN LISTS _targets)
    get_target_property(_type ${_target} TYPE)
    get_target_property(_unity ${_target} UNITY_BUILD)
    if(_unity AND _type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|STATIC_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      set_target_properties(${_target} PROPERTIES UNITY_BUILD OFF)
      kvz_unity_batches(${_target})
    endif()
  endforeach()
endfunction()

if(KVZ_UNITY_BUILD)
  cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" CALL kvz_unity_all)
endif()

if(KVZ_PRECOMPILED_HEADERS AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  # Clang writes into a precompiled header the time and the absolute paths of
  # the files it was made from, and the compiler cache keys every user of the
  # header on its bytes: a header made in another clone would serve nothing.
  # So the header is made without the time, and every path of the build
  # folder reaches Clang through /proc/self/cwd (Ninja runs each compilation
  # in the build folder), the same text in every clone. The paths after
  # -Xclang are not rewritten by the cache, so they are given this way too.
  # The header's own source file (CMake's <header>.cxx, .c for C) is named
  # by its absolute path all the same, and Clang looks for it whenever a
  # compilation loads the header: one served from the cache to another
  # clone would fail once the clone that made it is gone. Its contents (one
  # comment line) are therefore kept inside the header itself.
  add_compile_options("SHELL:-Xclang -fno-pch-timestamp")
  set(_kvz_cwd_pch "/proc/self/cwd/$<PATH:RELATIVE_PATH,<PCH_FILE>,${CMAKE_BINARY_DIR}>")
  set(_kvz_cwd_header "/proc/self/cwd/$<PATH:RELATIVE_PATH,<PCH_HEADER>,${CMAKE_BINARY_DIR}>")
  foreach(_kvz_lang C CXX)
    set(_kvz_x c++-header)
    set(_kvz_source cxx)
    if(_kvz_lang STREQUAL "C")
      set(_kvz_x c-header)
      set(_kvz_source c)
    endif()
    set(CMAKE_${_kvz_lang}_COMPILE_OPTIONS_USE_PCH
        -Xclang -include-pch -Xclang ${_kvz_cwd_pch} -Xclang -include -Xclang ${_kvz_cwd_header})
    set(CMAKE_${_kvz_lang}_COMPILE_OPTIONS_CREATE_PCH
        -Xclang -working-directory -Xclang /proc/self/cwd
        -Xclang -fmodules-embed-file=${_kvz_cwd_header}.${_kvz_source}
        -Xclang -emit-pch -Xclang -include -Xclang ${_kvz_cwd_header} -x ${_kvz_x})
  endforeach()
endif()

if(KVZ_FAST_LINKER)
  foreach(_kvz_ld mold lld)
    check_linker_flag(CXX -fuse-ld=${_kvz_ld} KVZ_LINKER_${_kvz_ld})
    if(KVZ_LINKER_${_kvz_ld})
      add_link_options(-fuse-ld=${_kvz_ld})
      message(STATUS "Linking with ${_kvz_ld}")
      break()
    endif()
  endforeach()
endif()

# kvz_precompile(<target>)
# Precompiles the heavy headers that the target's sources include anyway:
# the standard library always, GoogleTest for a test program. Qt's headers
# stay out: their keyword macros (emit, signals, slots) would reach every
# source of a batch.
# A precompiled header only serves compilations with the same code model and
# optimisation, so it is made once per kind of target and shared: one for the
# libraries, one for the optimised libraries (kvz_optimise_checked), one for
# the test programs. A C source takes none of them.
set(_kvz_pch_std <algorithm> <atomic> <chrono> <cstdint> <cstring> <functional> <map>
                 <memory> <mutex> <optional> <set> <sstream> <string> <thread>
                 <unordered_map> <vector>)

function(_kvz_pch_donor name kind)
  # file(CONFIGURE) leaves a file that holds its text already untouched, so a
  # new configure rebuilds nothing.
  set(_src "${CMAKE_BINARY_DIR}/kvz_pch/${name}.cpp")
  file(CONFIGURE OUTPUT "${_src}" CONTENT "// Compiles the shared precompiled header.\n")
  set(_headers ${_kvz_pch_std})
  if(kind STREQUAL "test")
    # A program's code model (-fPIE) differs from a library's (-fPIC): the
    # test programs' header comes from a program of their own. Qt asks its
    # users for -fPIC, so every test program is compiled with it to match.
    # A test program with a C source (a header read as C) needs a C header
    # too, next to nothing.
    file(CONFIGURE OUTPUT "${_src}.main.cpp" CONTENT "int main() { return 0; }\n")
    file(CONFIGURE OUTPUT "${_src}.c" CONTENT "/* Compiles the C side of the shared header. */\n")
    add_executable(${name} "${_src}" "${_src}.main.cpp" "${_src}.c")
    target_link_libraries(${name} PRIVATE GTest::gtest)
    target_compile_options(${name} PRIVATE -fPIC)
    list(APPEND _headers <gtest/gtest.h>)
  else()
    add_library(${name} OBJECT "${_src}")
    if(kind STREQUAL "optimised")
      target_compile_options(${name} PRIVATE -O2)
    endif()
  endif()
  list(TRANSFORM _headers REPLACE "^<(.+)>$" "$<$<COMPILE_LANGUAGE:CXX>:<\\1$<ANGLE-R>>")
  target_precompile_headers(${name} PRIVATE ${_headers} "$<$<COMPILE_LANGUAGE:C>:<stddef.h$<ANGLE-R>>")
endfunction()

function(kvz_precompile target)
  if(NOT KVZ_PRECOMPILED_HEADERS)
    return()
  endif()
  get_target_property(_type ${target} TYPE)
  if(_type STREQUAL "EXECUTABLE")
    set(_donor kvz_pch_test)
    set(_kind test)
    target_compile_options(${target} PRIVATE -fPIC)
  else()
    set(_donor kvz_pch_library)
    set(_kind library)
  endif()
  if(NOT TARGET ${_donor})
    _kvz_pch_donor(${_donor} ${_kind})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${_donor})
endfunction()

# kvz_optimise_checked(<target>...)
# The simulated hardware synthesises every echo sample in plain arithmetic,
# and the numeric libraries run their kernels over whole images; unoptimised
# and checked, they take most of a test run. In the sanitizer builds these
# targets are optimised while every check stays on.
function(kvz_optimise_checked)
  if(NOT (KVZ_SANITIZE OR KVZ_TSAN))
    return()
  endif()
  if(KVZ_PRECOMPILED_HEADERS AND NOT TARGET kvz_pch_optimised)
    _kvz_pch_donor(kvz_pch_optimised optimised)
  endif()
  foreach(_target IN LISTS ARGN)
    target_compile_options(${_target} PRIVATE -O2)
    get_target_property(_donor ${_target} PRECOMPILE_HEADERS_REUSE_FROM)
    if(_donor)
      set_target_properties(${_target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM kvz_pch_optimised)
      add_dependencies(${_target} kvz_pch_optimised)
    endif()
  endforeach()
endfunction()
