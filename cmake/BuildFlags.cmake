# The build type and the flags of the trees' targets, each declared once, here or (a flag of one
# target alone) beside that target.
#
# The project's own targets carry theirs in interface targets, which blockfall_use_build_flags()
# links to every target defined in this source tree: imported libraries and other projects'
# targets are left as they come. The flags a tree must give every target, other projects' too
# (GoogleTest built from source: the browser's exceptions, the sanitizers), are directory-wide.
# The flags of one target alone are beside it: the browser program's link options
# (platforms/web/Program.cmake), those of the test programs under node (platforms/web/tests),
# the Windows program's static runtimes and stripping (cmake/mingw-w64-x86_64.cmake,
# platforms/win32/Program.cmake), the fuzzer's driver (tests/fuzz).
include(CheckCXXCompilerFlag)

# The release tree and the Debian package's tree take the build type and the compiler's and
# linker's flags of the Debian package (scripts/debian-build-flags.sh prints them), afresh at
# each configure, so that the package test packages the release tree's very build.
option(BLOCKFALL_DEBIAN_FLAGS "Build with the Debian package's build type and flags" OFF)
if(BLOCKFALL_DEBIAN_FLAGS)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env CXX=${CMAKE_CXX_COMPILER}
                            ${PROJECT_SOURCE_DIR}/scripts/debian-build-flags.sh
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE debian_flags RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "blockfall: scripts/debian-build-flags.sh failed (${status})")
    endif()
    string(REPLACE "\n" ";" debian_flags "${debian_flags}")
    foreach(setting IN LISTS debian_flags)
        if(setting MATCHES "^-D([A-Z_]+)=(.*)$")
            get_property(help CACHE ${CMAKE_MATCH_1} PROPERTY HELPSTRING)
            set(${CMAKE_MATCH_1} "${CMAKE_MATCH_2}" CACHE STRING "${help}" FORCE)
        endif()
    endforeach()
endif()
if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    set(CMAKE_BUILD_TYPE Release
        CACHE STRING "Debug, Release, RelWithDebInfo, MinSizeRel or None" FORCE)
endif()
# The sanitizers' tree and the fuzzer's (CMakePresets.json): every target checked by the
# sanitizers named (address,undefined), every finding fatal, optimised a little and with line
# tables for the reports; the fuzzer's also instrumented for libFuzzer, whose target
# (tests/fuzz) links its driver.
set(BLOCKFALL_SANITIZE "" CACHE STRING
    "The sanitizers every target is built with, as -fsanitize= takes them")
option(BLOCKFALL_LIBFUZZER "Build the libFuzzer target blockfall_fuzz (clang, sanitized)" OFF)
if(BLOCKFALL_SANITIZE)
    add_compile_options(-fsanitize=${BLOCKFALL_SANITIZE} -fno-sanitize-recover=all
                        -fno-omit-frame-pointer -O1 -g1)
    add_link_options(-fsanitize=${BLOCKFALL_SANITIZE})
endif()
if(BLOCKFALL_LIBFUZZER)
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# The browser: every target, GoogleTest's too, built with emscripten's own exceptions, by which
# the program's fatal errors travel to the loop that shows them (a call that may throw goes out
# through a small JavaScript wrapper that catches what it throws). WebAssembly's exceptions would
# cost less, but this emscripten emits only their legacy form, which Firefox warns about on every
# load and which engines are dropping.
# In the browser, copies and fills of memory are single instructions (bulk memory): without
# them every copy of 512 bytes or more, each row of a picture, calls out to JavaScript.
if(EMSCRIPTEN)
    add_compile_options(-fexceptions -mbulk-memory)
    add_link_options(-fexceptions -mbulk-memory)
    # Debian's emscripten runs its JavaScript tools with node, which finds their modules only
    # there when node is not Debian's own: every link runs with them there.
    set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK
                 "${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs")
endif()

add_library(blockfall_build_flags INTERFACE)
target_compile_options(blockfall_build_flags INTERFACE -Wall -Wextra -Wpedantic)

# The hardening a distribution builds with, on by default in optimised builds: a position-
# independent executable, read-only relocations bound at start-up, stack protector, checked
# buffer functions, and control-flow protection where the compiler has it. A Debian package
# takes the same set from dpkg-buildflags instead (scripts/build-package.sh, build type None).
# WebAssembly has none of these to give.
if(NOT WIN32 AND NOT EMSCRIPTEN)
    check_cxx_compiler_flag(-fcf-protection BLOCKFALL_HAVE_CF_PROTECTION)
    set(hardening_compile -fPIE -fstack-protector-strong -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2)
    if(BLOCKFALL_HAVE_CF_PROTECTION)
        list(APPEND hardening_compile -fcf-protection)
    endif()
    set(optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
    target_compile_options(blockfall_build_flags INTERFACE
        "$<${optimised}:${hardening_compile}>")
    target_link_options(blockfall_build_flags INTERFACE
        "$<${optimised}:-pie;LINKER:-z,relro;LINKER:-z,now>")
endif()

# The targets of a tests folder (tests/, platforms/<name>/tests/, scripts/tests/) carry no
# debug information where the tree's flags ask for it (the release tree has the package's -g):
# it costs compile time, and a failing case names its file and line without it. The
# sanitizers' tree (Debug) keeps it for its reports.
add_library(blockfall_test_flags INTERFACE)
target_compile_options(blockfall_test_flags INTERFACE $<$<NOT:$<CONFIG:Debug>>:-g0>)

# Links blockfall_build_flags to every compiled target defined in `dir` and below, and
# blockfall_test_flags to those in a tests folder.
function(blockfall_use_build_flags dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${dir})
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
            target_link_libraries(${target} PRIVATE blockfall_build_flags)
            if(folder MATCHES "(^|/)tests(/|$)")
                target_link_libraries(${target} PRIVATE blockfall_test_flags)
            endif()
        endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir IN LISTS subdirs)
        blockfall_use_build_flags(${subdir})
    endforeach()
endfunction()
