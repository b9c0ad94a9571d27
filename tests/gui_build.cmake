# Build side of the GUI: the optional item list, the build options and progress windows, the
# setup icon dialogs and the main window's setup component and build commands.
vexor_add_test(NAME tst_optionallist SOURCES tst_optionallist.cpp LIBS vexor_project)

vexor_add_test(NAME tst_compileoption SOURCES tst_compileoption.cpp shellfixture.h
               LIBS vexor_shell)
vexor_add_test(NAME tst_setupicon SOURCES tst_setupicon.cpp shellfixture.h buildfixture.h
               LIBS vexor_shell)
vexor_add_test(NAME tst_compileprogress SOURCES tst_compileprogress.cpp shellfixture.h
               buildfixture.h LIBS vexor_shell)
vexor_add_test(NAME tst_buildcommands SOURCES tst_buildcommands.cpp shellfixture.h
               buildfixture.h LIBS vexor_shell)
