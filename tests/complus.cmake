# COM+ applications installed by the setup runtime: the plan of the records on the host, and the
# install under wine against a stand-in for the COM+ admin catalog (Wine has none).

vexor_add_test(NAME tst_complusplan SOURCES tst_complusplan.cpp readertestutil.h
    LIBS vexor_setupinstall Qt6::Core ZLIB::ZLIB)

# The stand-in catalog (registered as COMAdmin.COMAdminCatalog) and a second COM server of the
# tests, so that a project has two components in two DLLs.
add_custom_command(OUTPUT ${winhelpers_dir}/fakecomadmin.dll
    COMMAND ${CMAKE_COMMAND} -E make_directory ${winhelpers_dir}
    COMMAND ${VEXOR_MINGW_CXX} ${winhelpers_flags} -shared
            ${winhelpers_src}/fakecomadmin.cpp -o ${winhelpers_dir}/fakecomadmin.dll
            -lole32 -loleaut32 -luuid
    DEPENDS ${winhelpers_src}/fakecomadmin.cpp
    COMMENT "Cross-compiling the COM+ install tests' fakecomadmin.dll")
add_custom_command(OUTPUT ${winhelpers_dir}/vexorinvoice.dll
    COMMAND ${CMAKE_COMMAND} -E make_directory ${winhelpers_dir}
    COMMAND ${VEXOR_MINGW_CXX} ${winhelpers_flags} -shared -DVEXOR_COMSERVER_INVOICE
            ${winhelpers_src}/comserver.cpp -o ${winhelpers_dir}/vexorinvoice.dll -lole32 -luuid
    DEPENDS ${winhelpers_src}/comserver.cpp
    COMMENT "Cross-compiling the COM+ install tests' vexorinvoice.dll")
add_custom_target(vexor_test_complus_helpers
    DEPENDS ${winhelpers_dir}/fakecomadmin.dll ${winhelpers_dir}/vexorinvoice.dll)

vexor_add_test(NAME tst_complusinstall SOURCES tst_complusinstall.cpp installfixture.h
    readertestutil.h LIBS vexor_setupreader vexor_platform vexor_project Qt6::Core ZLIB::ZLIB)
target_compile_definitions(tst_complusinstall PRIVATE VEXOR_WINHELPERS_DIR="${winhelpers_dir}")
add_dependencies(tst_complusinstall vexor-build vexorsetup-default vexorsetup_runtime
    vexor_test_winhelpers vexor_test_complus_helpers)
set_tests_properties(tst_complusinstall PROPERTIES TIMEOUT 900)
