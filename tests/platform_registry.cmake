# Read-only Windows registry of the Wine prefix and its Windows paths.
vexor_add_test(NAME tst_registry SOURCES tst_registry.cpp LIBS vexor_platform)
vexor_add_test(NAME tst_winepaths SOURCES tst_winepaths.cpp LIBS vexor_platform)
vexor_add_test(NAME tst_bdeconfig SOURCES tst_bdeconfig.cpp runtimefixture.h LIBS vexor_platform)
