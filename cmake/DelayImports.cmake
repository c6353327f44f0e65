# vel_delay_imports(<target> <library>...): an imported library <target> through which the
# given system libraries (ole32, shell32, ws2_32...) are loaded at the first call into them
# rather than when the program starts: the wizard's first window needs none of them. Each
# delay-import library is made at configure time from mingw-w64's own import library (every
# function it names) with dlltool. The loader then asks for the library by its bare name,
# after the program has restricted the search to the system folder.
find_program(VEL_DLLTOOL NAMES ${TOOLCHAIN_PREFIX}-dlltool REQUIRED)
find_program(VEL_NM NAMES ${TOOLCHAIN_PREFIX}-nm REQUIRED)

function(vel_delay_imports target)
    set(made "")
    foreach(name IN LISTS ARGN)
        find_library(VEL_IMPORT_${name} NAMES lib${name}.a REQUIRED NO_CACHE)
        execute_process(COMMAND ${VEL_NM} -g --defined-only ${VEL_IMPORT_${name}}
                        OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
        string(REGEX MATCHALL "[0-9a-f]+ T [A-Za-z_][A-Za-z0-9_@]*" entries "${symbols}")
        set(exports "")
        foreach(entry IN LISTS entries)
            string(REGEX REPLACE "^[0-9a-f]+ T " "" symbol "${entry}")
            if(NOT symbol MATCHES "^__imp_")
                list(APPEND exports "${symbol}")
            endif()
        endforeach()
        list(REMOVE_DUPLICATES exports)
        list(JOIN exports "\n    " lines)
        set(def ${CMAKE_BINARY_DIR}/delay-imports/${name}.def)
        set(lib ${CMAKE_BINARY_DIR}/delay-imports/lib${name}_delay.a)
        file(WRITE ${def} "LIBRARY ${name}.dll\nEXPORTS\n    ${lines}\n")
        execute_process(COMMAND ${VEL_DLLTOOL} -d ${def} -y ${lib} -D ${name}.dll
                        WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/delay-imports COMMAND_ERROR_IS_FATAL ANY)
        list(APPEND made ${lib})
    endforeach()
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE ${made} delayimp)
endfunction()
