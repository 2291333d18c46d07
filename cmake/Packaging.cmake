# The Debian package qz-rechner: the copyright and changelog files Debian expects beside
# the installed programs, and the CPack settings for `cpack -G DEB`. scripts/package.sh
# builds it with the distribution's hardening flags.
set(QZ_PACKAGE_NAME qz-rechner)
set(QZ_PACKAGE_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/${QZ_PACKAGE_NAME})

# A native package keeps its Debian changelog as changelog.gz, compressed without a
# time stamp so that the same sources give the same package.
configure_file(${PROJECT_SOURCE_DIR}/data/debian/changelog.in debian/changelog @ONLY)
add_custom_command(
    OUTPUT debian/changelog.gz
    COMMAND gzip -9nc debian/changelog > debian/changelog.gz
    DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog
    COMMENT "Compressing the Debian changelog")
add_custom_target(qz_debian_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog.gz)

install(FILES ${PROJECT_SOURCE_DIR}/data/debian/copyright
              ${PROJECT_BINARY_DIR}/debian/changelog.gz
        DESTINATION ${QZ_PACKAGE_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${QZ_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "QZ-Projekt")
set(CPACK_PACKAGE_CONTACT "QZ-Projekt <qz-projekt@example.org>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://example.org/qz-projekt/")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "probability calculator for pools of exploding dice")
set(CPACK_PACKAGE_DESCRIPTION
    "A calculator for a tabletop dice system in which one number, the step (3 to
50), stands for a pool of exploding dice with 4, 6, 8, 10, 12 and 20 sides: a
die that shows its highest face is rolled again and the new roll is added. It
computes how likely the total of a pool is to exceed a number, exactly, in
80-bit extended precision, and shows it with 15 significant digits.

The desktop program pQZ (German user interface) shows the single value and
draws the whole distribution as a chart, and exports it as a tab-separated
file that a spreadsheet opens. The command-line tool qzcalc prints the same
numbers and writes the same files for scripts.")
set(CPACK_STRIP_FILES ON)
# Directories in the package as Debian has them, whatever the umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(QZ_BUILD_UI)
    # What dpkg-shlibdeps cannot see: Qt's platform plugins (the window opens through
    # them) and the fonts the layout is made for; Qt's own dialogs in the desktop's
    # language with its translations.
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation2")
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
endif()

include(CPack)
