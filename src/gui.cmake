# GUI libraries, each linking only the layers below it:
#   vexor_gui      src/gui      GUI base: form look and translation, shared images, validators,
#                               the services object (hooks that tests replace)
#   vexor_tree     src/tree     project tree nodes; dialogs only through the NodeEditors
#                               interface it declares
#   vexor_editors  src/editors  dialog base, pickers, property dialogs, the NodeEditors
#                               implementation (links the tree, never the other way)
#   vexor_shell    src/shell    main window, options, build windows, GUI module (links both)
macro(vexor_gui_library name dir)
    file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp
                                     ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h)
    if(_src)
        add_library(${name} STATIC ${_src})
        target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    endif()
endmacro()

vexor_gui_library(vexor_gui gui)
if(TARGET vexor_gui)
    target_link_libraries(vexor_gui PUBLIC vexor_project vexor_platform vexor_base Qt6::Widgets)
endif()

vexor_gui_library(vexor_tree tree)
if(TARGET vexor_tree)
    target_link_libraries(vexor_tree PUBLIC vexor_gui vexor_build vexor_project vexor_platform
                                            Qt6::Widgets)
endif()

vexor_gui_library(vexor_editors editors)
if(TARGET vexor_editors)
    target_link_libraries(vexor_editors PUBLIC vexor_tree vexor_gui vexor_build vexor_project
                                               vexor_platform Qt6::Widgets)
endif()

file(GLOB _shell_src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/shell/*.cpp
                                       ${CMAKE_CURRENT_SOURCE_DIR}/shell/*.h)
list(FILTER _shell_src EXCLUDE REGEX ".*/shell/main\\.cpp$")
if(_shell_src AND TARGET vexor_editors)
    add_library(vexor_shell STATIC ${_shell_src})
    target_include_directories(vexor_shell PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(vexor_shell PUBLIC vexor_editors vexor_tree vexor_gui Qt6::Widgets
                                             Qt6::Network)
endif()

if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/shell/main.cpp AND TARGET vexor_shell)
    add_executable(vexor ${CMAKE_CURRENT_SOURCE_DIR}/shell/main.cpp)
    target_link_libraries(vexor PRIVATE vexor_shell)
endif()
