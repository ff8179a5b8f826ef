# Installs the built library into a fresh prefix, then configures, builds and runs
# the example host and a vrk_ host against the installed package alone, each in a
# build folder of its own.
#
#   cmake -DBUILD_DIR=<library build> -DSOURCE_DIR=<source tree> -DWORK_DIR=<scratch> -P check_package.cmake
foreach(var BUILD_DIR SOURCE_DIR WORK_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed (${status}): ${ARGN}\n${out}")
  endif()
  set(last_output "${out}" PARENT_SCOPE)
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
foreach(file include/sarvels/api/sarvel_api.h include/sarvels/engine/vrk_api.h lib/cmake/sarvels/sarvelsConfig.cmake)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

foreach(project example_host:${SOURCE_DIR}/tools/example_host vrk_host:${SOURCE_DIR}/tests/package)
  string(REPLACE ":" ";" parts "${project}")
  list(GET parts 0 name)
  list(GET parts 1 source)
  run(${CMAKE_COMMAND} -S ${source} -B ${WORK_DIR}/${name} -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_BUILD_TYPE=Release)
  run(${CMAKE_COMMAND} --build ${WORK_DIR}/${name})
endforeach()

run(${WORK_DIR}/vrk_host/vrk_host)
message(STATUS "${last_output}")
# The example host evaluates its built-in edge: exit status 0 and code 0.
execute_process(COMMAND ${WORK_DIR}/example_host/sarvels_evaluate --json RESULT_VARIABLE status OUTPUT_VARIABLE out)
if(NOT status EQUAL 0 OR NOT out MATCHES "\"code\": 0,")
  message(FATAL_ERROR "the example host built against the package did not evaluate its edge (${status}):\n${out}")
endif()
message(STATUS "example host against the package: ${out}")
