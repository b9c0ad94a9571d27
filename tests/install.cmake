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
vexor_add_test(NAME tst_commandplan SOURCES tst_commandplan.cpp
    LIBS vexor_setupinstall Qt6::Core)

# End to end: the example built by vexor-build, installed and uninstalled silently under wine.
if(TARGET vexor-build AND TARGET vexorsetup_runtime)
    vexor_add_test(NAME tst_setupinstall SOURCES tst_setupinstall.cpp readertestutil.h
        LIBS vexor_setupreader vexor_platform vexor_project Qt6::Core)
    add_dependencies(tst_setupinstall vexor-build vexorsetup-default vexorsetup_runtime)
    set_tests_properties(tst_setupinstall PROPERTIES TIMEOUT 600)
endif()

