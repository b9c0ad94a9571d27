# The example project built from the main window with the real default setup component.
if(TARGET vexor_shell AND TARGET vexorsetup_runtime)
    include(${CMAKE_SOURCE_DIR}/components/default/reader/sources.cmake)
    if(NOT TARGET vexor_setupreader)
        vexor_add_setup_reader(vexor_setupreader)
    endif()
    vexor_add_test(NAME tst_guiexample SOURCES tst_guiexample.cpp shellfixture.h
                   LIBS vexor_shell vexor_setupreader)
    add_dependencies(tst_guiexample vexorsetup_runtime vexorsetup-default)
endif()
