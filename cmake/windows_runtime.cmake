# Copies the mingw run-time DLLs that sarvels.dll needs beside it, so that the build
# folder can be handed to a host (or to Wine) as it is. SARVELS_RUNTIME_DLL_PATHS
# holds their paths for the install rules.
set(SARVELS_RUNTIME_DLLS libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
set(SARVELS_RUNTIME_DLL_PATHS)
foreach(dll IN LISTS SARVELS_RUNTIME_DLLS)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                  OUTPUT_VARIABLE dll_path OUTPUT_STRIP_TRAILING_WHITESPACE)
  get_filename_component(dll_path "${dll_path}" REALPATH)
  if(NOT EXISTS "${dll_path}")
    message(FATAL_ERROR "mingw run-time DLL not found: ${dll}")
  endif()
  list(APPEND SARVELS_RUNTIME_DLL_PATHS ${dll_path})
  add_custom_command(TARGET sarvels POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "${dll_path}" "$<TARGET_FILE_DIR:sarvels>")
endforeach()
