# Build pipeline: volume stream, container writer, records, build job, output path.
vexor_add_test(NAME tst_splitfilestream SOURCES tst_splitfilestream.cpp buildtestutil.h LIBS vexor_build)
vexor_add_test(NAME tst_containerwriter SOURCES tst_containerwriter.cpp buildtestutil.h LIBS vexor_build)
vexor_add_test(NAME tst_paralleldeflate SOURCES tst_paralleldeflate.cpp LIBS vexor_build ZLIB::ZLIB)
vexor_add_test(NAME tst_buildrecords SOURCES tst_buildrecords.cpp buildtestutil.h buildprojectfixture.h LIBS vexor_build)
vexor_add_test(NAME tst_buildjob SOURCES tst_buildjob.cpp buildtestutil.h buildprojectfixture.h testpe.h LIBS vexor_build)
vexor_add_test(NAME tst_outputpath SOURCES tst_outputpath.cpp LIBS vexor_build)
