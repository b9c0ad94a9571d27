# The setup runtime's installer: its portable part on the host, and the runtime under wine.

vexor_add_test(NAME tst_registrydata SOURCES tst_registrydata.cpp
    LIBS vexor_setupinstall Qt6::Core)
vexor_add_test(NAME tst_installplan SOURCES tst_installplan.cpp
    LIBS vexor_setupinstall Qt6::Core)
vexor_add_test(NAME tst_commandplan SOURCES tst_commandplan.cpp
    LIBS vexor_setupinstall Qt6::Core)
vexor_add_test(NAME tst_runtimeplan SOURCES tst_runtimeplan.cpp
    LIBS vexor_setupinstall Qt6::Core)

# End to end: the example built by vexor-build, installed and uninstalled silently under wine.
vexor_add_test(NAME tst_setupinstall SOURCES tst_setupinstall.cpp readertestutil.h
    LIBS vexor_setupreader vexor_platform vexor_project Qt6::Core)
add_dependencies(tst_setupinstall vexor-build vexorsetup-default vexorsetup_runtime)
set_tests_properties(tst_setupinstall PROPERTIES TIMEOUT 600)

# A project with a .reg file's keys, data sources of the authoring machine and a file type,
# built, installed under wine and read back from the prefix's hives.
vexor_add_test(NAME tst_setupregistry SOURCES tst_setupregistry.cpp installfixture.h
    registrytestutil.h LIBS vexor_platform vexor_project Qt6::Core)
add_dependencies(tst_setupregistry vexor-build vexorsetup-default vexorsetup_runtime)
set_tests_properties(tst_setupregistry PROPERTIES TIMEOUT 600)

# The installer pages' package choice, folder field and the runtime's own texts, on the host.
vexor_add_test(NAME tst_packagechoice SOURCES tst_packagechoice.cpp
    LIBS vexor_setupinstall Qt6::Core)
vexor_add_test(NAME tst_folderfield SOURCES tst_folderfield.cpp
    LIBS vexor_setupinstall Qt6::Core)
vexor_add_test(NAME tst_pagetexts
    SOURCES tst_pagetexts.cpp ${CMAKE_SOURCE_DIR}/components/default/runtime/pagetexts.cpp
    LIBS Qt6::Core)
target_include_directories(tst_pagetexts PRIVATE ${CMAKE_SOURCE_DIR}/components/default/runtime)

# Windows helpers of the tests, cross-compiled like the runtime: a program and a self-registering
# library that record their calls (commands at their stages), pressctrlc.exe (cancelling) and
# pagedriver.exe, which presses the installer pages' buttons.
set(winhelpers_dir ${CMAKE_CURRENT_BINARY_DIR}/winhelpers)
set(winhelpers_src ${CMAKE_CURRENT_SOURCE_DIR}/winhelpers)
set(winhelpers_flags -std=c++20 -O2 -Wall -Wextra -static -s)
add_custom_command(OUTPUT ${winhelpers_dir}/recorder.exe
    COMMAND ${CMAKE_COMMAND} -E make_directory ${winhelpers_dir}
    COMMAND ${VEXOR_MINGW_CXX} ${winhelpers_flags} -municode -mwindows
            ${winhelpers_src}/recorder.cpp -o ${winhelpers_dir}/recorder.exe
    DEPENDS ${winhelpers_src}/recorder.cpp ${winhelpers_src}/callrecord.h
    COMMENT "Cross-compiling the command tests' recorder.exe")
add_custom_command(OUTPUT ${winhelpers_dir}/component.dll
    COMMAND ${CMAKE_COMMAND} -E make_directory ${winhelpers_dir}
    COMMAND ${VEXOR_MINGW_CXX} ${winhelpers_flags} -shared
            ${winhelpers_src}/component.cpp -o ${winhelpers_dir}/component.dll
    DEPENDS ${winhelpers_src}/component.cpp ${winhelpers_src}/callrecord.h
    COMMENT "Cross-compiling the command tests' component.dll")
