# Installing blockfall as a desktop application, and its Debian package.
#
#   cmake --install <build dir> --prefix <prefix>   the program, its desktop entry, its icons in
#                                                   the hicolor theme, its AppStream metadata, its
#                                                   manual page, licence and changelog
#   scripts/build-package.sh <build dir>            a .deb of the same files, in <build dir>/dist
#
# A Debian package puts the program in games (-DCMAKE_INSTALL_BINDIR=games, as
# scripts/build-package.sh does); its desktop entry then names it by its full path, since that
# folder is not on every PATH.
include(GNUInstallDirs)

set(BLOCKFALL_APP_ID io.github.blockfall.blockfall)
# The icon is 32 x 32; the larger renderings repeat each pixel, so every size is a multiple of 32.
set(BLOCKFALL_ICON_SIZES 32 64 128 256)
# The renderings checked in for builds that cannot run make_icons (cross builds).
set(BLOCKFALL_STORED_ICON_DIR ${CMAKE_SOURCE_DIR}/data/icons)

# The PNG icons are rendered at build time from the same picture as the window's icon. make_icons
# is built for the target, so a cross build cannot run it and installs the stored renderings,
# which a packaging test keeps equal to a fresh rendering (`make icons` refreshes them).
if(CMAKE_CROSSCOMPILING)
    set(blockfall_icon_dir ${BLOCKFALL_STORED_ICON_DIR})
else()
    set(blockfall_icon_dir ${CMAKE_BINARY_DIR}/icons)
    set(blockfall_icon_files)
    foreach(size IN LISTS BLOCKFALL_ICON_SIZES)
        list(APPEND blockfall_icon_files ${blockfall_icon_dir}/${size}x${size}/apps/blockfall.png)
    endforeach()
    add_custom_command(
        OUTPUT ${blockfall_icon_files}
        COMMAND make_icons ${blockfall_icon_dir} ${BLOCKFALL_ICON_SIZES}
        DEPENDS make_icons
        COMMENT "Rendering the icon for the icon theme"
        VERBATIM)
    add_custom_target(blockfall_icons ALL DEPENDS ${blockfall_icon_files})
    # The Windows icon file, data/blockfall.ico, is stored too: the Windows build is always a
    # cross build.
    add_custom_target(blockfall_store_icons
        COMMAND make_icons ${BLOCKFALL_STORED_ICON_DIR} ${BLOCKFALL_ICON_SIZES}
        COMMAND make_ico ${CMAKE_SOURCE_DIR}/data/blockfall.ico
        COMMENT "Rendering the icon into ${BLOCKFALL_STORED_ICON_DIR} and data/blockfall.ico"
        VERBATIM)
endif()

# The manual page and the changelog are installed compressed, without a time stamp, as Debian
# policy asks; gzip runs on the build machine.
find_program(GZIP_EXECUTABLE gzip REQUIRED)
set(blockfall_doc_dir ${CMAKE_BINARY_DIR}/doc)
set(blockfall_compressed)
foreach(pair IN ITEMS "blockfall.6:blockfall.6" "debian/changelog:changelog")
    string(REPLACE ":" ";" pair ${pair})
    list(GET pair 0 source)
    list(GET pair 1 name)
    add_custom_command(
        OUTPUT ${blockfall_doc_dir}/${name}.gz
        COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/data/${source} ${blockfall_doc_dir}/${name}
        COMMAND ${GZIP_EXECUTABLE} -9nf ${blockfall_doc_dir}/${name}
        DEPENDS ${CMAKE_SOURCE_DIR}/data/${source}
        COMMENT "Compressing ${name}"
        VERBATIM)
    list(APPEND blockfall_compressed ${blockfall_doc_dir}/${name}.gz)
endforeach()
add_custom_target(blockfall_docs ALL DEPENDS ${blockfall_compressed})

if(CMAKE_INSTALL_BINDIR STREQUAL "bin")
    set(BLOCKFALL_DESKTOP_EXEC blockfall)
else()
    set(BLOCKFALL_DESKTOP_EXEC ${CMAKE_INSTALL_FULL_BINDIR}/blockfall)
endif()
configure_file(${CMAKE_SOURCE_DIR}/data/blockfall.desktop.in ${CMAKE_BINARY_DIR}/blockfall.desktop
               @ONLY)

# A package tree may take the program, its icon renderings and compressed documents from
# another build tree of the same sources configured with the same flags (scripts/build-package.sh
# checks them), instead of building them again; installing then builds nothing.
set(BLOCKFALL_PREBUILT_TREE "" CACHE PATH
    "Install what this build tree, built with the same flags, has built instead of building it")
set(BLOCKFALL_PREBUILT_PROGRAM "" CACHE FILEPATH
    "The program to install from BLOCKFALL_PREBUILT_TREE (a stripped copy)")
if(BLOCKFALL_PREBUILT_TREE)
    set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
    set(blockfall_icon_dir ${BLOCKFALL_PREBUILT_TREE}/icons)
    set(blockfall_doc_dir ${BLOCKFALL_PREBUILT_TREE}/doc)
    install(PROGRAMS ${BLOCKFALL_PREBUILT_PROGRAM} DESTINATION ${CMAKE_INSTALL_BINDIR}
            RENAME blockfall)
else()
    install(TARGETS blockfall RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(FILES ${CMAKE_BINARY_DIR}/blockfall.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size IN LISTS BLOCKFALL_ICON_SIZES)
    install(FILES ${blockfall_icon_dir}/${size}x${size}/apps/blockfall.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/data/${BLOCKFALL_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${blockfall_doc_dir}/blockfall.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_SOURCE_DIR}/data/debian/copyright ${blockfall_doc_dir}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package. dpkg-shlibdeps (from dpkg-dev) works out the libraries the program links;
# the font is found through fontconfig at run time, so it is named here, and libdecor's plugin is
# loaded at run time, so it is recommended here.
set(BLOCKFALL_PACKAGE_CONTACT "The blockfall developers <blockfall@users.noreply.github.com>"
    CACHE STRING "Maintainer of the Debian package: a name and a mail address")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME blockfall)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${BLOCKFALL_PACKAGE_CONTACT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "falling-block puzzle game")
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "Pieces of seven shapes fall one at a time into a well; steer and turn them,"
    "and fill whole rows to clear them. Each level falls faster."
    "A single window played with the keyboard: Enter starts, the arrows move and"
    "drop, Up and Ctrl turn, Space drops at once, Esc pauses, F1 shows the help."
    "It reads no files and keeps nothing between runs.")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/dist)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-dejavu-core)
# libdecor draws the native Wayland window's title bar where the compositor draws none (GNOME)
# only through a plugin; libdecor itself recommends one, and so does the game.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libdecor-0-plugin-1-cairo | libdecor-0-plugin-1")
include(CPack)
