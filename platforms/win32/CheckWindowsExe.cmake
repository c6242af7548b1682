# Checks the built Windows program (run as a test with cmake -P): EXE, the program; WINDRES and
# OBJDUMP, the MinGW tools to read it with; VERSION, the project's version.
execute_process(COMMAND ${WINDRES} -i ${EXE} -J coff -O rc OUTPUT_VARIABLE rc
                RESULT_VARIABLE result ERROR_VARIABLE err)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cannot read the resources of ${EXE}: ${err}")
endif()
string(REPLACE "." ", " version_commas "${VERSION}")
set(expected
    "RT_GROUP_ICON" "Has 3 elements" "/\\* RT_ICON \\*/"
    "FILEVERSION ${version_commas}, 0" "VALUE \"ProductVersion\", \"${VERSION}\""
    "RT_MANIFEST" "<dpiAware[^>]*>false</dpiAware>" "<dpiAwareness[^>]*>unaware</dpiAwareness>")
foreach(pattern IN LISTS expected)
    if(NOT rc MATCHES "${pattern}")
        message(FATAL_ERROR "the resources of ${EXE} lack ${pattern}")
    endif()
endforeach()

# Only DLLs that every Windows 10 has: no MinGW runtime (libstdc++, libgcc, winpthread) beside it.
execute_process(COMMAND ${OBJDUMP} -p ${EXE} OUTPUT_VARIABLE headers RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cannot read the headers of ${EXE}")
endif()
string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${headers}")
set(system KERNEL32.dll USER32.dll GDI32.dll WINMM.dll msvcrt.dll)
foreach(line IN LISTS imports)
    string(REPLACE "DLL Name: " "" dll "${line}")
    string(STRIP "${dll}" dll)
    list(FIND system "${dll}" known)
    if(known EQUAL -1)
        message(FATAL_ERROR "${EXE} needs ${dll}, which Windows does not ship")
    endif()
endforeach()
if(NOT imports)
    message(FATAL_ERROR "no imports found in ${EXE}")
endif()
