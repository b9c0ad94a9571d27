vexor_add_test(NAME tst_memtable SOURCES tst_memtable.cpp LIBS vexor_project)
