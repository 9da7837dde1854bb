# quindro_add_fuzzer(<name> SOURCES <files...> LIBS <targets...> [INSTRUMENT <targets...>])
#
# One libFuzzer target built with AddressSanitizer and UndefinedBehaviorSanitizer;
# the INSTRUMENT libraries get coverage instrumentation too. Needs clang: with another
# compiler the target is left out with a warning.
function(quindro_add_fuzzer name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;INSTRUMENT" ${ARGN})
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(WARNING "${name} needs clang (libFuzzer); not built")
        return()
    endif()
    set(sanitizers address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    foreach(lib IN LISTS ARG_INSTRUMENT)
        target_compile_options(${lib} PRIVATE -fsanitize=fuzzer-no-link,${sanitizers})
    endforeach()
    add_executable(${name} ${ARG_SOURCES})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,${sanitizers})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,${sanitizers})
    target_link_libraries(${name} PRIVATE quindro_common ${ARG_LIBS})
endfunction()
