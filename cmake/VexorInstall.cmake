# Installation in the usual places of a Linux system (docs/installation.md), the desktop
# integration, the manual pages and the Debian package.
#
#   <prefix>/bin/vexor, vexor-build
#   <prefix>/share/vexor/          Vexor.ini, Whatsnew.txt, Languages/, SetupComponents/*.ini
#   <prefix>/libexec/vexor/        the default setup component: server program and Setup.exe
#   <prefix>/share/applications, icons/hicolor, mime/packages, metainfo, man/man1
include(GNUInstallDirs)

set(VEXOR_APP_ID org.vexorinstaller.Vexor)
set(vexor_data_dir ${CMAKE_INSTALL_DATADIR}/vexor)
set(vexor_component_dir ${CMAKE_INSTALL_LIBEXECDIR}/vexor/VexorSetup.Default)

# The program finds its data folder from its own place (src/platform/folders_linux.cpp), so an
# installed tree can be moved as a whole (a package's root, a temporary prefix).
file(RELATIVE_PATH vexor_data_from_bin ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_DATADIR}/vexor)
target_compile_definitions(vexor_platform PRIVATE VEXOR_DATA_FROM_BIN="${vexor_data_from_bin}")

install(TARGETS vexor vexor-build RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/Vexor.ini ${CMAKE_SOURCE_DIR}/Whatsnew.txt
        DESTINATION ${vexor_data_dir})
install(FILES "${CMAKE_SOURCE_DIR}/languages/Chinese(simplified).txt"
              ${CMAKE_SOURCE_DIR}/languages/English.txt
        DESTINATION ${vexor_data_dir}/Languages)

# The default setup component: the descriptor among the program's data names the server and the
# runtime by their relative place in libexec.
install(TARGETS vexorsetup-default RUNTIME DESTINATION ${vexor_component_dir})
install(FILES ${VEXOR_COMPONENT_DIR}/Setup.exe DESTINATION ${vexor_component_dir})
file(RELATIVE_PATH vexor_component_from_descriptor
     ${CMAKE_INSTALL_FULL_DATADIR}/vexor/SetupComponents
     ${CMAKE_INSTALL_PREFIX}/${vexor_component_dir})
set(vexor_installed_descriptor ${CMAKE_BINARY_DIR}/install/VexorSetup.Default.ini)
file(WRITE ${vexor_installed_descriptor}
     "; Descriptor of the default setup component (paths relative to this file).\n"
     "[Component]\n"
     "SetupFile=${vexor_component_from_descriptor}/Setup.exe\n"
     "Server=${vexor_component_from_descriptor}/vexorsetup-default\n")
install(FILES ${vexor_installed_descriptor} DESTINATION ${vexor_data_dir}/SetupComponents)

# Desktop integration: the launcher, the project files' MIME type, AppStream metainfo and the
# icon in the hicolor theme, drawn for every size.
set(vexor_desktop_dir ${CMAKE_BINARY_DIR}/desktop)
configure_file(${CMAKE_SOURCE_DIR}/desktop/${VEXOR_APP_ID}.metainfo.xml
               ${vexor_desktop_dir}/${VEXOR_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_SOURCE_DIR}/desktop/${VEXOR_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${vexor_desktop_dir}/${VEXOR_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/desktop/${VEXOR_APP_ID}.mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME ${VEXOR_APP_ID}.xml)

set(VEXOR_ICON_SIZES 16 22 24 32 48 64 128 256 512)
add_executable(vexor-appicon ${CMAKE_SOURCE_DIR}/desktop/appicon.cpp)
target_link_libraries(vexor-appicon PRIVATE Qt6::Gui)
set_target_properties(vexor-appicon PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${vexor_desktop_dir})
set(vexor_icon_files)
foreach(size ${VEXOR_ICON_SIZES})
    list(APPEND vexor_icon_files ${vexor_desktop_dir}/icons/${size}x${size}/apps/${VEXOR_APP_ID}.png)
endforeach()
add_custom_command(OUTPUT ${vexor_icon_files}
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
            $<TARGET_FILE:vexor-appicon> ${vexor_desktop_dir}/icons ${VEXOR_APP_ID}
            ${VEXOR_ICON_SIZES}
    DEPENDS vexor-appicon
    COMMENT "Drawing the program's icons")
add_custom_target(vexor_appicons ALL DEPENDS ${vexor_icon_files})
install(DIRECTORY ${vexor_desktop_dir}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)

# Manual pages, generated from each program's --help and --version (English texts).
find_program(VEXOR_HELP2MAN help2man)
if(NOT VEXOR_HELP2MAN)
    message(FATAL_ERROR "The manual pages are generated with help2man: apt-get install help2man "
                        "(scripts/setup)")
endif()
set(vexor_man_dir ${CMAKE_BINARY_DIR}/man)
set(vexor_man_name_vexor "author Windows setup programs from setup projects")
set(vexor_man_name_vexor-build "build a setup project into a Windows setup program")
foreach(program vexor vexor-build)
    add_custom_command(OUTPUT ${vexor_man_dir}/${program}.1
        COMMAND ${CMAKE_COMMAND} -DHELP2MAN=${VEXOR_HELP2MAN} -DPROGRAM=$<TARGET_FILE:${program}>
                "-DNAME_TEXT=${vexor_man_name_${program}}"
                -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DWORK_DIR=${vexor_man_dir}/${program}.d
                -DOUTPUT=${vexor_man_dir}/${program}.1
                -P ${CMAKE_SOURCE_DIR}/cmake/ManPage.cmake
        DEPENDS ${program} ${CMAKE_SOURCE_DIR}/cmake/ManPage.cmake
                ${CMAKE_SOURCE_DIR}/languages/English.txt
        COMMENT "Generating the manual page of ${program}")
    list(APPEND vexor_man_pages ${vexor_man_dir}/${program}.1)
endforeach()
add_custom_target(vexor_manpages ALL DEPENDS ${vexor_man_pages})
install(FILES ${vexor_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The Debian package (cpack -G DEB in the build folder): its dependencies are the shared
# libraries' packages found by dpkg-shlibdeps, plus what the program starts.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vexor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Vexor Installer")
set(CPACK_PACKAGE_CONTACT "Vexor Installer developers <dev@vexorinstaller.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Authoring tool for Windows setup programs")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Wine runs built setups (the test command), osslsigncode signs them; neither is needed to build.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "wine64, osslsigncode")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "unixodbc, tdsodbc")
include(CPack)

# The version the programs print (--version; the manual pages take it from there).
configure_file(${CMAKE_SOURCE_DIR}/cmake/vexorversion.h.in
               ${CMAKE_BINARY_DIR}/generated/vexorversion.h @ONLY)
target_include_directories(vexor_base INTERFACE ${CMAKE_BINARY_DIR}/generated)
