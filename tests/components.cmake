# Setup component service, the default component (server, settings block, Windows runtime).
vexor_add_test(NAME tst_setupcomponent SOURCES tst_setupcomponent.cpp LIBS vexor_build)
vexor_add_test(NAME tst_settingsblock SOURCES tst_settingsblock.cpp
    LIBS vexorsetup_block Qt6::Core ZLIB::ZLIB)
vexor_add_test(NAME tst_defaultcomponent SOURCES tst_defaultcomponent.cpp
    LIBS vexorsetup_default_core vexor_build ZLIB::ZLIB)
vexor_add_test(NAME tst_setupruntime SOURCES tst_setupruntime.cpp LIBS vexor_build)
add_dependencies(tst_defaultcomponent vexorsetup-default)
add_dependencies(tst_setupruntime vexorsetup_runtime)
target_compile_definitions(tst_setupruntime PRIVATE
    VEXOR_COMPONENT_DIR="${VEXOR_COMPONENT_DIR}"
    VEXOR_ICON_DIR="${CMAKE_BINARY_DIR}/components/default/icons")
