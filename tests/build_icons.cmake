# Icon reader, export test, shell and file attribute services.
vexor_add_test(NAME tst_iconhandler SOURCES tst_iconhandler.cpp testpe.h LIBS vexor_build)
vexor_add_test(NAME tst_peexports SOURCES tst_peexports.cpp testpe.h LIBS vexor_build)
vexor_add_test(NAME tst_shell SOURCES tst_shell.cpp LIBS vexor_platform)
vexor_add_test(NAME tst_fileattributes SOURCES tst_fileattributes.cpp LIBS vexor_platform)
vexor_add_test(NAME tst_headlessicons SOURCES tst_headlessicons.cpp testpe.h LIBS vexor_build)
