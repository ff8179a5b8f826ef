# The library's sources: every .cpp below src/, with the platform backend of the target.
file(GLOB_RECURSE SARVELS_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.cpp)
if(WIN32)
  list(FILTER SARVELS_SOURCES EXCLUDE REGEX "/src/platform/linux/")
else()
  list(FILTER SARVELS_SOURCES EXCLUDE REGEX "/src/platform/windows/")
endif()
