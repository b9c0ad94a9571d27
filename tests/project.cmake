vexor_add_test(NAME tst_memtable SOURCES tst_memtable.cpp LIBS vexor_project)
vexor_add_test(NAME tst_tablesnapshot SOURCES tst_tablesnapshot.cpp LIBS vexor_project)
vexor_add_test(NAME tst_setupdata SOURCES tst_setupdata.cpp LIBS vexor_project)
vexor_add_test(NAME tst_projectfile SOURCES tst_projectfile.cpp LIBS vexor_project)
