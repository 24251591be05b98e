# What an installation holds besides the programs: manual pages, the user's
# README (docs/user-readme.md), and the copyright and changelog of the
# Debian package (debian/). The package itself is built by dpkg-buildpackage
# from debian/, which installs through these rules.
#
# Debian keeps manual pages and changelogs gzip-compressed, without a time
# stamp in the header, so the package is the same from one build to the next.

set(KESTRYN_PACKAGE kestryn-suite)

foreach(prog ${KESTRYN_PROGRAMS})
  if(NOT TARGET ${prog})
    message(FATAL_ERROR "the file programs names ${prog}, but no folder builds a program of that name")
  endif()
endforeach()

find_program(KESTRYN_GZIP gzip REQUIRED)
set(pkg_out ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${pkg_out}/man1)

# debian/changelog is the suite's changelog; its newest entry names the
# version being built.
set(changelog ${PROJECT_SOURCE_DIR}/debian/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog} ${PROJECT_SOURCE_DIR}/debian/copyright
  ${PROJECT_SOURCE_DIR}/LICENSE)
file(STRINGS ${changelog} first_entry LIMIT_COUNT 1)
if(NOT first_entry MATCHES "^${KESTRYN_PACKAGE} \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "debian/changelog starts with \"${first_entry}\", "
    "not an entry for ${KESTRYN_PACKAGE} ${PROJECT_VERSION}")
endif()

# debian/copyright is installed as it is; it must carry LICENSE's holder and
# terms (the terms indented, empty lines as " .").
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" holder_line "${licence}")
set(holder ${CMAKE_MATCH_1})
string(REGEX REPLACE "^.*Copyright \\(c\\) [^\n]*\n\n" "" terms "${licence}")
string(REGEX REPLACE "\n+$" "" terms "${terms}")
string(REPLACE "\n\n" "\n.\n" terms "${terms}")
string(REPLACE "\n" "\n " terms "${terms}")
file(READ ${PROJECT_SOURCE_DIR}/debian/copyright copyright)
string(FIND "${copyright}" "\nCopyright: ${holder}\nLicense: Expat\n ${terms}\n" at)
if(at EQUAL -1)
  message(FATAL_ERROR "debian/copyright does not hold LICENSE's holder (${holder}) and terms under \"License: Expat\"")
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
kestryn_gzip(${changelog} ${pkg_out}/changelog.gz)
list(APPEND compressed ${pkg_out}/changelog.gz)
add_custom_target(kestryn_compressed_docs ALL DEPENDS ${compressed})

install(FILES ${PROJECT_SOURCE_DIR}/docs/user-readme.md DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME README.md)
install(FILES ${PROJECT_SOURCE_DIR}/debian/copyright ${pkg_out}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

if(KESTRYN_TESTS)
  add_test(NAME man.pages_lint
    COMMAND bash ${PROJECT_SOURCE_DIR}/man/check_pages.sh ${PROJECT_VERSION})
  set_tests_properties(man.pages_lint PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
endif()
