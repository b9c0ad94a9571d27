# Build side of the GUI: the optional item list, the build options and progress windows, the
# setup icon dialogs and the main window's setup component and build commands.
vexor_add_test(NAME tst_optionallist SOURCES tst_optionallist.cpp LIBS vexor_project)
