# The Debian package (`make package`: cpack -G DEB in the build folder,
# giving velinka_<version>_<arch>.deb):
#   /usr/bin/velinka                  the program (and its headless print,
#                                     export and maintain commands)
#   /usr/bin/velinka-demo             the demo data generator
#   /usr/bin/velinka-start            what the desktop menu runs: the user's
#                                     working folder ~/Velinka, made with
#                                     app_path.txt on the first start
#   /usr/share/applications/velinka.desktop, the icon velinka.svg
#   /usr/share/velinka/clinic_book/   the manual with this build's
#                                     screenshots; the help menu falls back
#                                     to it when the working folder has none
#   /usr/share/man/man1/velinka.1.gz  the manual page (velinka-start.1.gz and
#                                     velinka-demo.1.gz link to it)
#   /usr/share/doc/velinka/           copyright, changelog.gz
# The libraries the programs link come from dpkg-shlibdeps; what is loaded
# at run time is named here: Qt's SQLite driver and platform plugins and the
# Thai fonts. The version is the program's own (project(VERSION)).

install(TARGETS velinka velinka-demo RUNTIME DESTINATION bin)
install(PROGRAMS ${CMAKE_CURRENT_LIST_DIR}/velinka-start DESTINATION bin)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/velinka.desktop DESTINATION share/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/velinka.svg DESTINATION share/icons/hicolor/scalable/apps)

# The manual page and the changelog go in compressed as Debian keeps them
# (gzip -9n: no name or time in the header, so the same files give the same
# package). The changelog is the program's own: the package is native.
set(VELINKA_PACKAGE_DOCS ${CMAKE_BINARY_DIR}/packaging)
configure_file(${CMAKE_CURRENT_LIST_DIR}/velinka.1.in ${VELINKA_PACKAGE_DOCS}/velinka.1 @ONLY)
add_custom_command(
  OUTPUT ${VELINKA_PACKAGE_DOCS}/velinka.1.gz ${VELINKA_PACKAGE_DOCS}/changelog.gz
         ${VELINKA_PACKAGE_DOCS}/velinka-start.1.gz ${VELINKA_PACKAGE_DOCS}/velinka-demo.1.gz
  COMMAND gzip -9nkf ${VELINKA_PACKAGE_DOCS}/velinka.1
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_LIST_DIR}/changelog ${VELINKA_PACKAGE_DOCS}/changelog
  COMMAND gzip -9nkf ${VELINKA_PACKAGE_DOCS}/changelog
  COMMAND ${CMAKE_COMMAND} -E create_symlink velinka.1.gz ${VELINKA_PACKAGE_DOCS}/velinka-start.1.gz
  COMMAND ${CMAKE_COMMAND} -E create_symlink velinka.1.gz ${VELINKA_PACKAGE_DOCS}/velinka-demo.1.gz
  DEPENDS ${VELINKA_PACKAGE_DOCS}/velinka.1 ${CMAKE_CURRENT_LIST_DIR}/changelog
  VERBATIM)
add_custom_target(velinka-package-docs ALL
  DEPENDS ${VELINKA_PACKAGE_DOCS}/velinka.1.gz ${VELINKA_PACKAGE_DOCS}/changelog.gz)
install(FILES ${VELINKA_PACKAGE_DOCS}/velinka.1.gz ${VELINKA_PACKAGE_DOCS}/velinka-start.1.gz
              ${VELINKA_PACKAGE_DOCS}/velinka-demo.1.gz
        DESTINATION share/man/man1)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${VELINKA_PACKAGE_DOCS}/changelog.gz
        DESTINATION share/doc/velinka)

# The manual goes in only when its screenshots are of the program going in.
install(CODE "
  execute_process(COMMAND \"$<TARGET_FILE:velinka-manual>\" --check \"${VELINKA_MANUAL_DIR}\"
                          --program \"$<TARGET_FILE:velinka>\" RESULT_VARIABLE manual_checked)
  if(NOT manual_checked EQUAL 0)
    message(FATAL_ERROR \"The manual in ${VELINKA_MANUAL_DIR} is missing or not of this build: \"
                        \"run `make manual` (cmake --build ${CMAKE_BINARY_DIR} --target manual) first.\")
  endif()")
install(DIRECTORY ${VELINKA_MANUAL_DIR}/ DESTINATION share/velinka/clinic_book
        PATTERN .velinka-manual EXCLUDE)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velinka)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Velinka)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "clinic and beauty salon management in Thai")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Velinka developers <dev@velinka.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The summary above is the synopsis; this is the long description under it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Patients, visits and treatments, dispensing with stock, receipts and drug
labels, certificates, goods received, debtors' and creditors' bills,
reports and label sheets, on one database file that several computers
may share. Every screen and printout is in Thai, with dates of the
Buddhist era. The manual (in Thai) opens from the help menu.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its SQLite driver and its platform plugin (xcb, wayland,
# offscreen) at run time: no library link names them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, qt6-qpa-plugins, fonts-thai-tlwg, libxlsxwriter4, libqt6charts6")
# The help menu opens the manual with the desktop's browser.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
# Server mode talks to PostgreSQL through Qt's driver, and the exit backup
# of a server is pg_dump's.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libqt6sql6-psql, postgresql-client")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Quick to make and to check; apt installs it as any other.
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
include(CPack)

# The package test: builds the .deb into a folder of its own, checks its
# files and dependencies, unpacks it and starts the installed program the
# way the desktop entry does, offscreen, to its first-administrator dialog.
add_test(NAME velinka-package
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/test-package.sh ${CMAKE_BINARY_DIR})
set_tests_properties(velinka-package PROPERTIES
  ENVIRONMENT "LC_ALL=C.UTF-8"
  FIXTURES_REQUIRED velinka-manual
  RESOURCE_LOCK velinka-manual-folder
  TIMEOUT 300)
