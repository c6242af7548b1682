# Packs the Windows program for shipping (run by the windows_zip target with cmake -P):
# ZIP, the archive to write; EXE, the program; SOURCE_DIR, where README.md and LICENSE lie;
# WORK_DIR, a scratch directory.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(COPY ${EXE} DESTINATION ${WORK_DIR})
file(COPY ${SOURCE_DIR}/README.md DESTINATION ${WORK_DIR})
set(files blockfall.exe README.md)
if(EXISTS ${SOURCE_DIR}/LICENSE)
    file(COPY ${SOURCE_DIR}/LICENSE DESTINATION ${WORK_DIR})
    list(APPEND files LICENSE)
else()
    message(WARNING "There is no LICENSE yet: the zip holds the program and the README only")
endif()
file(REMOVE ${ZIP})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${ZIP} --format=zip ${files}
                WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "Cannot write ${ZIP}")
endif()
