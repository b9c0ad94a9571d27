# GUI base (guarded entries, services), look, main window, options dialog, program object, saving with the code page warning, and the
# screenshot renderer.
vexor_add_test(NAME tst_look SOURCES tst_look.cpp LIBS vexor_gui)
vexor_add_test(NAME tst_guibase SOURCES tst_guibase.cpp LIBS vexor_gui)

vexor_add_test(NAME tst_fmoptions SOURCES tst_fmoptions.cpp shellfixture.h LIBS vexor_shell)
vexor_add_test(NAME tst_fmmain SOURCES tst_fmmain.cpp shellfixture.h LIBS vexor_shell)
vexor_add_test(NAME tst_mainflow SOURCES tst_mainflow.cpp shellfixture.h LIBS vexor_shell)
vexor_add_test(NAME tst_application SOURCES tst_application.cpp LIBS vexor_shell)
vexor_add_test(NAME tst_projectsave SOURCES tst_projectsave.cpp shellfixture.h
               LIBS vexor_shell)

# Not a test: scripts/screenshots runs it to render every window of both languages.
add_executable(vexor_screenshots screenshots.cpp)
set_target_properties(vexor_screenshots PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
target_link_libraries(vexor_screenshots PRIVATE vexor_shell)
target_compile_definitions(vexor_screenshots PRIVATE VEXOR_BIN_DIR="${VEXOR_BIN_DIR}")
vexor_add_test(NAME tst_recovery SOURCES tst_recovery.cpp shellfixture.h LIBS vexor_shell)
vexor_add_test(NAME tst_fmwizard SOURCES tst_fmwizard.cpp shellfixture.h runtimefixture.h
               LIBS vexor_shell)
vexor_add_test(NAME tst_wizardproject SOURCES tst_wizardproject.cpp shellfixture.h
               runtimefixture.h LIBS vexor_shell)
