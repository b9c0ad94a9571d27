# Language dictionary, named lists, path macros, global services, INI files, settings and
# parameters outside the ANSI code page.
vexor_add_test(NAME tst_dictionary SOURCES tst_dictionary.cpp LIBS vexor_project)
vexor_add_test(NAME tst_languagefiles SOURCES tst_languagefiles.cpp LIBS vexor_project)
vexor_add_test(NAME tst_namedlists SOURCES tst_namedlists.cpp LIBS vexor_project)
vexor_add_test(NAME tst_specialfolders SOURCES tst_specialfolders.cpp LIBS vexor_project)
vexor_add_test(NAME tst_global SOURCES tst_global.cpp LIBS vexor_project)
vexor_add_test(NAME tst_inifile SOURCES tst_inifile.cpp LIBS vexor_project)
vexor_add_test(NAME tst_settings SOURCES tst_settings.cpp LIBS vexor_project)
vexor_add_test(NAME tst_textfile SOURCES tst_textfile.cpp LIBS vexor_project)
vexor_add_test(NAME tst_lossyparams SOURCES tst_lossyparams.cpp LIBS vexor_project)
