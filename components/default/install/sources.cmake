# The portable part of the setup runtime's installer: the install plan, the commands, the
# registry value conversion and the command line. Plain C++20 on top of the container reader;
# compiled for the Windows runtime (mingw-w64) and for the host tests
# (vexor_add_setup_install(<target>)).
set(VEXOR_SETUP_INSTALL_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/bdealiasrequest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/commandplan.cpp
    ${CMAKE_CURRENT_LIST_DIR}/databaseplan.cpp
    ${CMAKE_CURRENT_LIST_DIR}/installplan.cpp
    ${CMAKE_CURRENT_LIST_DIR}/registrydata.cpp
    ${CMAKE_CURRENT_LIST_DIR}/runtimeplan.cpp
    ${CMAKE_CURRENT_LIST_DIR}/setupoptions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/packagechoice.cpp
    ${CMAKE_CURRENT_LIST_DIR}/folderfield.cpp
    ${CMAKE_CURRENT_LIST_DIR}/complusplan.cpp
    ${CMAKE_CURRENT_LIST_DIR}/utf16text.cpp)
set(VEXOR_SETUP_INSTALL_INCLUDES ${CMAKE_CURRENT_LIST_DIR})

function(vexor_add_setup_install target reader)
    add_library(${target} STATIC ${VEXOR_SETUP_INSTALL_SOURCES})
    target_include_directories(${target} PUBLIC ${VEXOR_SETUP_INSTALL_INCLUDES})
    target_compile_features(${target} PUBLIC cxx_std_20)
    set_target_properties(${target} PROPERTIES AUTOMOC OFF)
    target_link_libraries(${target} PUBLIC ${reader})
endfunction()
