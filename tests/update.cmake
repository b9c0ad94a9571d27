# The tool's own update: version check, download, signature check (loopback HTTP server), and
# the main window's update panel and download window.
vexor_add_test(NAME tst_updatedownload SOURCES tst_updatedownload.cpp updateserverfixture.h
               LIBS vexor_update Qt6::Network PkgConfig::SODIUM)
