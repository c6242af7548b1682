# Compiler and linker flags of the project's own targets. They are carried by one interface
# target, blockfall_build_flags, which blockfall_use_build_flags() links to every target defined
# in this source tree: imported libraries and other projects' targets are left as they come.
include(CheckCXXCompilerFlag)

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
