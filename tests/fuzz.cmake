# Readers of outside bytes: the kept fuzz findings and seeds through the fuzz entries (fuzz/), and
# saves killed at random moments.

vexor_add_test(NAME tst_fuzzregressions SOURCES tst_fuzzregressions.cpp
    LIBS vexor_fuzzentries)

# The child that saves until it is killed, and the test that kills it.
add_executable(killedsavechild killedsavechild.cpp killedsavechild.h)
set_target_properties(killedsavechild PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
target_link_libraries(killedsavechild PRIVATE vexor_project)
vexor_add_test(NAME tst_killedsaves SOURCES tst_killedsaves.cpp killedsavechild.h
    LIBS vexor_project)
target_compile_definitions(tst_killedsaves PRIVATE
    VEXOR_KILLED_SAVE_CHILD="$<TARGET_FILE:killedsavechild>")
add_dependencies(tst_killedsaves killedsavechild)
