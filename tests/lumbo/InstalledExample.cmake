# Installs the imaging SDK from the build folder BUILD into a fresh prefix
# under WORK, builds the example EXAMPLE against it as a program of its own
# would (with pkg-config, and with find_package), and runs both builds: the
# libraries the SDK loads are found through its run path alone. The prefix
# and pkg-config's search path are given relative to WORK, as a user in the
# folder above the prefix gives them, and the programs are run from another
# folder: a program built so runs from any folder.
# CC and CFLAGS: the compiler and the flags the SDK itself was built with
# (a sanitized SDK needs its run-time in the program too).
cmake_minimum_required(VERSION 3.25)
set(_prefix ${WORK}/prefix)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# run_in(<folder> <command>...): the command run in the folder; run: in WORK.
function(run_in folder)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${folder} RESULT_VARIABLE _result OUTPUT_VARIABLE _out
                  ERROR_VARIABLE _err)
  if(NOT _result EQUAL 0)
    message(FATAL_ERROR "${ARGN}\nfailed (${_result}):\n${_out}\n${_err}")
  endif()
  message(STATUS "${_out}")
endfunction()
function(run)
  run_in(${WORK} ${ARGN})
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD} --prefix prefix --component lumbo)
foreach(_file include/lumbo/lumbo.h lib/pkgconfig/lumbo.pc lib/cmake/lumbo/lumboConfig.cmake
              lib/cmake/lumbo/lumboConfigVersion.cmake share/lumbo/defaults/config/displays.xml)
  if(NOT EXISTS ${_prefix}/${_file})
    message(FATAL_ERROR "not installed: ${_file}")
  endif()
endforeach()

# The SDK's library alone in lib, under its soname and its development link;
# the libraries it loads in lib/lumbo under their sonames only, so that none
# is linked by name or meets another of its name in the prefix.
file(GLOB _public LIST_DIRECTORIES false RELATIVE ${_prefix}/lib ${_prefix}/lib/*)
list(SORT _public)
if(NOT _public STREQUAL "liblumbo.so;liblumbo.so.1;liblumbo.so.1.0.0")
  message(FATAL_ERROR "lib holds ${_public}, not the SDK's library alone")
endif()
file(GLOB _private LIST_DIRECTORIES false RELATIVE ${_prefix}/lib/lumbo ${_prefix}/lib/lumbo/*)
list(FILTER _private EXCLUDE REGEX "^lib[A-Za-z0-9_]+\\.so\\.1(\\.0\\.0)?$")
if(_private OR NOT EXISTS ${_prefix}/lib/lumbo/libfoundation.so.1)
  message(FATAL_ERROR "lib/lumbo holds unversioned or foreign files (${_private}) or lacks the SDK's libraries")
endif()

# Everything the SDK loads is found through its run paths, and none of it is
# what imaging has no use for: the web engine and Qt Quick under it, the
# print system, the disc burner, FFmpeg's filters with their speech
# synthesiser.
execute_process(COMMAND ldd ${_prefix}/lib/liblumbo.so.1 OUTPUT_VARIABLE _loaded RESULT_VARIABLE _status)
if(NOT _status EQUAL 0 OR _loaded MATCHES "not found")
  message(FATAL_ERROR "liblumbo.so.1 does not load:\n${_loaded}")
endif()
string(REGEX MATCHALL "(libQt5WebEngine|libQt5Quick|libcups|libburn|libisofs|libisoburn|libavfilter|libflite)[^ \n]*"
       _heavy "${_loaded}")
if(_heavy)
  message(FATAL_ERROR "liblumbo.so.1 loads ${_heavy}")
endif()

# With pkg-config.
set(ENV{PKG_CONFIG_PATH} prefix/lib/pkgconfig)
execute_process(COMMAND pkg-config --cflags --libs lumbo WORKING_DIRECTORY ${WORK} OUTPUT_VARIABLE _flags
                RESULT_VARIABLE _found OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT _found EQUAL 0)
  message(FATAL_ERROR "pkg-config does not find lumbo in ${_prefix}/lib/pkgconfig")
endif()
if(NOT _flags MATCHES "-Wl,-rpath,${_prefix}/lib( |$)")
  message(FATAL_ERROR "pkg-config gives no run path to the absolute ${_prefix}/lib: ${_flags}")
endif()
separate_arguments(_flags UNIX_COMMAND "${_flags}")
separate_arguments(_cflags UNIX_COMMAND "${CFLAGS}")
# Strict C11, as a careful researcher builds it: any warning fails.
run(${CC} ${_cflags} -std=c11 -Wall -Wextra -pedantic -Werror ${EXAMPLE}/lumbo_example.c ${_flags}
    -o ${WORK}/example-pkg-config)

# With find_package.
run(${CMAKE_COMMAND} -S ${EXAMPLE} -B ${WORK}/example-build -DCMAKE_PREFIX_PATH=${_prefix}
    -DCMAKE_C_COMPILER=${CC} "-DCMAKE_C_FLAGS=${CFLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${CFLAGS}")
run(${CMAKE_COMMAND} --build ${WORK}/example-build)

# Each on a copy of the installed configuration: the SDK writes into it.
# RUN_ONE: only the first is run (a checked build images slowly; the
# second was linked all the same).
set(_programs example-pkg-config example-build/lumbo_example)
if(RUN_ONE)
  list(REMOVE_AT _programs 1)
endif()
file(MAKE_DIRECTORY ${WORK}/elsewhere)
foreach(_program IN LISTS _programs)
  get_filename_component(_name ${_program} NAME)
  file(COPY ${_prefix}/share/lumbo/defaults/ DESTINATION ${WORK}/${_name}-settings)
  run_in(${WORK}/elsewhere ${WORK}/${_program} ${WORK}/${_name}-settings ${WORK}/${_name}.pgm)
  file(SIZE ${WORK}/${_name}.pgm _size)
  if(_size LESS 76800)
    message(FATAL_ERROR "${_name} saved a picture of ${_size} bytes")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
