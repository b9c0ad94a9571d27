vexor_add_test(NAME tst_memtable SOURCES tst_memtable.cpp LIBS vexor_project)
vexor_add_test(NAME tst_tablesnapshot SOURCES tst_tablesnapshot.cpp LIBS vexor_project)
vexor_add_test(NAME tst_setupdata SOURCES tst_setupdata.cpp LIBS vexor_project)
vexor_add_test(NAME tst_projectfile SOURCES tst_projectfile.cpp LIBS vexor_project)
vexor_add_test(NAME tst_projectlanguage SOURCES tst_projectlanguage.cpp LIBS vexor_project)
# The editing rules of the node families, on the tables alone (no application window).
vexor_add_test(NAME tst_commandrules SOURCES tst_commandrules.cpp rulesfixture.h LIBS vexor_project)
vexor_add_test(NAME tst_filetyperules SOURCES tst_filetyperules.cpp rulesfixture.h LIBS vexor_project)
vexor_add_test(NAME tst_packagerules SOURCES tst_packagerules.cpp rulesfixture.h LIBS vexor_project)
vexor_add_test(NAME tst_filerules SOURCES tst_filerules.cpp rulesfixture.h LIBS vexor_project)
# The folder rules: headless, linked without any GUI library.
vexor_add_test(NAME tst_folderrules SOURCES tst_folderrules.cpp LIBS vexor_project)
# The undo history and the recovery copies, on the tables alone.
vexor_add_test(NAME tst_undostack SOURCES tst_undostack.cpp LIBS vexor_project)
# Runtimes of a package: rules, parameter texts and the BDE alias table's text.
vexor_add_test(NAME tst_runtimerules SOURCES tst_runtimerules.cpp rulesfixture.h LIBS vexor_project)
