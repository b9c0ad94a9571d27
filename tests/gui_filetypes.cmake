# File type nodes of the project tree: the file types heading, file types and their verbs.
vexor_add_test(NAME tst_filetypenodes SOURCES tst_filetypenodes.cpp LIBS vexor_tree)
