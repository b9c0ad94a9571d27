# The project's registry on the tables alone: the editing rules of keys and values, the .reg
# import (also of a real export made by Wine's regedit) and this machine's ODBC data sources.
vexor_add_test(NAME tst_registryrules SOURCES tst_registryrules.cpp rulesfixture.h
    LIBS vexor_project)
vexor_add_test(NAME tst_regfileimport
    SOURCES tst_regfileimport.cpp registrytestutil.h rulesfixture.h LIBS vexor_project)
vexor_add_test(NAME tst_odbcdatasources
    SOURCES tst_odbcdatasources.cpp registrytestutil.h rulesfixture.h LIBS vexor_project)
vexor_add_test(NAME tst_regfileexport
    SOURCES tst_regfileexport.cpp installfixture.h registrytestutil.h rulesfixture.h
    LIBS vexor_project)
set_tests_properties(tst_regfileexport PROPERTIES TIMEOUT 600)
