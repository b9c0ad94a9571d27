# Setup container reader (components/default/reader), built for the host.

vexor_add_test(NAME tst_volumereader SOURCES tst_volumereader.cpp readertestutil.h
    LIBS vexor_setupreader Qt6::Core)
vexor_add_test(NAME tst_containerreader SOURCES tst_containerreader.cpp readertestutil.h
    LIBS vexor_setupreader Qt6::Core)
# What the build writes, read back.
vexor_add_test(NAME tst_readerroundtrip SOURCES tst_readerroundtrip.cpp readertestutil.h
    LIBS vexor_setupreader vexor_build vexor_project)
vexor_add_test(NAME tst_setupcheck SOURCES tst_setupcheck.cpp readertestutil.h
    LIBS vexor_setupreader Qt6::Core)

# End to end: the example built by vexor-build, checked by the setup runtime under wine.
vexor_add_test(NAME tst_setupverify SOURCES tst_setupverify.cpp
    LIBS vexor_setupreader Qt6::Core)
add_dependencies(tst_setupverify vexor-build vexorsetup_runtime)
set_tests_properties(tst_setupverify PROPERTIES TIMEOUT 900)

# A signed setup: the certificate table after the trailer (docs/signing.md).
vexor_add_test(NAME tst_certificatetable SOURCES tst_certificatetable.cpp readertestutil.h
    LIBS vexor_setupreader Qt6::Core)
