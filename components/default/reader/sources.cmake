# The setup container reader: plain C++20 and zlib, compiled for the host (tests) and for the
# Windows setup runtime (mingw-w64). include() this file, then either compile
# VEXOR_SETUP_READER_SOURCES with VEXOR_SETUP_READER_INCLUDES yourself or call
# vexor_add_setup_reader(<target>) for a static library that links ZLIB::ZLIB.
set(VEXOR_SETUP_READER_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/volumereader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/inflatestream.cpp
    ${CMAKE_CURRENT_LIST_DIR}/containerreader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/setupcheck.cpp
    ${CMAKE_CURRENT_LIST_DIR}/certificatetable.cpp)
get_filename_component(_vexor_reader_root ${CMAKE_CURRENT_LIST_DIR}/../../.. ABSOLUTE)
set(VEXOR_SETUP_READER_INCLUDES
    ${CMAKE_CURRENT_LIST_DIR}
    ${_vexor_reader_root}/src/build) # containerformat.h, recordvocabulary.h: shared with the writer

function(vexor_add_setup_reader target)
    add_library(${target} STATIC ${VEXOR_SETUP_READER_SOURCES})
    target_include_directories(${target} PUBLIC ${VEXOR_SETUP_READER_INCLUDES})
    target_compile_features(${target} PUBLIC cxx_std_20)
    set_target_properties(${target} PROPERTIES AUTOMOC OFF)
    target_link_libraries(${target} PUBLIC ZLIB::ZLIB)
endfunction()
