# cmake -D EXE=<test program> -D OUT=<file> -P KvzListSuites.cmake
# Writes the names of the program's GoogleTest suites to OUT, one per line.
execute_process(COMMAND "${EXE}" --gtest_list_tests
                OUTPUT_VARIABLE _out RESULT_VARIABLE _rc TIMEOUT 120)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "${EXE} --gtest_list_tests failed (${_rc}):\n${_out}")
endif()
string(REPLACE "\n" ";" _lines "${_out}")
set(_suites "")
foreach(_line IN LISTS _lines)
  # Suite lines start in the first column and end in a dot; a typed or
  # parameterised suite carries a comment after it.
  if(_line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    string(APPEND _suites "${CMAKE_MATCH_1}\n")
  endif()
endforeach()
file(WRITE "${OUT}.tmp" "${_suites}")
file(RENAME "${OUT}.tmp" "${OUT}")
