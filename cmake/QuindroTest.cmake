# quindro_add_test(<name> SOURCES <files...> LIBS <targets...> [TIMEOUT <s>] [GUI])
#
# One Qt Test executable registered with CTest. Every test runs offscreen, with a
# per-function timeout so that an unanswered modal box fails instead of hanging,
# with HOME pointing at a folder of its own under the build tree so that no test
# ever touches the real user's files, with the update check switched off (the
# update tests point it at a server of their own), and in the C locale whatever the
# developer's own, so that cells are shown in en-US conventions unless a test
# chooses a locale of its own.
function(quindro_add_test name)
    cmake_parse_arguments(ARG "GUI" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE quindro_common Qt6::Test ${ARG_LIBS})
    set(home "${CMAKE_BINARY_DIR}/test-home/${name}")
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        TIMEOUT ${ARG_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTEST_FUNCTION_TIMEOUT=120000;HOME=${home};QUINDRO_TEST_HOME=${home};QUINDRO_SOURCE_DIR=${PROJECT_SOURCE_DIR};QUINDRO_BUNDLE_MACOS=${QUINDRO_BUNDLE_MACOS};QUINDRO_UPDATE_SERVICE=off;LANG=C.UTF-8;LC_ALL=C.UTF-8;LC_NUMERIC=;LANGUAGE=")
    file(MAKE_DIRECTORY "${home}")
endfunction()