# Starts a silent setup in a console of its own and presses Ctrl+C once it installs files.
add_custom_command(OUTPUT ${winhelpers_dir}/pressctrlc.exe
    COMMAND ${CMAKE_COMMAND} -E make_directory ${winhelpers_dir}
    COMMAND ${VEXOR_MINGW_CXX} ${winhelpers_flags} -municode
            ${winhelpers_src}/pressctrlc.cpp -o ${winhelpers_dir}/pressctrlc.exe
    DEPENDS ${winhelpers_src}/pressctrlc.cpp
    COMMENT "Cross-compiling the install tests' pressctrlc.exe")
set(vexor_pagedriver ${CMAKE_BINARY_DIR}/tests/pagedriver.exe)
add_custom_command(OUTPUT ${vexor_pagedriver}
    COMMAND ${VEXOR_MINGW_CXX} ${winhelpers_flags}
            -I${CMAKE_SOURCE_DIR}/components/default/runtime
            ${winhelpers_src}/pagedriver.cpp -o ${vexor_pagedriver} -lcomctl32
    DEPENDS ${winhelpers_src}/pagedriver.cpp
            ${CMAKE_SOURCE_DIR}/components/default/runtime/resource.h
    COMMENT "Cross-compiling pagedriver.exe")
add_custom_target(vexor_pagedriver ALL DEPENDS ${vexor_pagedriver})
# A stand-in for the BDE's interface that records the alias calls.
add_custom_command(OUTPUT ${winhelpers_dir}/fakebde.dll
    COMMAND ${CMAKE_COMMAND} -E make_directory ${winhelpers_dir}
    COMMAND ${VEXOR_MINGW_CXX} ${winhelpers_flags} -shared
            ${winhelpers_src}/fakebde.cpp -o ${winhelpers_dir}/fakebde.dll
    DEPENDS ${winhelpers_src}/fakebde.cpp ${winhelpers_src}/callrecord.h
    COMMENT "Cross-compiling the alias tests' fakebde.dll")
# A COM in-process server registered with regsvr32 by the COM+ tests.
add_custom_command(OUTPUT ${winhelpers_dir}/vexorcom.dll
    COMMAND ${CMAKE_COMMAND} -E make_directory ${winhelpers_dir}
    COMMAND ${VEXOR_MINGW_CXX} ${winhelpers_flags} -shared
            ${winhelpers_src}/comserver.cpp -o ${winhelpers_dir}/vexorcom.dll -lole32 -luuid
    DEPENDS ${winhelpers_src}/comserver.cpp
    COMMENT "Cross-compiling the COM+ tests' vexorcom.dll")
add_custom_target(vexor_test_winhelpers
    DEPENDS ${winhelpers_dir}/recorder.exe ${winhelpers_dir}/component.dll
            ${winhelpers_dir}/pressctrlc.exe ${winhelpers_dir}/fakebde.dll
            ${winhelpers_dir}/vexorcom.dll)

vexor_add_test(NAME tst_setupcommands SOURCES tst_setupcommands.cpp installfixture.h
    LIBS vexor_platform vexor_project Qt6::Core)
target_compile_definitions(tst_setupcommands PRIVATE
    VEXOR_WINHELPERS_DIR="${winhelpers_dir}")
add_dependencies(tst_setupcommands vexor-build vexorsetup-default vexorsetup_runtime
    vexor_test_winhelpers)
set_tests_properties(tst_setupcommands PROPERTIES TIMEOUT 600)

# Volumes, updates, installing again, the replace options and cancelling, under wine.
vexor_add_test(NAME tst_setupupdate SOURCES tst_setupupdate.cpp installfixture.h
    LIBS vexor_platform vexor_project Qt6::Core)
target_compile_definitions(tst_setupupdate PRIVATE
    VEXOR_PRESS_CTRL_C="${winhelpers_dir}/pressctrlc.exe")
add_dependencies(tst_setupupdate vexor-build vexorsetup-default vexorsetup_runtime
    vexor_test_winhelpers)
set_tests_properties(tst_setupupdate PROPERTIES TIMEOUT 900)

