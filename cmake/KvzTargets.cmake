# Where the project's CMake helpers lie, for the scripts they run at build time.
set(KVZ_CMAKE_DIR "${CMAKE_CURRENT_LIST_DIR}")

# kvz_add_library(<name> [EXPORTS <version script>] [DEPS <targets>...])
# A shared library made of every .cpp (and .c) file in src/<name>.
# EXPORTS: a library for outside programs, which sees only the names the
# linker version script leaves global. Its sources are compiled once, into
# the object library <name>_objects, which the shared library is linked from
# and which its own tests and benchmarks link whole (kvz_whole_library).
function(kvz_add_library name)
  cmake_parse_arguments(ARG "" "EXPORTS" "DEPS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(NOT _srcs)
    message(STATUS "${name}: no sources yet")
    return()
  endif()
  if(ARG_EXPORTS)
    set(_objects ${name}_objects)
    add_library(${_objects} OBJECT ${_srcs})
    target_include_directories(${_objects} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${_objects} PUBLIC ${ARG_DEPS})
    kvz_precompile(${_objects})
    add_library(${name} SHARED $<TARGET_OBJECTS:${_objects}>)
    get_filename_component(_script ${ARG_EXPORTS} ABSOLUTE)
    target_link_options(${name} PRIVATE LINKER:--version-script=${_script})
    set_target_properties(${name} PROPERTIES LINK_DEPENDS ${_script})
  else()
    add_library(${name} SHARED ${_srcs})
    kvz_precompile(${name})
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# kvz_whole_library(<variable> <library>)
# Sets <variable> to what a library's own tests and benchmarks link: the
# library, or the objects of one that exports only a few names.
function(kvz_whole_library out lib)
  if(TARGET ${lib}_objects)
    set(${out} ${lib}_objects PARENT_SCOPE)
  else()
    set(${out} ${lib} PARENT_SCOPE)
  endif()
endfunction()

# kvz_test_executable(<executable> <library> SOURCES <files>... [DEPS <targets>...])
# A GoogleTest executable linked against the library it tests, whole.
function(kvz_test_executable exe lib)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${exe} ${ARG_SOURCES})
  kvz_whole_library(_whole ${lib})
  target_link_libraries(${exe} PRIVATE ${_whole} ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  kvz_test_includes(${exe})
  kvz_precompile(${exe})
endfunction()

# kvz_own_operator_new(<executable>)
# The program puts its own operator new and delete in place of the standard
# library's. Clang links its ThreadSanitizer run-time into every program
# whole, operator new and delete included, which then clash with the
# program's own; such a program takes the run-time without its C++ part, and
# its blocks reach the checker through the malloc and free they call.
function(kvz_own_operator_new exe)
  if(KVZ_TSAN AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libclang_rt.tsan-${CMAKE_SYSTEM_PROCESSOR}.a
                    OUTPUT_VARIABLE _rt OUTPUT_STRIP_TRAILING_WHITESPACE)
    target_link_options(${exe} PRIVATE -fno-sanitize-link-runtime LINKER:--whole-archive ${_rt}
                        LINKER:--no-whole-archive LINKER:--dynamic-list=${_rt}.syms)
  endif()
endfunction()

# kvz_test_includes(<executable>)
# The include folders of a test program, the object that knows where the
# test data lies and the one that lets a sanitizer's report end whole. That
# folder is the only path of the checkout compiled into the tests, in one
# small object, so the compiler cache serves every other test source to any
# clone.
function(kvz_test_includes exe)
  if(NOT TARGET kvz_test_data)
    add_library(kvz_test_data OBJECT ${PROJECT_SOURCE_DIR}/tests/TestData.cpp)
    target_include_directories(kvz_test_data PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_compile_definitions(kvz_test_data PRIVATE KVZ_TEST_DATA_FOLDER="${PROJECT_SOURCE_DIR}/tests/data"
                               KVZ_SOURCE_FOLDER="${PROJECT_SOURCE_DIR}")
  endif()
  if(NOT TARGET kvz_sanitizer_reports)
    add_library(kvz_sanitizer_reports OBJECT ${PROJECT_SOURCE_DIR}/tests/SanitizerReports.cpp)
  endif()
  target_sources(${exe} PRIVATE $<TARGET_OBJECTS:kvz_test_data> $<TARGET_OBJECTS:kvz_sanitizer_reports>)
  target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
endfunction()

# kvz_built_path(<variable> <name> <target>)
# Sets <variable> to a definition of <name> as the path of what <target>
# builds, found when the test runs (see tests/TestData.h), not compiled in.
function(kvz_built_path out name target)
  set(${out} "${name}=kvztest::builtPath(\"$<PATH:RELATIVE_PATH,$<TARGET_FILE:${target}>,${CMAKE_BINARY_DIR}>\")"
      PARENT_SCOPE)
endfunction()

# kvz_discover_tests(<executable> [ALLOCATOR_MAY_RETURN_NULL] [ENV <VAR=value>...] [ALONE <suite>...])
# Registers a GoogleTest executable with CTest as shards <name>/0, <name>/1,
# ..., <name> being the executable's name without "test_"; how many follows
# the program's measured cost (see KvzListSuites.cmake). Each shard starts the
# program once and runs the tests dealt to it in an order of its own (the
# seed printed at the top of the shard's output replays it with
# --gtest_random_seed), so a test that leans on what another left behind
# fails; an ALONE suite runs in a shard of its own.
# ALLOCATOR_MAY_RETURN_NULL: the program asks for absurd sizes on purpose to see
# them refused, so the sanitizer it is built with must answer a failed
# allocation instead of aborting. The option is appended to whatever options
# the caller's environment already holds.
function(kvz_discover_tests exe)
  cmake_parse_arguments(ARG "ALLOCATOR_MAY_RETURN_NULL" "" "ENV;ALONE" ${ARGN})
  string(REGEX REPLACE "^test_" "" _name "${exe}")
  set(_props "TIMEOUT [==[600]==]")
  if(ARG_ENV)
    string(APPEND _props " ENVIRONMENT [==[${ARG_ENV}]==]")
  endif()
  if(ARG_ALLOCATOR_MAY_RETURN_NULL)
    if(KVZ_TSAN)
      set(_var TSAN_OPTIONS)
    else()
      set(_var ASAN_OPTIONS)
    endif()
    string(APPEND _props " ENVIRONMENT_MODIFICATION [==[${_var}=string_append::allocator_may_return_null=1]==]")
  endif()
  string(REPLACE ";" "," _alone "${ARG_ALONE}")
  set(_shards "${CMAKE_CURRENT_BINARY_DIR}/${exe}_shards.txt")
  set(_include "${CMAKE_CURRENT_BINARY_DIR}/${exe}_shards.cmake")
  # The shards are dealt each time the program is linked.
  add_custom_command(TARGET ${exe} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D "EXE=$<TARGET_FILE:${exe}>" -D "NAME=${_name}"
            -D "COSTS=${PROJECT_SOURCE_DIR}/tests/TestCosts.txt" -D "ORDER=${_kvz_costs}" -D "ALONE=${_alone}"
            -D "OUT=${_shards}"
            -P "${KVZ_CMAKE_DIR}/KvzListSuites.cmake"
    BYPRODUCTS "${_shards}"
    VERBATIM)
  file(GENERATE OUTPUT "${_include}" CONTENT
"if(EXISTS [==[${_shards}]==])
  file(STRINGS [==[${_shards}]==] _kvz_lines)
  set(_kvz_index 0)
  foreach(_kvz_line IN LISTS _kvz_lines)
    string(REGEX MATCH \"^([^ ]+) (.*)$\" _kvz_match \"\${_kvz_line}\")
    set(_kvz_cost \"\${CMAKE_MATCH_1}\")
    set(_kvz_filter \"\${CMAKE_MATCH_2}\")
    add_test(\"${_name}/\${_kvz_index}\" [==[$<TARGET_FILE:${exe}>]==] \"--gtest_filter=\${_kvz_filter}\" --gtest_shuffle)
    set_tests_properties(\"${_name}/\${_kvz_index}\" PROPERTIES ${_props})
    if(NOT _kvz_cost STREQUAL \"-\")
      set_tests_properties(\"${_name}/\${_kvz_index}\" PROPERTIES COST \"\${_kvz_cost}\")
    endif()
    math(EXPR _kvz_index \"\${_kvz_index} + 1\")
  endforeach()
else()
  add_test([==[${exe}_NOT_BUILT]==] [==[${exe}_NOT_BUILT]==])
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${_include}")
endfunction()

# kvz_add_tests(<library> [ALLOCATOR_MAY_RETURN_NULL] [DEPS <targets>...] [ENV <VAR=value>...]
#               [ALONE <suite>...])
# One GoogleTest executable, test_<library>, made of every .cpp in tests/<library>.
function(kvz_add_tests lib)
  cmake_parse_arguments(ARG "ALLOCATOR_MAY_RETURN_NULL" "" "DEPS;ENV;ALONE" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _srcs OR NOT TARGET ${lib})
    return()
  endif()
  kvz_test_executable(test_${lib} ${lib} SOURCES ${_srcs} DEPS ${ARG_DEPS})
  set(_flags)
  if(ARG_ALLOCATOR_MAY_RETURN_NULL)
    set(_flags ALLOCATOR_MAY_RETURN_NULL)
  endif()
  kvz_discover_tests(test_${lib} ${_flags} ENV ${ARG_ENV} ALONE ${ARG_ALONE})
endfunction()

# kvz_add_tests_per_build(BUILDS <library>... [DEPS <targets>...])
# For a library built more than once from one source set: one GoogleTest
# executable per build, test_<build>, made of every .cpp in this folder.
function(kvz_add_tests_per_build)
  cmake_parse_arguments(ARG "" "" "BUILDS;DEPS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(lib IN LISTS ARG_BUILDS)
    if(NOT _srcs OR NOT TARGET ${lib})
      continue()
    endif()
    kvz_test_executable(test_${lib} ${lib} SOURCES ${_srcs} DEPS ${ARG_DEPS})
    kvz_discover_tests(test_${lib})
  endforeach()
endfunction()
