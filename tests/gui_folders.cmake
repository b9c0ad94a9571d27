# Folder, file and shortcut nodes of the project tree and the directory import
# behind them.
vexor_add_test(NAME tst_directoryimport SOURCES tst_directoryimport.cpp LIBS vexor_tree)
vexor_add_test(NAME tst_foldernodes SOURCES tst_foldernodes.cpp LIBS vexor_tree)
# Undo and redo through the tree and list, and files dropped from a file manager.
vexor_add_test(NAME tst_undo SOURCES tst_undo.cpp LIBS vexor_tree)
