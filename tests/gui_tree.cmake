# Project tree: node protocol, project / package / optional-item nodes.
vexor_add_test(NAME tst_setupobject SOURCES tst_setupobject.cpp LIBS vexor_tree)
vexor_add_test(NAME tst_packagenodes SOURCES tst_packagenodes.cpp LIBS vexor_tree)
# Runtime nodes: the runtimes heading and the runtimes of its list.
vexor_add_test(NAME tst_runtimenodes SOURCES tst_runtimenodes.cpp LIBS vexor_tree)
vexor_add_test(NAME tst_mtsnodes SOURCES tst_mtsnodes.cpp LIBS vexor_tree)
