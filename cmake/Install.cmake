# What `cmake --install` puts under the prefix, and the Debian package `cpack -G DEB` makes of
# it. The layout is the build tree's (see the top-level CMakeLists.txt), so the installed tree
# works wherever it is put: monread finds the library through its RUNPATH ($ORIGIN), the library
# finds the modules and locales relative to itself, the CMake package and monrd.pc find the
# prefix relative to themselves.
#
# Components: the default one (monread, the library and its development files), "python" (the
# Python package), "postgresql" and "sqlite" (the extensions). Each carries the runtime it needs, the library,
# the modules and the shipped locales, into the same folders under the prefix: any of them works
# installed alone, and installed together they store each file once.
include(CMakePackageConfigHelpers)

set(MONRD_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/monrd)

# monrd_install_runtime(COMPONENT): the library, the modules and the shipped locales.
function(monrd_install_runtime component)
  if(component STREQUAL "Unspecified")
    install(TARGETS monrd_api EXPORT monrdTargets LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
            COMPONENT ${component})
  else()
    install(TARGETS monrd_api LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
            COMPONENT ${component} NAMELINK_SKIP)
  endif()
  install(TARGETS monrdloc monrdint LIBRARY DESTINATION ${MONRD_INSTALL_MODULEDIR}
          COMPONENT ${component})
  if(MONRD_BUILD_LOCALES)
    # The shipped ones only (the build also compiles locales for its tests); a locale that is
    # not shipped is compiled into the user's cache on first use.
    list(TRANSFORM MONRD_SHIPPED_LOCALE_NAMES PREPEND ${MONRD_LOCALE_DIR}/ OUTPUT_VARIABLE dirs)
    install(DIRECTORY ${dirs} DESTINATION ${MONRD_INSTALL_LOCALEDIR} COMPONENT ${component}
            USE_SOURCE_PERMISSIONS)
  endif()
endfunction()

install(TARGETS monread RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
monrd_install_runtime(Unspecified)
install(FILES ${PROJECT_SOURCE_DIR}/api/include/monrd/monrd.h ${PROJECT_BINARY_DIR}/api/include/monrd/version.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/monrd)
install(FILES ${PROJECT_BINARY_DIR}/tools/monread/monread.1
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
if(TARGET monrd_postgresql)
  monrd_install_runtime(postgresql)
endif()
if(TARGET monrd_sqlite)
  monrd_install_runtime(sqlite)
endif()
if(TARGET monrd_python AND NOT MONRD_PYTHON_SELF_CONTAINED)
  monrd_install_runtime(python)
endif()

# The CMake package: find_package(monrd) gives monrd::monrd.
install(EXPORT monrdTargets NAMESPACE monrd:: DESTINATION ${MONRD_INSTALL_CMAKEDIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/package/monrdConfig.cmake.in
  ${CMAKE_BINARY_DIR}/package/monrdConfig.cmake INSTALL_DESTINATION ${MONRD_INSTALL_CMAKEDIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/monrdConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/package/monrdConfig.cmake
              ${CMAKE_BINARY_DIR}/package/monrdConfigVersion.cmake
  DESTINATION ${MONRD_INSTALL_CMAKEDIR})

# pkg-config: the prefix is found from where monrd.pc is ("${pcfiledir}/../.." for lib/pkgconfig).
file(RELATIVE_PATH MONRD_PREFIX_FROM_PCDIR ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" MONRD_PREFIX_FROM_PCDIR "${MONRD_PREFIX_FROM_PCDIR}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/package/monrd.pc.in ${CMAKE_BINARY_DIR}/package/monrd.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/package/monrd.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The Debian package.
set(CPACK_PACKAGE_NAME monrd)
set(CPACK_PACKAGE_VENDOR "The monrd authors")
set(CPACK_PACKAGE_CONTACT "The monrd authors <monrd@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "monetary input formats: read amounts such as 1.234,56 EUR")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
# The dependencies as dpkg-shlibdeps finds them (libc6, libstdc++6, libgcc-s1); the package's
# own library is resolved inside the package.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_INSTALL_LIBDIR})
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Two loadable input-format modules that read monetary amounts
in the conventions of a locale, the monread command-line reader, and the C++ API libmonrd with
its header, CMake package and pkg-config file.")
# The compiled locales repeat much of each other, which only xz's window sees (4 MB, not 19).
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_GENERATOR DEB)
include(CPack)
