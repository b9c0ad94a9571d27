# GUI libraries: the look, the project tree and the item editors form one library because tree
# nodes open editors and the editors' pickers show tree nodes; the main window sits on top.
file(GLOB _gui_src CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/project/look/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/project/look/*.h
    ${CMAKE_CURRENT_SOURCE_DIR}/tree/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tree/*.h
    ${CMAKE_CURRENT_SOURCE_DIR}/editors/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/editors/*.h)
if(_gui_src)
    add_library(vexor_gui STATIC ${_gui_src})
    target_include_directories(vexor_gui PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(vexor_gui PUBLIC vexor_build vexor_project vexor_platform Qt6::Widgets)
endif()

file(GLOB _shell_src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/shell/*.cpp
                                       ${CMAKE_CURRENT_SOURCE_DIR}/shell/*.h)
list(FILTER _shell_src EXCLUDE REGEX ".*/shell/main\\.cpp$")
if(_shell_src AND TARGET vexor_gui)
    add_library(vexor_shell STATIC ${_shell_src})
    target_include_directories(vexor_shell PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(vexor_shell PUBLIC vexor_gui Qt6::Widgets Qt6::Network)
endif()

if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/shell/main.cpp AND TARGET vexor_shell)
    add_executable(vexor ${CMAKE_CURRENT_SOURCE_DIR}/shell/main.cpp)
    target_link_libraries(vexor PRIVATE vexor_shell)
endif()
