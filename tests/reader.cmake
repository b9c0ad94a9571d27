# Setup container reader (components/default/reader), built for the host.
include(${CMAKE_SOURCE_DIR}/components/default/reader/sources.cmake)
if(NOT TARGET vexor_setupreader)
    vexor_add_setup_reader(vexor_setupreader)
endif()

vexor_add_test(NAME tst_volumereader SOURCES tst_volumereader.cpp readertestutil.h
    LIBS vexor_setupreader Qt6::Core)
vexor_add_test(NAME tst_containerreader SOURCES tst_containerreader.cpp readertestutil.h
    LIBS vexor_setupreader Qt6::Core)
