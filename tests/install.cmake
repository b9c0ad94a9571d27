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

# Volumes, updates, installing again, the replace options and cancelling, under wine. The test's
# Windows helper pressctrlc.exe is cross-built like the runtime.
if(TARGET vexor-build AND TARGET vexorsetup_runtime)
    set(_pressctrlc ${CMAKE_BINARY_DIR}/tests/pressctrlc.exe)
    add_custom_command(OUTPUT ${_pressctrlc}
        COMMAND ${VEXOR_MINGW_CXX} -std=c++20 -O2 -Wall -Wextra -municode -static -s
                ${CMAKE_CURRENT_LIST_DIR}/pressctrlc.cpp -o ${_pressctrlc}
        DEPENDS ${CMAKE_CURRENT_LIST_DIR}/pressctrlc.cpp
        COMMENT "Cross-compiling pressctrlc.exe for the install tests")
    add_custom_target(pressctrlc DEPENDS ${_pressctrlc})
    vexor_add_test(NAME tst_setupupdate SOURCES tst_setupupdate.cpp
        LIBS vexor_platform vexor_project Qt6::Core)
    target_compile_definitions(tst_setupupdate PRIVATE VEXOR_PRESS_CTRL_C="${_pressctrlc}")
    add_dependencies(tst_setupupdate vexor-build vexorsetup-default vexorsetup_runtime pressctrlc)
    set_tests_properties(tst_setupupdate PROPERTIES TIMEOUT 900)
endif()
