# Sanitizer and fuzzing builds, both off by default (docs/security.md).
#
#   -DVEXOR_SANITIZE=ON  everything built with AddressSanitizer and UndefinedBehaviorSanitizer;
#                        any undefined behaviour stops the program (the test fails). clang or gcc.
#   -DVEXOR_FUZZ=ON      the libFuzzer targets of fuzz/ as well (clang only); the libraries are
#                        then built with coverage feedback for the fuzzer, and with both
#                        sanitizers.
# A build folder of its own for either, e.g.
#   CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DVEXOR_SANITIZE=ON -DVEXOR_FUZZ=ON
option(VEXOR_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(VEXOR_FUZZ "Build the libFuzzer targets of fuzz/ (clang only)" OFF)

if(VEXOR_FUZZ AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VEXOR_FUZZ needs clang (libFuzzer): configure a build folder of its own "
                        "with CC=clang CXX=clang++ (scripts/setup installs clang).")
endif()

if(VEXOR_SANITIZE OR VEXOR_FUZZ)
    set(_vexor_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=undefined
                          -fno-omit-frame-pointer)
    add_compile_options(${_vexor_sanitizers})
    add_link_options(-fsanitize=address,undefined)
    # Line tables are enough for the sanitizers' reports, and much quicker to build and link.
    foreach(_config RELWITHDEBINFO DEBUG)
        string(REPLACE "-g" "" CMAKE_CXX_FLAGS_${_config} "${CMAKE_CXX_FLAGS_${_config}}")
        string(APPEND CMAKE_CXX_FLAGS_${_config} " -g1")
    endforeach()
endif()
if(VEXOR_FUZZ)
    # Coverage feedback everywhere; only the fuzz targets link the fuzzer's main.
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
