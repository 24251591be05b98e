# What an installation holds besides the programs (manual pages, README,
# licence, changelog) and the Debian package CPack makes of it.
#
# Debian keeps manual pages and changelogs gzip-compressed, without a time
# stamp in the header, so the package is the same from one build to the next.

set(KESTRYN_PACKAGE kestryn-suite)
set(KESTRYN_MAINTAINER "KESTRYN console programs <packages@kestryn.example>")
set(KESTRYN_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${KESTRYN_PACKAGE})

foreach(prog ${KESTRYN_PROGRAMS})
  if(NOT TARGET ${prog})
    message(FATAL_ERROR "the file programs names ${prog}, but no folder builds a program of that name")
  endif()
endforeach()

find_program(KESTRYN_GZIP gzip REQUIRED)
set(pkg_out ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${pkg_out}/man1)

# The changelog's newest entry names the version being built.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog first_entry LIMIT_COUNT 1)
if(NOT first_entry MATCHES "^${KESTRYN_PACKAGE} \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog starts with \"${first_entry}\", "
    "not an entry for ${KESTRYN_PACKAGE} ${PROJECT_VERSION}")
endif()

function(kestryn_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${KESTRYN_GZIP} -9 -n -c ${source} > ${output}
    DEPENDS ${source} VERBATIM)
endfunction()

set(compressed)
foreach(prog ${KESTRYN_PROGRAMS})
  set(page ${PROJECT_SOURCE_DIR}/man/${prog}.1)
  kestryn_gzip(${page} ${pkg_out}/man1/${prog}.1.gz)
  list(APPEND compressed ${pkg_out}/man1/${prog}.1.gz)
  install(FILES ${pkg_out}/man1/${prog}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
kestryn_gzip(${PROJECT_SOURCE_DIR}/packaging/changelog ${pkg_out}/changelog.gz)
list(APPEND compressed ${pkg_out}/changelog.gz)
add_custom_target(kestryn_compressed_docs ALL DEPENDS ${compressed})

# The licence as Debian's machine-readable copyright file: the MIT text under
# a header, each line indented and empty lines as " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" holder_line "${licence}")
set(holder ${CMAKE_MATCH_1})
string(REGEX REPLACE "^.*Copyright \\(c\\) [^\n]*\n\n" "" terms "${licence}")
string(REGEX REPLACE "\n+$" "" terms "${terms}")
string(REPLACE "\n\n" "\n.\n" terms "${terms}")
string(REPLACE "\n" "\n " terms "${terms}")
file(WRITE ${pkg_out}/copyright
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: ${KESTRYN_PACKAGE}\n\n"
  "Files: *\n"
  "Copyright: ${holder}\n"
  "License: Expat\n"
  " ${terms}\n")

install(FILES ${PROJECT_SOURCE_DIR}/README.md ${pkg_out}/copyright ${pkg_out}/changelog.gz
  DESTINATION ${KESTRYN_DOCDIR})

# cpack -G DEB in a release build: one package with everything above.
set(CPACK_PACKAGE_NAME ${KESTRYN_PACKAGE})
set(CPACK_PACKAGE_VENDOR "KESTRYN")
set(CPACK_PACKAGE_CONTACT ${KESTRYN_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "KESTRYN console programs: text converters, payroll, file attributes")
set(CPACK_PACKAGE_DESCRIPTION
"Eight small interactive console programs, first written for MS-DOS and
rebuilt for Linux terminals: scrivo2 and scrivo3 turn a text file into the
source of a program that prints it (Modula-2, Pascal, C, LISP, QuickBASIC,
GW-BASIC or a DOS batch file); tobasic turns it into BASIC PRINT lines;
paydex computes lost-time wages; fileflag and filewright set the DOS
attributes of files (kept as the write permission and the user.DOSATTRIB
extended attribute, as Samba and Wine keep them); rundeck runs a program
with a typed argument list; credits shows the makers' credits.
.
The programs work in an 80x25 terminal or with keys piped to standard
input, and the converters and fileflag also take a command line for
scripts.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${KESTRYN_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
include(CPack)

if(KESTRYN_TESTS)
  add_test(NAME man.pages_lint
    COMMAND bash ${PROJECT_SOURCE_DIR}/man/check_pages.sh ${PROJECT_VERSION})
  set_tests_properties(man.pages_lint PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
endif()
