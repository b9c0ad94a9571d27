# GUI libraries, each linking only the layers below it:
#   vexor_gui      src/gui      GUI base: form look and translation, shared images, validators,
#                               the services object (hooks that tests replace)
#   vexor_tree     src/tree     project tree nodes; dialogs only through the NodeEditors
#                               interface it declares
#   vexor_editors  src/editors  dialog base, pickers, property dialogs, the NodeEditors
#                               implementation (links the tree, never the other way)
#   vexor_shell    src/shell    main window, options, build windows, GUI module (links both)
macro(vexor_gui_library name)
    add_library(${name} STATIC ${ARGN})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
endmacro()

set(vexor_gui_sources
    gui/bytelimitvalidator.cpp gui/bytelimitvalidator.h
    gui/commonimages.cpp gui/commonimages.h
    gui/guardedaction.cpp gui/guardedaction.h
    gui/guiservices.cpp gui/guiservices.h
    gui/standardprompts.cpp gui/standardprompts.h
    gui/uiclient.cpp gui/uiclient.h
    gui/uilook.cpp gui/uilook.h
    gui/uimaster.cpp gui/uimaster.h)
vexor_gui_library(vexor_gui ${vexor_gui_sources})
target_link_libraries(vexor_gui PUBLIC vexor_project vexor_platform vexor_base Qt6::Widgets)

set(vexor_tree_sources
    tree/clipboardentry.cpp tree/clipboardentry.h
    tree/commandnodes.cpp tree/commandnodes.h
    tree/filenodes.cpp tree/filenodes.h
    tree/filetypenodes.cpp tree/filetypenodes.h
    tree/foldernodes.cpp tree/foldernodes.h
    tree/foldertreesync.cpp tree/foldertreesync.h
    tree/databasenodes.cpp tree/databasenodes.h
    tree/groupheadings.h
    tree/mtsnodes.cpp tree/mtsnodes.h
    tree/nodeclasses.cpp
    tree/nodeeditors.cpp tree/nodeeditors.h
    tree/nodesupport.cpp tree/nodesupport.h
    tree/odbcnodes.cpp tree/odbcnodes.h
    tree/optionalnodes.cpp tree/optionalnodes.h
    tree/packagecontents.cpp tree/packagecontents.h
    tree/projectnodes.cpp tree/projectnodes.h
    tree/projecttree.cpp tree/projecttree.h
    tree/projecttreeimages.cpp
    tree/registrynodes.cpp tree/registrynodes.h
    tree/registrytreesync.cpp tree/registrytreesync.h
    tree/runtimenodes.cpp tree/runtimenodes.h
    tree/setupobject.cpp tree/setupobject.h
    tree/stepcaption.cpp tree/stepcaption.h
    tree/treeimporter.cpp tree/treeimporter.h)
vexor_gui_library(vexor_tree ${vexor_tree_sources})
target_link_libraries(vexor_tree PUBLIC vexor_gui vexor_build vexor_project vexor_platform
                                        Qt6::Widgets)

set(vexor_editors_sources
    editors/basicdialog.cpp editors/basicdialog.h
    editors/bdealiaslist.cpp editors/bdealiaslist.h
    editors/datasource.cpp editors/datasource.h
    editors/dialogrunner.cpp editors/dialogrunner.h
    editors/editordialogs.cpp editors/editordialogs.h
    editors/editorimages.cpp editors/editorimages.h
    editors/editors.cpp editors/editors.h
    editors/fmbdealias.cpp editors/fmbdealias.h
    editors/fmbdealiasimport.cpp editors/fmbdealiasimport.h
    editors/fmbdeproperty.cpp editors/fmbdeproperty.h
    editors/fmcommand.cpp editors/fmcommand.h
    editors/fmfile.cpp editors/fmfile.h
    editors/fmfiletype.cpp editors/fmfiletype.h
    editors/fmfiletypecommand.cpp editors/fmfiletypecommand.h
    editors/fmfolder.cpp editors/fmfolder.h
    editors/fmiconpicker.cpp editors/fmiconpicker.h
    editors/fmimportdatasource.cpp editors/fmimportdatasource.h
    editors/fmmdacproperty.cpp editors/fmmdacproperty.h
    editors/fmmsdb.cpp editors/fmmsdb.h
    editors/fmmtsapp.cpp editors/fmmtsapp.h
    editors/fmmtsappimport.cpp editors/fmmtsappimport.h
    editors/fmmtscomponent.cpp editors/fmmtscomponent.h
    editors/fmprogidselect.cpp editors/fmprogidselect.h
    editors/sqlserverprompt.cpp editors/sqlserverprompt.h
    editors/fmpackage.cpp editors/fmpackage.h
    editors/fmproject.cpp editors/fmproject.h
    editors/fmregistryvalue.cpp editors/fmregistryvalue.h
    editors/fmshortcut.cpp editors/fmshortcut.h
    editors/fmsmartimport.cpp editors/fmsmartimport.h
    editors/framebasic.cpp editors/framebasic.h
    editors/framefilepicker.cpp editors/framefilepicker.h
    editors/frameiconpicker.cpp editors/frameiconpicker.h
    editors/iconcombobox.cpp editors/iconcombobox.h)
vexor_gui_library(vexor_editors ${vexor_editors_sources})
target_link_libraries(vexor_editors PUBLIC vexor_tree vexor_gui vexor_build vexor_project
                                           vexor_platform Qt6::Widgets)

set(vexor_shell_sources
    shell/application.cpp shell/application.h
    shell/compiletread.cpp shell/compiletread.h
    shell/filedialogs.cpp shell/filedialogs.h
    shell/fmcommonform.cpp shell/fmcommonform.h
    shell/fmcompileoption.cpp shell/fmcompileoption.h
    shell/fmcompileprogress.cpp shell/fmcompileprogress.h
    shell/fmmain.cpp shell/fmmain.h
    shell/fmmain_build.cpp
    shell/fmmain_commands.cpp
    shell/fmmain_ui.cpp
    shell/fmoptions.cpp shell/fmoptions.h
    shell/sqlserveroptions.cpp shell/sqlserveroptions.h
    shell/fmsetupicon.cpp shell/fmsetupicon.h
    shell/fmsetupiconpicker.cpp shell/fmsetupiconpicker.h
    shell/fmwizard.cpp shell/fmwizard.h
    shell/wizardproject.cpp shell/wizardproject.h
    shell/guimodule.cpp shell/guimodule.h
    shell/launcher.cpp shell/launcher.h
    shell/messages.cpp shell/messages.h
    shell/programswitches.cpp shell/programswitches.h
    shell/projectsave.cpp shell/projectsave.h
    shell/recentfiles.cpp shell/recentfiles.h
    shell/fmdownload.cpp shell/fmdownload.h
    shell/mainupdate.cpp shell/mainupdate.h
    shell/updatestatuspanel.cpp shell/updatestatuspanel.h)
vexor_gui_library(vexor_shell ${vexor_shell_sources})
target_link_libraries(vexor_shell PUBLIC vexor_editors vexor_tree vexor_gui Qt6::Widgets
                                         Qt6::Network)
target_link_libraries(vexor_shell PUBLIC vexor_update)

add_executable(vexor shell/main.cpp)
target_link_libraries(vexor PRIVATE vexor_shell)
