# cmake -D EXE=<test program> -D NAME=<test name> -D COSTS=<cost file> [-D ORDER=<cost file>]
#       [-D ALONE=<suite>,...] -D OUT=<file> -P KvzListSuites.cmake
# Deals the program's tests out to the shards CTest runs and writes each
# shard's GoogleTest filter to OUT, one line per shard, after the shard's
# estimated seconds or "-".
#
# A sanitized program spends a second or more loading its libraries before it
# runs a single test, so one start per test, or even per suite, spends much of
# a run starting programs. The tests are dealt out in turn, so the long tests
# of one suite spread over several shards. (GoogleTest's own sharding through
# the environment would reach the test programs that tests start themselves.)
# The shard count follows the program's measured cost: the times of its
# shards NAME/0, NAME/1, ... in the cost file kept with the sources, or about
# a second and a half per suite for a program the file does not know yet. Every shard runs its tests in a process of its own;
# the suites named in ALONE run in a shard of their own each, after the others.
cmake_minimum_required(VERSION 3.25)
set(_kvz_shard_seconds 20)
set(_kvz_suite_ms 1500)
string(REPLACE "," ";" ALONE "${ALONE}")

execute_process(COMMAND "${EXE}" --gtest_list_tests
                OUTPUT_VARIABLE _out RESULT_VARIABLE _rc TIMEOUT 120)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "${EXE} --gtest_list_tests failed (${_rc}):\n${_out}")
endif()
string(REPLACE "\n" ";" _lines "${_out}")
set(_suites 0)
set(_names "")
foreach(_line IN LISTS _lines)
  # Suite lines start in the first column and end in a dot; test lines are
  # indented. A typed or parameterised one carries a comment after it.
  if(_line MATCHES "^([^ #][^ ]*\\.)( .*)?$")
    set(_suite "${CMAKE_MATCH_1}")
    math(EXPR _suites "${_suites} + 1")
  elseif(_line MATCHES "^  ([^ ]+)")
    set(_test "${_suite}${CMAKE_MATCH_1}")
    string(REGEX REPLACE "\\.$" "" _suite_name "${_suite}")
    if(NOT _suite_name IN_LIST ALONE)
      list(APPEND _names "${_test}")
    endif()
  endif()
endforeach()
list(LENGTH _names _tests)

# The cost file's lines read "<test name> <runs> <seconds>"; the times are
# kept in milliseconds here, CMake's arithmetic being integral.
set(_cost_ms 0)
string(REGEX REPLACE "([][+.*()^$])" "\\\\\\1" _name_re "${NAME}")
if(EXISTS "${COSTS}")
  file(STRINGS "${COSTS}" _cost_lines)
  foreach(_line IN LISTS _cost_lines)
    if(_line MATCHES "^${_name_re}/[0-9]+ [0-9]+ ([0-9]+)(\\.([0-9]*))?$")
      set(_frac "${CMAKE_MATCH_3}000")
      string(SUBSTRING "${_frac}" 0 3 _frac)
      math(EXPR _cost_ms "${_cost_ms} + ${CMAKE_MATCH_1} * 1000 + 1${_frac} - 1000")
    endif()
  endforeach()
endif()
if(_cost_ms EQUAL 0)
  math(EXPR _cost_ms "${_suites} * ${_kvz_suite_ms}")
endif()

math(EXPR _shards "(${_cost_ms} + ${_kvz_shard_seconds} * 1000 - 1) / (${_kvz_shard_seconds} * 1000)")
if(_shards GREATER _tests)
  set(_shards ${_tests})
endif()
if(_shards LESS 1)
  set(_shards 1)
endif()
# Every dealt shard holds at least one test: there are no more shards than tests.
set(_filters "")
if(_tests GREATER 0)
  foreach(_index RANGE 1 ${_shards})
    set(_filter_${_index} "")
  endforeach()
  set(_index 1)
  foreach(_name IN LISTS _names)
    string(APPEND _filter_${_index} ":${_name}")
    math(EXPR _index "${_index} % ${_shards} + 1")
  endforeach()
  foreach(_index RANGE 1 ${_shards})
    string(SUBSTRING "${_filter_${_index}}" 1 -1 _filter)
    string(APPEND _filters "${_filter}\n")
  endforeach()
endif()
foreach(_suite IN LISTS ALONE)
  string(APPEND _filters "${_suite}.*\n")
endforeach()

# CTest starts the tests it has times for longest first, and those it has
# none for last: a shard the build folder's cost data (ORDER) does not name
# yet, of a new program or of one dealt out to more shards, would start last
# however long it runs. Such a shard is given the mean time of the program's
# shards in that file, or its share of the estimate above; "-" leaves a
# shard the file names to its measured time.
set(_order_ms 0)
set(_order_known "")
if(ORDER AND EXISTS "${ORDER}")
  file(STRINGS "${ORDER}" _order_lines)
  foreach(_line IN LISTS _order_lines)
    if(_line MATCHES "^${_name_re}/([0-9]+) [0-9]+ ([0-9]+)(\\.([0-9]*))?$")
      list(APPEND _order_known "${CMAKE_MATCH_1}")
      set(_frac "${CMAKE_MATCH_4}000")
      string(SUBSTRING "${_frac}" 0 3 _frac)
      math(EXPR _order_ms "${_order_ms} + ${CMAKE_MATCH_2} * 1000 + 1${_frac} - 1000")
    endif()
  endforeach()
endif()
list(LENGTH _order_known _order_count)
if(_order_count GREATER 0)
  math(EXPR _estimate_ms "${_order_ms} / ${_order_count}")
else()
  math(EXPR _estimate_ms "${_cost_ms} / ${_shards}")
endif()
math(EXPR _estimate_s "(${_estimate_ms} + 999) / 1000")
string(REGEX REPLACE "\n$" "" _filters "${_filters}")
string(REPLACE "\n" ";" _filter_list "${_filters}")
set(_lines "")
set(_index 0)
foreach(_filter IN LISTS _filter_list)
  if(_index IN_LIST _order_known)
    string(APPEND _lines "- ${_filter}\n")
  else()
    string(APPEND _lines "${_estimate_s} ${_filter}\n")
  endif()
  math(EXPR _index "${_index} + 1")
endforeach()
set(_filters "${_lines}")
file(WRITE "${OUT}.tmp" "${_filters}")
file(RENAME "${OUT}.tmp" "${OUT}")
