# Signed setups: the certificate made with openssl, the signature checked with osslsigncode, the
# setup read back on the host and by the runtime under wine.
find_program(VEXOR_OSSLSIGNCODE osslsigncode)
find_program(VEXOR_OPENSSL openssl)
if(NOT VEXOR_OSSLSIGNCODE OR NOT VEXOR_OPENSSL)
    message(FATAL_ERROR "The signing tests need osslsigncode and openssl: "
                        "apt-get install osslsigncode openssl (scripts/setup)")
endif()
vexor_add_test(NAME tst_setupsigning SOURCES tst_setupsigning.cpp
    LIBS vexor_setupreader vexor_build Qt6::Core)
add_dependencies(tst_setupsigning vexor-build vexorsetup-default vexorsetup_runtime)
set_tests_properties(tst_setupsigning PROPERTIES TIMEOUT 900)
