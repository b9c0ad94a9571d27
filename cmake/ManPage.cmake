# Generates one program's manual page from its --help and --version with help2man, in English:
# the program runs from a program folder of its own whose Config.ini names the English language
# file.  cmake -DHELP2MAN= -DPROGRAM= -DNAME_TEXT= -DSOURCE_DIR= -DWORK_DIR= -DOUTPUT= -P ManPage.cmake
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/Languages)
file(COPY ${PROGRAM} DESTINATION ${WORK_DIR})
file(COPY ${SOURCE_DIR}/Vexor.ini DESTINATION ${WORK_DIR})
file(COPY ${SOURCE_DIR}/languages/English.txt DESTINATION ${WORK_DIR}/Languages)
file(WRITE ${WORK_DIR}/Config.ini "[Options]\r\nDictionaryFile=${WORK_DIR}/Languages/English.txt\r\n")
get_filename_component(name ${PROGRAM} NAME)
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
            ${HELP2MAN} --no-info --no-discard-stderr --section=1 "--name=${NAME_TEXT}"
            --output=${OUTPUT}.tmp
            ${WORK_DIR}/${name}
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "help2man failed for ${name}")
endif()
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
file(REMOVE_RECURSE ${WORK_DIR})
