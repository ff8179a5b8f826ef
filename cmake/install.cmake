# What `cmake --install` puts in place: the shared library (on Windows with its
# import library and the mingw run-time DLLs), the headers under include/sarvels/,
# the static library of the vrk_ interface classes, and the CMake package:
#
#   find_package(sarvels)
#   target_link_libraries(host PRIVATE sarvels::sarvels)  # the Sarvel_ interface (C)
#   target_link_libraries(host PRIVATE sarvels::vrk)      # the vrk_ interface (C++)
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(SARVELS_INCLUDE_DIR ${CMAKE_INSTALL_INCLUDEDIR}/sarvels)
target_include_directories(sarvels PUBLIC $<BUILD_INTERFACE:${CMAKE_SOURCE_DIR}/src>
                                          $<INSTALL_INTERFACE:${SARVELS_INCLUDE_DIR}>)

# The classes that cross the vrk_ interface, compiled for the host's side: a host
# builds the objects it passes (images, parameters, arrays) and receives others by
# value (statistics, coordinate systems), so it links their code itself.
set(SARVELS_VRK_CLASS_SOURCES
    src/base/arrays.cpp src/base/profile_line.cpp src/base/plane_geometry.cpp src/base/spatial_geometry.cpp
    src/base/statistics.cpp src/base/rounding.cpp src/base/portable_math.cpp src/engine/param.cpp
    src/imaging/height_image.cpp src/imaging/digit_range.cpp src/imaging/valid_field.cpp src/imaging/valid_image.cpp
    src/imaging/roi.cpp src/imaging/regression_lines.cpp)
list(TRANSFORM SARVELS_VRK_CLASS_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/)
add_library(sarvels_vrk STATIC ${SARVELS_VRK_CLASS_SOURCES})
target_include_directories(sarvels_vrk PUBLIC $<BUILD_INTERFACE:${CMAKE_SOURCE_DIR}/src>
                                              $<INSTALL_INTERFACE:${SARVELS_INCLUDE_DIR}>)
target_link_libraries(sarvels_vrk PUBLIC sarvels)
sarvels_warnings(sarvels_vrk)
set_target_properties(sarvels_vrk PROPERTIES EXPORT_NAME vrk)

install(TARGETS sarvels sarvels_vrk EXPORT sarvelsTargets
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/src/ DESTINATION ${SARVELS_INCLUDE_DIR}
        FILES_MATCHING PATTERN "*.h" PATTERN "*.inc")
if(WIN32)
  # The DLL links the C++ run time dynamically; its DLLs go beside it.
  install(FILES ${SARVELS_RUNTIME_DLL_PATHS} DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

set(SARVELS_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/sarvels)
install(EXPORT sarvelsTargets NAMESPACE sarvels:: DESTINATION ${SARVELS_PACKAGE_DIR})
file(WRITE ${CMAKE_BINARY_DIR}/sarvelsConfig.cmake
     "# The sarvels package: sarvels::sarvels (Sarvel_ and vrk_ exports, headers) and\n"
     "# sarvels::vrk (the vrk_ interface classes for C++ hosts).\n"
     "include(\${CMAKE_CURRENT_LIST_DIR}/sarvelsTargets.cmake)\n")
install(FILES ${CMAKE_BINARY_DIR}/sarvelsConfig.cmake DESTINATION ${SARVELS_PACKAGE_DIR})
