# The installed program (cmake --install into a temporary prefix, the Debian package unpacked
# into a temporary root), the desktop files' validators, icons and manual pages.
foreach(tool desktop-file-validate appstreamcli update-mime-database dpkg-deb dpkg-shlibdeps)
    find_program(VEXOR_TOOL_${tool} ${tool})
    if(NOT VEXOR_TOOL_${tool})
        message(FATAL_ERROR "The installation test needs ${tool}: apt-get install "
                            "desktop-file-utils appstream shared-mime-info dpkg-dev (scripts/setup)")
    endif()
endforeach()
vexor_add_test(NAME tst_installation SOURCES tst_installation.cpp LIBS Qt6::Gui)
target_compile_definitions(tst_installation PRIVATE VEXOR_CMAKE="${CMAKE_COMMAND}"
    VEXOR_CPACK="${CMAKE_CPACK_COMMAND}" VEXOR_VERSION_TEXT="${PROJECT_VERSION}")
add_dependencies(tst_installation vexor vexor-build vexorsetup-default vexorsetup_runtime
    vexor_appicons vexor_manpages)
set_tests_properties(tst_installation PROPERTIES TIMEOUT 900)
