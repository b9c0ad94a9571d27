# Item editors: dialog base, pickers, property dialogs, smart import.
vexor_add_test(NAME tst_filepicker SOURCES tst_filepicker.cpp LIBS vexor_editors)
vexor_add_test(NAME tst_editordialogs SOURCES tst_editordialogs.cpp dialogchecks.h LIBS vexor_editors)
vexor_add_test(NAME tst_smartimport SOURCES tst_smartimport.cpp LIBS vexor_editors)
vexor_add_test(NAME tst_bytelimit SOURCES tst_bytelimit.cpp LIBS vexor_editors)
# BDE and MDAC dialogs over a prefix written by the test.
vexor_add_test(NAME tst_runtimedialogs SOURCES tst_runtimedialogs.cpp runtimefixture.h
    LIBS vexor_editors)
# SQL Server database and COM+ dialogs (a server in memory, a prefix written by the test).
vexor_add_test(NAME tst_databasedialogs SOURCES tst_databasedialogs.cpp dialogchecks.h
    runtimefixture.h LIBS vexor_editors)
