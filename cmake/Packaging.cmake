# What `cmake --install` puts where, and the packages CPack makes of it:
# on Linux a Debian package (the programs in /usr/bin, a desktop entry with
# the icon, man pages), on Windows a zip of the stripped programs with a
# README.txt. scripts/package.sh builds both.
include_guard(GLOBAL)
include(GNUInstallDirs)

set(VI36_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)

# The programs; the one with windows is whichever front end the build has
# (Qt on Linux, Win32 on Windows), when it builds one.
set(VI36_INSTALLED_PROGRAMS vi36dova-cli qdbtool)
if(TARGET vi36dova)
  list(APPEND VI36_INSTALLED_PROGRAMS vi36dova)
endif()

set(CPACK_PACKAGE_NAME vi36dova)
set(CPACK_PACKAGE_VENDOR "vi36dova")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "migrate Torvane 3.5 mail data to the Torvane 3.6 layout")
set(CPACK_STRIP_FILES ON)

if(WIN32)
  # The zip unpacks to one folder holding the programs and README.txt.
  install(TARGETS ${VI36_INSTALLED_PROGRAMS} RUNTIME DESTINATION .)
  set(VI36_README_DESKTOP "")
  if(TARGET vi36dova)
    set(VI36_README_DESKTOP "vi36dova.exe       The desktop program: name the Torvane 3.5 program folder
                   and the \"Save to\" folder, tick what to convert and press
                   Convert.

")
  endif()
  configure_file(${VI36_PACKAGING_DIR}/windows/README.txt.in ${PROJECT_BINARY_DIR}/packaging/README.txt
    @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/README.txt DESTINATION .)

  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME vi36dova-${PROJECT_VERSION}-win64)
  include(CPack)
  return()
endif()

install(TARGETS ${VI36_INSTALLED_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(doc ${CMAKE_INSTALL_DATADIR}/doc/vi36dova)
install(FILES ${VI36_PACKAGING_DIR}/linux/copyright DESTINATION ${doc})

# Debian wants the change log compressed, reproducibly (gzip -n: no name, no time).
set(generated ${PROJECT_BINARY_DIR}/packaging)
configure_file(${VI36_PACKAGING_DIR}/linux/changelog.in ${generated}/changelog @ONLY)
set(compressed ${generated}/changelog.gz)

if(TARGET vi36dova)
  install(FILES ${VI36_PACKAGING_DIR}/linux/vi36dova.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/src/app/resources/images/program.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps RENAME vi36dova.png)
  configure_file(${VI36_PACKAGING_DIR}/linux/vi36dova.1.in ${generated}/vi36dova.1 @ONLY)
endif()

# Manual pages: the command-line programs' from their --help and --version
# (help2man), the desktop program's written by hand.
# Off by default: making them runs the programs at build time.
option(VI36_MAN_PAGES "Make the manual pages of the command-line programs (help2man)" OFF)
find_program(VI36_GZIP gzip REQUIRED)
set(man_pages)
set(gzip_inputs changelog)
if(VI36_MAN_PAGES)
  find_program(VI36_HELP2MAN help2man REQUIRED)
  set(VI36_MAN_NAME_vi36dova-cli "migrate Torvane 3.5 mail data to the Torvane 3.6 layout")
  set(VI36_MAN_NAME_qdbtool "inspect and edit TQDB database files")
  foreach(program vi36dova-cli qdbtool)
    add_custom_command(OUTPUT ${generated}/${program}.1
      COMMAND ${VI36_HELP2MAN} --no-info --section=1 "--name=${VI36_MAN_NAME_${program}}"
        --output=${generated}/${program}.1 $<TARGET_FILE:${program}>
      DEPENDS ${program}
      COMMENT "Writing the manual page of ${program}"
      VERBATIM)
    list(APPEND gzip_inputs ${program}.1)
    list(APPEND man_pages ${generated}/${program}.1.gz)
  endforeach()
endif()
if(TARGET vi36dova)
  list(APPEND gzip_inputs vi36dova.1)
  list(APPEND man_pages ${generated}/vi36dova.1.gz)
endif()
foreach(input ${gzip_inputs})
  add_custom_command(OUTPUT ${generated}/${input}.gz
    COMMAND ${VI36_GZIP} -9 -n -c ${generated}/${input} > ${generated}/${input}.gz
    DEPENDS ${generated}/${input}
    VERBATIM)
endforeach()
add_custom_target(vi36dova-docs ALL DEPENDS ${compressed} ${man_pages})
install(FILES ${compressed} DESTINATION ${doc})
if(man_pages)
  install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "vi36dova maintainers <maintainers@vi36dova.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION mail)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The extended description; CPack puts the summary line above it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "vi36dova converts the data of a Torvane 3.5 mail installation into the layout
of Torvane 3.6: accounts, mailboxes message by message, the address book and
the signatures. The source installation is never changed.
.
This package holds the desktop program vi36dova, the command line
vi36dova-cli and qdbtool, a tool for the TQDB database files that hold the
mailboxes.")
# The dependencies are those of the programs' shared libraries (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
