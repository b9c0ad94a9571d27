# The tool's own update: version check, download, signature check (loopback HTTP server), and
# the main window's update panel and download window.
vexor_add_test(NAME tst_updatedownload SOURCES tst_updatedownload.cpp updateserverfixture.h
               LIBS vexor_update Qt6::Network PkgConfig::SODIUM)
vexor_add_test(NAME tst_mainupdate SOURCES tst_mainupdate.cpp shellfixture.h updateserverfixture.h
               LIBS vexor_shell Qt6::Network PkgConfig::SODIUM)
