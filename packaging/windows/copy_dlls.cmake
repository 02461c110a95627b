# Run at install time: copies beside the program every DLL that the given programs and plugins
# load (LIGHTNESS_BINARIES), found in the given folders (LIGHTNESS_DLL_FOLDERS), and the DLLs those
# load in turn. Names are matched as Windows matches them, whatever their case, which CMake's own
# file(GET_RUNTIME_DEPENDENCIES) does not do on Linux. The system's own DLLs are in none of those
# folders and stay behind.
foreach(folder IN LISTS LIGHTNESS_DLL_FOLDERS)
    file(GLOB dlls "${folder}/*.dll")
    foreach(dll IN LISTS dlls)
        get_filename_component(name "${dll}" NAME)
        string(TOLOWER "${name}" name)
        if(NOT DEFINED found_${name})
            set(found_${name} "${dll}")
        endif()
    endforeach()
endforeach()

set(pending ${LIGHTNESS_BINARIES})
set(seen)
while(pending)
    list(POP_FRONT pending binary)
    execute_process(COMMAND "${LIGHTNESS_OBJDUMP}" -p "${binary}" OUTPUT_VARIABLE dump
                    COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
    foreach(import IN LISTS imports)
        string(REGEX REPLACE "^DLL Name: *" "" name "${import}")
        string(STRIP "${name}" name)
        string(TOLOWER "${name}" name)
        list(FIND seen "${name}" index)
        if(index GREATER_EQUAL 0 OR NOT DEFINED found_${name})
            continue()
        endif()
        list(APPEND seen "${name}")
        list(APPEND pending "${found_${name}}")
        file(INSTALL "${found_${name}}" DESTINATION "${CMAKE_INSTALL_PREFIX}")
    endforeach()
endwhile()
