# The program for the browser and the static site that carries it: the page, its style and
# script, blockfall.js and blockfall.wasm, the icons, the web app manifest, the service worker
# and the fallback font, all in BLOCKFALL_WEB_SITE_DIR.
set(BLOCKFALL_WEB_ICON_DIR "" CACHE PATH
    "The icon rendered by make_icons at 192 and 512 pixels (<dir>/<size>x<size>/apps/blockfall.png)")

target_link_libraries(blockfall PRIVATE web_text web_entry_points)
set(web_libraries ${CMAKE_CURRENT_LIST_DIR}/web_library.js ${CMAKE_CURRENT_LIST_DIR}/web_pads.js)
set_target_properties(blockfall PROPERTIES SUFFIX ".js" LINK_DEPENDS "${web_libraries}")
# The program outlives main(): the page's events drive it after main() has returned.
target_link_options(blockfall PRIVATE
    "SHELL:--js-library ${CMAKE_CURRENT_LIST_DIR}/web_library.js"
    "SHELL:--js-library ${CMAKE_CURRENT_LIST_DIR}/web_pads.js"
    -sENVIRONMENT=web -sEXIT_RUNTIME=0 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=8MB
    -sTOTAL_STACK=1MB -sFILESYSTEM=0 -sINCOMING_MODULE_JS_API=[canvas,showMessage,toggleFullscreen,instantiateWasm,onAbort,onInternalError,onFirstFrame,print,printErr])

find_package(Python3 REQUIRED COMPONENTS Interpreter)

# The fallback face as WOFF2, cut down by fontTools' pyftsubset to the printable ASCII the game
# draws: its outlines, hints and the older kern table's pairs, without the OpenType layout and
# math tables (a third smaller than the same subset as TrueType, gzipped).
find_program(BLOCKFALL_PYFTSUBSET pyftsubset)
if(NOT BLOCKFALL_PYFTSUBSET)
    message(FATAL_ERROR "blockfall: pyftsubset is missing (Debian packages fonttools and "
                        "python3-brotli; scripts/install-deps.sh web installs them)")
endif()
set(dejavu_dir /usr/share/fonts/truetype/dejavu)
set(site_fonts)
foreach(pair IN ITEMS "DejaVuSans:blockfall-sans" "DejaVuSans-Bold:blockfall-sans-bold")
    string(REPLACE ":" ";" pair ${pair})
    list(GET pair 0 from)
    list(GET pair 1 to)
    set(font ${CMAKE_BINARY_DIR}/platforms/web/${to}.woff2)
    add_custom_command(OUTPUT ${font}
        COMMAND ${BLOCKFALL_PYFTSUBSET} ${dejavu_dir}/${from}.ttf --unicodes=U+0020-007E
                --flavor=woff2 --layout-features= --legacy-kern
                --drop-tables+=GSUB,GPOS,GDEF,MATH,FFTM --output-file=${font}
        DEPENDS ${dejavu_dir}/${from}.ttf
        COMMENT "Subsetting ${from}.ttf to ${to}.woff2" VERBATIM)
    list(APPEND site_fonts ${font})
endforeach()

set(site_files blockfall.css manifest.webmanifest)
list(TRANSFORM site_files PREPEND ${CMAKE_CURRENT_LIST_DIR}/site/)
# Written with the hashes of the files they name: the page names its scripts' hashes.
set(site_templates loader.js page.js index.html)
list(TRANSFORM site_templates PREPEND ${CMAKE_CURRENT_LIST_DIR}/site/)
set(site_worker ${CMAKE_CURRENT_LIST_DIR}/site/sw.js)
set(site_assembler ${CMAKE_CURRENT_LIST_DIR}/assemble_site.py)
set(site_icons)
if(BLOCKFALL_WEB_ICON_DIR)
    foreach(size IN ITEMS 192 512)
        list(APPEND site_icons --icon ${BLOCKFALL_WEB_ICON_DIR}/${size}x${size}/apps/blockfall.png)
    endforeach()
    list(APPEND site_icons --icon ${BLOCKFALL_WEB_ICON_DIR}/512x512/apps/blockfall-maskable.png)
endif()
# The install card's pictures, which the manifest names with their sizes: taken by
# `make phone-shots`, kept in docs/, and left out of what the service worker keeps.
set(site_shots ${PROJECT_SOURCE_DIR}/docs/phone-portrait.png
               ${PROJECT_SOURCE_DIR}/docs/desktop-wide.png)
set(site_sources ${site_files} ${site_templates} ${site_worker} ${site_assembler} ${site_fonts})
# assemble_site.py's arguments for a site whose program is $<program>.js and .wasm.
function(site_arguments out program_js program_wasm)
    set(arguments)
    foreach(file IN LISTS site_files site_fonts)
        list(APPEND arguments --file ${file})
    endforeach()
    list(APPEND arguments --as blockfall.js=${program_js} --as blockfall.wasm=${program_wasm}
         ${site_icons})
    foreach(file IN LISTS site_templates)
        list(APPEND arguments --template ${file})
    endforeach()
    set(${out} ${arguments} --worker ${site_worker} PARENT_SCOPE)
endfunction()

site_arguments(site_args $<TARGET_FILE:blockfall> $<TARGET_FILE_DIR:blockfall>/blockfall.wasm)
list(TRANSFORM site_shots PREPEND "--shot;" OUTPUT_VARIABLE shot_args)
add_custom_target(web_site ALL
    COMMAND Python3::Interpreter ${site_assembler} --site ${BLOCKFALL_WEB_SITE_DIR} ${site_args}
            ${shot_args}
    DEPENDS blockfall ${site_sources} ${site_shots}
    COMMENT "Assembling the static site in ${BLOCKFALL_WEB_SITE_DIR}" VERBATIM)

# The benchmark's copy of the program and of the site (make bench-web): the site's files with
# the program blockfall_web_bench, which also has the benchmark's call for 1 ms gravity
# (bench/WebBenchHooks.cpp).
add_executable(blockfall_web_bench EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/main.cpp
               ${CMAKE_CURRENT_LIST_DIR}/bench/WebBenchHooks.cpp
               ${PROJECT_SOURCE_DIR}/bench/loop/FastLevel.cpp)
target_link_libraries(blockfall_web_bench PRIVATE game web_text web_entry_points)
get_target_property(program_link_options blockfall LINK_OPTIONS)
target_link_options(blockfall_web_bench PRIVATE ${program_link_options})
set_target_properties(blockfall_web_bench PROPERTIES SUFFIX ".js" LINK_DEPENDS "${web_libraries}")
set(bench_site ${CMAKE_BINARY_DIR}/bench-site)
site_arguments(bench_args $<TARGET_FILE:blockfall_web_bench>
               $<TARGET_FILE_DIR:blockfall_web_bench>/blockfall_web_bench.wasm)
add_custom_target(web_bench_site
    COMMAND Python3::Interpreter ${site_assembler} --site ${bench_site} ${bench_args}
    DEPENDS blockfall_web_bench ${site_sources}
    COMMENT "Assembling the benchmark's site in ${bench_site}" VERBATIM)
