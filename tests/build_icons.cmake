# Icon reader, export test, shell and file attribute services.
vexor_add_test(NAME tst_iconhandler SOURCES tst_iconhandler.cpp testpe.h LIBS vexor_build)
