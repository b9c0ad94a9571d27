# Command-line build: argument parsing, terminal progress, the example project.
vexor_add_test(NAME tst_buildarguments SOURCES tst_buildarguments.cpp LIBS vexor_cli)
vexor_add_test(NAME tst_terminalprogress SOURCES tst_terminalprogress.cpp LIBS vexor_cli)
vexor_add_test(NAME tst_helloexample SOURCES tst_helloexample.cpp LIBS vexor_project)
target_compile_definitions(tst_helloexample PRIVATE MAKE_HELLO="$<TARGET_FILE:make_hello>")
add_dependencies(tst_helloexample make_hello)

# vexor-build end to end: the real executable, the default setup component, the example project.
vexor_add_test(NAME tst_vexorbuild SOURCES tst_vexorbuild.cpp LIBS vexor_project vexor_platform)
target_compile_definitions(tst_vexorbuild PRIVATE VEXOR_BUILD="$<TARGET_FILE:vexor-build>")
add_dependencies(tst_vexorbuild vexor-build vexorsetup-default vexorsetup_runtime)
