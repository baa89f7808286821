# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package: `cpack -G DEB` in a build folder (or its target
# "package") makes stampkin_<version>_<arch>.deb there from what
# `cmake --install` installs, under /usr. Its dependencies are the packages
# of the libraries the executable links (dpkg-shlibdeps); what Qt loads as
# plugins, or starts, is recommended. Included by the top CMakeLists.txt, as
# CPack wants its settings in the top folder.
include(${PROJECT_SOURCE_DIR}/data/about.cmake)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME stampkin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "${STAMPKIN_DEVELOPER}")
set(CPACK_PACKAGE_CONTACT "${STAMPKIN_DEVELOPER} <${STAMPKIN_CONTACT_EMAIL}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${STAMPKIN_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's Wayland plugin for a Wayland session, Qt's own translations for its
# dialogs, xdg-open for the about box's links, and the face that stands in
# for "MS Sans Serif".
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, qt6-translations-l10n, xdg-utils, fonts-liberation")
# The synopsis is the summary above; this is the extended description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Stampkin changes the last-modification date and time of files and leaves
their contents, their access time and their creation time alone. Browse to a
folder, pick the files, and set them to a date typed in, to the earliest or
the latest date among them, or to the current time.
.
Every change is confirmed first and journaled, so that Undo Last Change puts
each file's former time back, even after a crash.")

include(CPack)
