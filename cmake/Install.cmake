# What `cmake --install` puts in place on Linux, every path below the install
# prefix (so that `--prefix ~/.local` works without root), and the Debian
# package that CPack builds from the same files (`cpack -G DEB`).
include(GNUInstallDirs)

install(TARGETS vantorel02 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The PAM service of the saver's password check, in the configured
# sysconfdir. The prefix is read when the files are installed (cmake --install
# --prefix, or the package's /usr): like GNUInstallDirs, the /usr prefix has
# its configuration in /etc, where PAM reads it; any other prefix keeps it
# below the prefix.
set(VANTOREL_PAM_SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/platform/posix/vantorel02.pam)
install(CODE "set(vantorel_sysconfdir \"${CMAKE_INSTALL_SYSCONFDIR}\")
  set(vantorel_pam_source \"${VANTOREL_PAM_SOURCE}\")")
install(CODE [[
  if(IS_ABSOLUTE "${vantorel_sysconfdir}")
    set(vantorel_pam_dir "${vantorel_sysconfdir}/pam.d")
  elseif(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    set(vantorel_pam_dir "/${vantorel_sysconfdir}/pam.d")
  else()
    set(vantorel_pam_dir "${CMAKE_INSTALL_PREFIX}/${vantorel_sysconfdir}/pam.d")
  endif()
  file(INSTALL DESTINATION "${vantorel_pam_dir}" TYPE FILE RENAME vantorel02 FILES "${vantorel_pam_source}")
]])

# The settings entry of the desktop's menus and the icon theme's pictures.
install(FILES desktop/vantorel02.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES assets/icons/${size}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
    RENAME vantorel02.png)
endforeach()

# The manual page and the package's documents, compressed the way Debian
# wants them (gzip -9, no name or time stamp inside).
find_program(VANTOREL_GZIP gzip REQUIRED)
set(VANTOREL_DOCS_OUT ${CMAKE_CURRENT_BINARY_DIR}/installed)
function(vantorel_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${VANTOREL_GZIP} -9nc ${source} > ${output}
    DEPENDS ${source} VERBATIM)
endfunction()
configure_file(desktop/vantorel02.1.in ${VANTOREL_DOCS_OUT}/vantorel02.1 @ONLY)
vantorel_gzip(${VANTOREL_DOCS_OUT}/vantorel02.1 ${VANTOREL_DOCS_OUT}/vantorel02.1.gz)
vantorel_gzip(${CMAKE_CURRENT_SOURCE_DIR}/desktop/changelog ${VANTOREL_DOCS_OUT}/changelog.gz)
add_custom_target(vantorel02-docs ALL DEPENDS ${VANTOREL_DOCS_OUT}/vantorel02.1.gz ${VANTOREL_DOCS_OUT}/changelog.gz)
install(FILES ${VANTOREL_DOCS_OUT}/vantorel02.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The documents go where Debian wants them: share/doc/<package>.
install(FILES ${VANTOREL_DOCS_OUT}/changelog.gz desktop/copyright DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/vantorel02)

# XScreenSaver: the program in its hack folder (a link to the one in bin/,
# since XScreenSaver puts that folder first on the hacks' PATH) and the
# description its settings program shows.
set(VANTOREL_HACK_DIR ${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver)
file(RELATIVE_PATH VANTOREL_HACK_TARGET /${VANTOREL_HACK_DIR} /${CMAKE_INSTALL_BINDIR}/vantorel02)
file(MAKE_DIRECTORY ${VANTOREL_DOCS_OUT}/hack)
file(CREATE_LINK ${VANTOREL_HACK_TARGET} ${VANTOREL_DOCS_OUT}/hack/vantorel02 SYMBOLIC)
install(FILES ${VANTOREL_DOCS_OUT}/hack/vantorel02 DESTINATION ${VANTOREL_HACK_DIR})
install(FILES desktop/vantorel02.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)

# The Debian package: vantorel02_<version>_<arch>.deb with the files above
# under /usr (the PAM file in /etc, a conffile), the program stripped, the
# dependencies found by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantorel02)
set(CPACK_PACKAGE_VENDOR "Vantorel")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "slideshow screen saver with animated transitions")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Vantorel team <team@vantorel.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS xscreensaver)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A full-screen slideshow of twelve built-in pictures, each brought in by one
of 24 animated transitions, after a splash picture, with the clock and the
picture's title over it. It offers a setup dialog with a test run, can ask
for the user's password (through PAM) before it ends, and runs as a hack of
XScreenSaver.")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The PAM file in /etc is the administrator's to change: dpkg keeps the changes.
if(IS_ABSOLUTE "${CMAKE_INSTALL_SYSCONFDIR}")
  set(VANTOREL_PACKAGE_PAM_DIR ${CMAKE_INSTALL_SYSCONFDIR}/pam.d)
else()
  set(VANTOREL_PACKAGE_PAM_DIR /${CMAKE_INSTALL_SYSCONFDIR}/pam.d)
endif()
file(WRITE ${VANTOREL_DOCS_OUT}/deb/conffiles "${VANTOREL_PACKAGE_PAM_DIR}/vantorel02\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${VANTOREL_DOCS_OUT}/deb/conffiles)
include(CPack)
