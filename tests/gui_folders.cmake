# Folder, file and shortcut nodes of the project tree and the directory import
# behind them.
vexor_add_test(NAME tst_directoryimport SOURCES tst_directoryimport.cpp LIBS vexor_tree)
vexor_add_test(NAME tst_foldernodes SOURCES tst_foldernodes.cpp LIBS vexor_tree)
