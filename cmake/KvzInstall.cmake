# The imaging SDK installed for programs of their own (cmake --install):
# its public header under include/lumbo; the SDK's library alone in lib,
# with its versioned soname and its development link; every library of the
# project it loads in a folder of the SDK's own, lib/lumbo, with its
# versioned soname only (no program links them by name), found through run
# paths relative to the libraries; the shipped configuration under
# share/lumbo, a pkg-config file and a CMake package.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(LUMBO_VERSION 1.0.0)
set(LUMBO_SOVERSION 1)

# The project's shared libraries <target> links, directly or through others.
function(_kvz_shared_closure target out)
  set(_seen ${${out}})
  get_target_property(_links ${target} LINK_LIBRARIES)
  foreach(_link IN LISTS _links)
    if(NOT TARGET ${_link} OR _link IN_LIST _seen)
      continue()
    endif()
    get_target_property(_imported ${_link} IMPORTED)
    get_target_property(_type ${_link} TYPE)
    if(_imported OR NOT _type STREQUAL "SHARED_LIBRARY")
      continue()
    endif()
    list(APPEND _seen ${_link})
    _kvz_shared_closure(${_link} _seen)
  endforeach()
  set(${out} ${_seen} PARENT_SCOPE)
endfunction()

if(TARGET lumbo)
  set(LUMBO_PRIVATE_LIBDIR ${CMAKE_INSTALL_LIBDIR}/lumbo)
  set(_kvz_sdk_libraries "")
  _kvz_shared_closure(lumbo _kvz_sdk_libraries)
  set_target_properties(lumbo ${_kvz_sdk_libraries} PROPERTIES VERSION ${LUMBO_VERSION} SOVERSION ${LUMBO_SOVERSION})
  set_target_properties(lumbo PROPERTIES INSTALL_RPATH "$ORIGIN/lumbo")
  set_target_properties(${_kvz_sdk_libraries} PROPERTIES INSTALL_RPATH "$ORIGIN")
  install(TARGETS lumbo LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT lumbo NAMELINK_COMPONENT lumbo)
  install(TARGETS ${_kvz_sdk_libraries} LIBRARY DESTINATION ${LUMBO_PRIVATE_LIBDIR} COMPONENT lumbo NAMELINK_SKIP)
  install(FILES ${PROJECT_SOURCE_DIR}/src/lumbo/lumbo.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/lumbo
          COMPONENT lumbo)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/src/lumbo/defaults/ DESTINATION ${CMAKE_INSTALL_DATADIR}/lumbo/defaults
          COMPONENT lumbo)

  set(LUMBO_LIBRARY_FILE liblumbo.so.${LUMBO_SOVERSION})
  set(LUMBO_SONAME ${LUMBO_LIBRARY_FILE})
  set(_kvz_package ${CMAKE_BINARY_DIR}/lumbo-package)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/lumbo/lumboConfig.cmake.in ${_kvz_package}/lumboConfig.cmake @ONLY)
  write_basic_package_version_file(${_kvz_package}/lumboConfigVersion.cmake VERSION ${LUMBO_VERSION}
                                   COMPATIBILITY SameMajorVersion)
  install(FILES ${_kvz_package}/lumboConfig.cmake ${_kvz_package}/lumboConfigVersion.cmake
          DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/lumbo COMPONENT lumbo)
  # The pkg-config file names the prefix as an absolute path, taken when the
  # SDK is installed: pkg-config forms its paths from the folder it found
  # the file in, as its search path spells it, and a relative search path
  # would give programs a relative run path that holds only in the folder
  # they were built in. The prefix stays a placeholder until then.
  set(LUMBO_INSTALL_PREFIX "@LUMBO_INSTALL_PREFIX@")
  configure_file(${CMAKE_CURRENT_LIST_DIR}/lumbo/lumbo.pc.in ${_kvz_package}/lumbo.pc.in @ONLY)
  install(CODE "
    get_filename_component(LUMBO_INSTALL_PREFIX \"\${CMAKE_INSTALL_PREFIX}\" ABSOLUTE)
    set(_lumbo_pc \"\$ENV{DESTDIR}\${LUMBO_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig/lumbo.pc\")
    message(STATUS \"Installing: \${_lumbo_pc}\")
    configure_file(\"${_kvz_package}/lumbo.pc.in\" \"\${_lumbo_pc}\" @ONLY)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${_lumbo_pc}\")
  " COMPONENT lumbo)
endif()
