# The setup runtime's installer: its portable part on the host, and the runtime under wine.
include(${CMAKE_SOURCE_DIR}/components/default/reader/sources.cmake)
include(${CMAKE_SOURCE_DIR}/components/default/install/sources.cmake)
if(NOT TARGET vexor_setupreader)
    vexor_add_setup_reader(vexor_setupreader)
endif()
if(NOT TARGET vexor_setupinstall)
    vexor_add_setup_install(vexor_setupinstall vexor_setupreader)
endif()

vexor_add_test(NAME tst_registrydata SOURCES tst_registrydata.cpp
    LIBS vexor_setupinstall Qt6::Core)
vexor_add_test(NAME tst_installplan SOURCES tst_installplan.cpp
    LIBS vexor_setupinstall Qt6::Core)

# End to end: the example built by vexor-build, installed and uninstalled silently under wine.
if(TARGET vexor-build AND TARGET vexorsetup_runtime)
    vexor_add_test(NAME tst_setupinstall SOURCES tst_setupinstall.cpp readertestutil.h
        LIBS vexor_setupreader vexor_platform vexor_project Qt6::Core)
    add_dependencies(tst_setupinstall vexor-build vexorsetup-default vexorsetup_runtime)
    set_tests_properties(tst_setupinstall PROPERTIES TIMEOUT 600)
endif()

# The installer pages' package choice, folder field and the runtime's own texts, on the host.
vexor_add_test(NAME tst_packagechoice SOURCES tst_packagechoice.cpp
    LIBS vexor_setupinstall Qt6::Core)
vexor_add_test(NAME tst_folderfield SOURCES tst_folderfield.cpp
    LIBS vexor_setupinstall Qt6::Core)
vexor_add_test(NAME tst_pagetexts
    SOURCES tst_pagetexts.cpp ${CMAKE_SOURCE_DIR}/components/default/runtime/pagetexts.cpp
    LIBS Qt6::Core)
target_include_directories(tst_pagetexts PRIVATE ${CMAKE_SOURCE_DIR}/components/default/runtime)

# The installer pages under a virtual display: pagedriver.exe (cross-compiled like the runtime)
# presses their buttons; the Hello Suite example is installed through them.
if(VEXOR_MINGW_CXX)
    set(vexor_pagedriver ${CMAKE_BINARY_DIR}/tests/pagedriver.exe)
    add_custom_command(OUTPUT ${vexor_pagedriver}
        COMMAND ${VEXOR_MINGW_CXX} -std=c++20 -O2 -Wall -Wextra -static -s
                -I${CMAKE_SOURCE_DIR}/components/default/runtime
                ${CMAKE_CURRENT_SOURCE_DIR}/pagedriver.cpp -o ${vexor_pagedriver} -lcomctl32
        DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/pagedriver.cpp
                ${CMAKE_SOURCE_DIR}/components/default/runtime/resource.h
        COMMENT "Cross-compiling pagedriver.exe")
    add_custom_target(vexor_pagedriver ALL DEPENDS ${vexor_pagedriver})
endif()
if(TARGET vexor-build AND TARGET vexorsetup_runtime AND TARGET vexor_pagedriver)
    vexor_add_test(NAME tst_setuppages SOURCES tst_setuppages.cpp LIBS Qt6::Core)
    target_compile_definitions(tst_setuppages PRIVATE
        VEXOR_PAGEDRIVER="${vexor_pagedriver}" MAKE_SUITE="$<TARGET_FILE:make_suite>")
    add_dependencies(tst_setuppages vexor-build vexorsetup-default vexorsetup_runtime
        vexor_pagedriver make_suite)
    set_tests_properties(tst_setuppages PROPERTIES TIMEOUT 600)
endif()
