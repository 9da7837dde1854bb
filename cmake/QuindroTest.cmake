# quindro_add_test(<name> SOURCES <files...> LIBS <targets...> [TIMEOUT <s>] [SHARDS <n>] [GUI])
#
# One Qt Test executable registered with CTest. Every test runs offscreen, with a
# per-function timeout so that an unanswered modal box fails instead of hanging,
# with HOME pointing at a folder of its own under the build tree so that no test
# ever touches the real user's files, with the update check switched off (the
# update tests point it at a server of their own), and in the C locale whatever the
# developer's own, so that cells are shown in en-US conventions unless a test
# chooses a locale of its own.
function(quindro_add_test name)
    cmake_parse_arguments(ARG "GUI" "TIMEOUT;SHARDS" "SOURCES;LIBS" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE quindro_common Qt6::Test ${ARG_LIBS})
    # The tests' shared helpers (tests/common).
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/common)
    # A program whose functions take long on a busy machine is run as SHARDS tests,
    # each with every SHARDS-th function (QUINDRO_TEST_SHARD, read by
    # QUINDRO_TEST_SHARDED_MAIN in tests/common/ShardedTestMain.h), each with the
    # time limit to itself, side by side.
    if(ARG_SHARDS)
        set(runs)
        foreach(k RANGE 1 ${ARG_SHARDS})
            list(APPEND runs "${name}_${k}of${ARG_SHARDS}|QUINDRO_TEST_SHARD=${k}/${ARG_SHARDS}")
        endforeach()
    else()
        set(runs "${name}|")
    endif()
    foreach(run IN LISTS runs)
        string(REPLACE "|" ";" parts "${run}")
        list(GET parts 0 test)
        list(LENGTH parts count)
        set(shard "")
        if(count GREATER 1)
            list(GET parts 1 shard)
        endif()
        set(home "${CMAKE_BINARY_DIR}/test-home/${test}")
        add_test(NAME ${test} COMMAND ${name})
        set_tests_properties(${test} PROPERTIES
            TIMEOUT ${ARG_TIMEOUT}
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTEST_FUNCTION_TIMEOUT=120000;HOME=${home};QUINDRO_TEST_HOME=${home};QUINDRO_SOURCE_DIR=${PROJECT_SOURCE_DIR};QUINDRO_BUNDLE_MACOS=${QUINDRO_BUNDLE_MACOS};QUINDRO_UPDATE_SERVICE=off;LANG=C.UTF-8;LC_ALL=C.UTF-8;LC_NUMERIC=;LANGUAGE=;${shard}")
        file(MAKE_DIRECTORY "${home}")
    endforeach()
endfunction()
