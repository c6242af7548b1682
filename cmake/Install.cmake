# Installing blockfall as a desktop application, and its Debian package.
#
#   cmake --install <build dir> --prefix <prefix>   the program, its desktop entry, its icons in
#                                                   the hicolor theme and its AppStream metadata
#   cpack (in the build dir)                        a .deb of the same files, in <build dir>/dist
include(GNUInstallDirs)

set(BLOCKFALL_APP_ID io.github.blockfall.blockfall)
# The icon is 32 x 32; the larger renderings repeat each pixel, so every size is a multiple of 32.
set(BLOCKFALL_ICON_SIZES 32 64 128 256)

# The PNG icons are rendered at build time from the same picture as the window's icon.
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

install(TARGETS blockfall RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/data/blockfall.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size IN LISTS BLOCKFALL_ICON_SIZES)
    install(FILES ${blockfall_icon_dir}/${size}x${size}/apps/blockfall.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/data/${BLOCKFALL_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The Debian package. dpkg-shlibdeps (from dpkg-dev) works out the libraries the program links;
# the font is found through fontconfig at run time, so it is named here.
set(BLOCKFALL_PACKAGE_CONTACT "The blockfall developers"
    CACHE STRING "Maintainer of the Debian package")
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
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-dejavu-core)
include(CPack)
