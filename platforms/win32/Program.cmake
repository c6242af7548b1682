# The Windows program: blockfall.exe with its resources (the icon, a version resource and a
# manifest), and `cmake --build <dir> --target windows_zip`: blockfall-<version>-win64.zip with
# the program, the README and the licence.
enable_language(RC)

set(BLOCKFALL_VERSION_COMMAS ${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0)
configure_file(${CMAKE_SOURCE_DIR}/platforms/win32/blockfall.rc.in ${CMAKE_BINARY_DIR}/blockfall.rc @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/platforms/win32/blockfall.manifest.in
               ${CMAKE_BINARY_DIR}/blockfall.manifest @ONLY)
set_source_files_properties(
    ${CMAKE_BINARY_DIR}/blockfall.rc
    PROPERTIES OBJECT_DEPENDS
               "${CMAKE_SOURCE_DIR}/data/blockfall.ico;${CMAKE_BINARY_DIR}/blockfall.manifest")

set_target_properties(blockfall PROPERTIES WIN32_EXECUTABLE ON)
target_sources(blockfall PRIVATE ${CMAKE_BINARY_DIR}/blockfall.rc)
target_include_directories(blockfall PRIVATE ${CMAKE_SOURCE_DIR})
# Strip the symbols: the shipped program does not need them.
target_link_options(blockfall PRIVATE -s)

# The licence ships where there is one.
set(BLOCKFALL_ZIP ${CMAKE_BINARY_DIR}/blockfall-${PROJECT_VERSION}-win64.zip)
add_custom_target(windows_zip
    COMMAND ${CMAKE_COMMAND} -DZIP=${BLOCKFALL_ZIP} -DEXE=$<TARGET_FILE:blockfall>
            -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DWORK_DIR=${CMAKE_BINARY_DIR}/zip
            -P ${CMAKE_SOURCE_DIR}/platforms/win32/WindowsZip.cmake
    DEPENDS blockfall
    BYPRODUCTS ${BLOCKFALL_ZIP}
    COMMENT "Packing ${BLOCKFALL_ZIP}"
    VERBATIM)

# What the shipped program holds, read on the build machine: its resources, and imports of
# system DLLs only.
find_program(BLOCKFALL_OBJDUMP NAMES ${BLOCKFALL_MINGW_TRIPLET}-objdump objdump)
add_test(NAME WindowsExe.ResourcesAndImports
         COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:blockfall> -DWINDRES=${CMAKE_RC_COMPILER}
                 -DOBJDUMP=${BLOCKFALL_OBJDUMP} -DVERSION=${PROJECT_VERSION}
                 -P ${CMAKE_SOURCE_DIR}/platforms/win32/CheckWindowsExe.cmake)
