# The Debian package, made by CPack from the same install rules as
# `cmake --install`: cpack -G DEB in the build folder writes
# quorlane_<version>_amd64.deb. Configure with -DCMAKE_INSTALL_PREFIX=/usr
# for a package, so every configured path names where the files land.
set(QUORLANE_MAINTAINER "The Quorlane developers <hello@quorlane.app>")

# The documents every Debian package carries: who may copy it, and the
# changelog in Debian's own format, compressed without a timestamp so the
# package builds the same twice.
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/quorlane)
set(changelog_gz ${CMAKE_CURRENT_BINARY_DIR}/data/changelog.gz)
add_custom_command(OUTPUT ${changelog_gz}
                   COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/data/changelog > ${changelog_gz}
                   DEPENDS ${PROJECT_SOURCE_DIR}/data/changelog
                   COMMENT "Compressing the changelog")
add_custom_target(quorlane_changelog ALL DEPENDS ${changelog_gz})
install(FILES ${PROJECT_SOURCE_DIR}/data/copyright ${changelog_gz} DESTINATION ${doc_dir})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorlane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Quorlane developers")
set(CPACK_PACKAGE_CONTACT "${QUORLANE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "screen-time recorder for the Linux desktop")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUORLANE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://quorlane.app)
set(CPACK_PACKAGE_DESCRIPTION
    "Quorlane records which application is in front, and, when allowed, the web
host of the front browser tab, as sessions in one SQLite file on this
computer. It builds day summaries, prints the day as a paper card every
evening, shows today, the week, apps and sites, time with AI coding tools
and the printed cards, raises daily-limit notifications and serves the same
answers to coding agents over MCP. It sends no recorded data anywhere.")
# The libraries come from dpkg-shlibdeps; the fonts the views are drawn in
# and the tool that opens files are not linked, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-inter, fonts-jetbrains-mono, fonts-material-design-icons-iconfont")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, qt6-wayland")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
