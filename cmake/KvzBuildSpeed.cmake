# What makes the build fast: unity batches, precompiled headers, the linker
# and the amount of debug information. The scripts turn every lever on; a
# plain configure leaves the sources compiled one by one, so that a missing
# include shows in a developer's build.
include(CheckLinkerFlag)

option(KVZ_UNITY_BUILD "Compile each target's sources in batches (unity build)" OFF)
# Small batches keep an error's context readable and leave enough batches to
# fill every core in the larger libraries.
set(KVZ_UNITY_BATCH_SIZE 8 CACHE STRING "Sources compiled together in one unity batch")
option(KVZ_PRECOMPILED_HEADERS "Precompile the standard and GoogleTest headers once per target" OFF)
option(KVZ_FAST_LINKER "Link with mold, else lld, where the compiler can use it" ON)

if(KVZ_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${KVZ_UNITY_BATCH_SIZE})
  # Each source is included by its batch, so GCC takes it for a header and
  # warns of every file-local type that a test or an Impl builds on.
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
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
function(kvz_precompile target)
  if(NOT KVZ_PRECOMPILED_HEADERS)
    return()
  endif()
  set(_headers <algorithm> <atomic> <chrono> <cstdint> <cstring> <functional> <map>
               <memory> <mutex> <optional> <set> <sstream> <string> <thread>
               <unordered_map> <vector>)
  get_target_property(_links ${target} LINK_LIBRARIES)
  if("GTest::gtest" IN_LIST _links)
    list(APPEND _headers <gtest/gtest.h>)
  endif()
  # C sources (a test checks that a header reads as C) take none of them;
  # the closing bracket of each name is spelt out to stay inside the condition.
  list(TRANSFORM _headers REPLACE "^<(.+)>$" "$<$<COMPILE_LANGUAGE:CXX>:<\\1$<ANGLE-R>>")
  target_precompile_headers(${target} PRIVATE ${_headers})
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
  foreach(_target IN LISTS ARGN)
    target_compile_options(${_target} PRIVATE -O2)
  endforeach()
endfunction()