# The installer pages under a virtual display (skipped without xvfb-run): the Hello Suite
# example installed through them, the uninstaller's window, cancelling.
vexor_add_test(NAME tst_setuppages SOURCES tst_setuppages.cpp installfixture.h
    LIBS Qt6::Core)
target_compile_definitions(tst_setuppages PRIVATE
    VEXOR_PAGEDRIVER="${vexor_pagedriver}" MAKE_SUITE="$<TARGET_FILE:make_suite>")
add_dependencies(tst_setuppages vexor-build vexorsetup-default vexorsetup_runtime
    vexor_pagedriver make_suite)
set_tests_properties(tst_setuppages PROPERTIES TIMEOUT 600)

# Runtimes under wine: the SQL Server client's files, MDAC by the version rule, BDE aliases
# created, rolled back and removed (through a 64-bit build of the BDE helper and a recording
# stand-in for the BDE), and an alias without a BDE.
vexor_add_test(NAME tst_runtimeinstall SOURCES tst_runtimeinstall.cpp installfixture.h
    runtimefixture.h LIBS vexor_platform vexor_project Qt6::Core)
target_compile_definitions(tst_runtimeinstall PRIVATE VEXOR_WINHELPERS_DIR="${winhelpers_dir}"
    VEXOR_RUNTIME_BDE64="${VEXOR_RUNTIME_BDE64}")
add_dependencies(tst_runtimeinstall vexor-build vexorsetup-default vexorsetup_runtime
    vexorsetup_runtime_bde64 vexor_test_winhelpers)
set_tests_properties(tst_runtimeinstall PROPERTIES TIMEOUT 600)

# COM+ and databases under wine: a COM server of the tests registered with regsvr32, found
# through its ProgID by vexor-build; the install stops naming the records Wine cannot take.
vexor_add_test(NAME tst_mtsinstall SOURCES tst_mtsinstall.cpp installfixture.h
    LIBS vexor_setupreader vexor_platform vexor_project Qt6::Core)
target_compile_definitions(tst_mtsinstall PRIVATE
    VEXOR_COMSERVER="${winhelpers_dir}/vexorcom.dll")
add_dependencies(tst_mtsinstall vexor-build vexorsetup-default vexorsetup_runtime
    vexor_test_winhelpers)
set_tests_properties(tst_mtsinstall PROPERTIES TIMEOUT 600)

# SQL Server databases: the runtime's plan on the host; under wine through a stand-in ODBC
# driver of the tests (a Linux library that unixODBC loads, in Wine's odbc32 too), built and
# installed with a database to create and one to restore, refused, rolled back, and refused
# again without the driver.
vexor_add_test(NAME tst_databaseplan SOURCES tst_databaseplan.cpp
    LIBS vexor_setupinstall Qt6::Core)
add_library(vexorfakeodbc MODULE fakeodbc/fakeodbc.cpp)
set_target_properties(vexorfakeodbc PROPERTIES AUTOMOC OFF PREFIX "lib"
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
# Its entry points call each other: bound to its own, not to the driver manager's of the same name.
target_link_options(vexorfakeodbc PRIVATE -Wl,-Bsymbolic)
# Loaded by unixODBC inside wine, which carries no sanitizer runtime: built without them also in a
# sanitizer build.
if(VEXOR_SANITIZE OR VEXOR_FUZZ)
    target_compile_options(vexorfakeodbc PRIVATE -fno-sanitize=all)
    target_link_options(vexorfakeodbc PRIVATE -fno-sanitize=all)
endif()
vexor_add_test(NAME tst_databaseinstall SOURCES tst_databaseinstall.cpp installfixture.h
    LIBS vexor_setupreader vexor_platform vexor_project Qt6::Core)
target_compile_definitions(tst_databaseinstall PRIVATE
    VEXOR_FAKEODBC="$<TARGET_FILE:vexorfakeodbc>" VEXOR_PAGEDRIVER="${vexor_pagedriver}")
add_dependencies(tst_databaseinstall vexor-build vexorsetup-default vexorsetup_runtime
    vexorfakeodbc vexor_pagedriver)
set_tests_properties(tst_databaseinstall PROPERTIES TIMEOUT 900)
