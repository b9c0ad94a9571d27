# Registry, command and file type records of the build.
vexor_add_test(NAME tst_registryrecords SOURCES tst_registryrecords.cpp recordsfixture.h
    buildtestutil.h buildprojectfixture.h LIBS vexor_build)
vexor_add_test(NAME tst_commandrecords SOURCES tst_commandrecords.cpp recordsfixture.h
    buildtestutil.h buildprojectfixture.h LIBS vexor_build)
# A whole build read back by the setup runtime's container reader.
vexor_add_test(NAME tst_recordgroups SOURCES tst_recordgroups.cpp recordsfixture.h
    buildtestutil.h buildprojectfixture.h testpe.h LIBS vexor_setupreader vexor_build)
# Runtimes: SQL Server client, BDE and MDAC from a prefix written by the test.
vexor_add_test(NAME tst_runtimerecords SOURCES tst_runtimerecords.cpp recordsfixture.h
    runtimefixture.h buildtestutil.h buildprojectfixture.h LIBS vexor_build)
# SQL Server databases (a server in memory) and COM+ applications (a prefix written by the test).
vexor_add_test(NAME tst_databaserecords SOURCES tst_databaserecords.cpp recordsfixture.h
    buildtestutil.h buildprojectfixture.h LIBS vexor_build)
vexor_add_test(NAME tst_mtsrecords SOURCES tst_mtsrecords.cpp recordsfixture.h runtimefixture.h
    buildtestutil.h buildprojectfixture.h LIBS vexor_build)
