# The example project built from the main window with the real default setup component.
vexor_add_test(NAME tst_guiexample SOURCES tst_guiexample.cpp shellfixture.h
               LIBS vexor_shell vexor_setupreader)
add_dependencies(tst_guiexample vexorsetup_runtime vexorsetup-default)
