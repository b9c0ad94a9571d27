# vexor_add_test(NAME name SOURCES ... LIBS ...)
# One Qt Test executable per unit; run by CTest with the offscreen platform.
function(vexor_add_test)
    cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_link_libraries(${T_NAME} PRIVATE Qt6::Test ${T_LIBS})
    target_compile_definitions(${T_NAME} PRIVATE
        VEXOR_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data"
        VEXOR_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
        VEXOR_BIN_DIR="${VEXOR_BIN_DIR}")
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    # Each test has a home, configuration, data and cache folder of its own: nothing it writes
    # there reaches the user's or another test's, and nothing of the user's reaches it (no session
    # bus either, so no test reaches the user's secret store).
    set(home ${CMAKE_BINARY_DIR}/tests/home/${T_NAME})
    foreach(dir home config data cache)
        file(MAKE_DIRECTORY ${home}/${dir})
    endforeach()
    set_tests_properties(${T_NAME} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;DBUS_SESSION_BUS_ADDRESS=disabled:;HOME=${home}/home;XDG_CONFIG_HOME=${home}/config;XDG_DATA_HOME=${home}/data;XDG_CACHE_HOME=${home}/cache;XDG_STATE_HOME=${home}/state"
        TIMEOUT 300)
endfunction()
