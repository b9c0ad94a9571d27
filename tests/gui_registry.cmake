# Registry and ODBC nodes of the project tree, and the registry value, file type, verb and data
# source dialogs.
vexor_add_test(NAME tst_registrynodes SOURCES tst_registrynodes.cpp registrytestutil.h
    treefixture.h LIBS vexor_tree)
vexor_add_test(NAME tst_registrydialogs SOURCES tst_registrydialogs.cpp dialogchecks.h registrytestutil.h
    editorsfixture.h LIBS vexor_editors)
