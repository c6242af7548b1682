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

# Links blockfall_build_flags to every compiled target defined in `dir` and below.
function(blockfall_use_build_flags dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
            target_link_libraries(${target} PRIVATE blockfall_build_flags)
        endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir IN LISTS subdirs)
        blockfall_use_build_flags(${subdir})
    endforeach()
endfunction()
