# Command nodes of the project tree: the commands heading, its stages and the commands.
vexor_add_test(NAME tst_commandnodes SOURCES tst_commandnodes.cpp LIBS vexor_tree)
