# What an installation holds besides the programs: manual pages, the user's
# README (docs/user-readme.md), the copyright and changelog of the Debian
# package (debian/), and the bash completion. The package itself is built
# by dpkg-buildpackage from debian/, which installs through these rules.
#
# Debian keeps manual pages and changelogs gzip-compressed, without a time
# stamp in the header, so the package is the same from one build to the next.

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

# debian/copyright is installed as it is; it must carry LICENSE's holder
# (first among the Copyright lines) and terms (the terms indented, empty
# lines as " .").
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" holder_line "${licence}")
set(holder ${CMAKE_MATCH_1})
string(REGEX REPLACE "^.*Copyright \\(c\\) [^\n]*\n\n" "" terms "${licence}")
string(REGEX REPLACE "\n+$" "" terms "${terms}")
string(REPLACE "\n\n" "\n.\n" terms "${terms}")
string(REPLACE "\n" "\n " terms "${terms}")
file(READ ${PROJECT_SOURCE_DIR}/debian/copyright copyright)
string(FIND "${copyright}" "\nCopyright: ${holder}\n" holder_at)
string(FIND "${copyright}" "\nLicense: Expat\n ${terms}\n" at)
if(holder_at EQUAL -1 OR at EQUAL -1)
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

# Bash completion: one script for every program, installed once and linked
# under each program's name, where bash-completion loads a command's
# completion from. The folder is pkg-config's completionsdir, taken relative
# to the install prefix when it lies under bash-completion's own prefix, or
# DATADIR/bash-completion/completions.
set(KESTRYN_BASH_COMPLETION_DIR "" CACHE PATH
  "Folder of bash completions (empty: bash-completion's completionsdir from pkg-config, or DATADIR/bash-completion/completions)")
set(completion_dir "${KESTRYN_BASH_COMPLETION_DIR}")
if(completion_dir STREQUAL "")
  set(completion_dir ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
  find_package(PkgConfig QUIET)
  if(PKG_CONFIG_FOUND)
    execute_process(COMMAND ${PKG_CONFIG_EXECUTABLE} --variable=completionsdir bash-completion
      OUTPUT_VARIABLE pc_dir OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE pc_status)
    execute_process(COMMAND ${PKG_CONFIG_EXECUTABLE} --variable=prefix bash-completion
      OUTPUT_VARIABLE pc_prefix OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(pc_status EQUAL 0 AND NOT pc_dir STREQUAL "")
      string(FIND "${pc_dir}" "${pc_prefix}/" prefix_at)
      if(NOT pc_prefix STREQUAL "" AND prefix_at EQUAL 0)
        file(RELATIVE_PATH completion_dir ${pc_prefix} ${pc_dir})
      else()
        set(completion_dir ${pc_dir})
      endif()
    endif()
  endif()
endif()
message(STATUS "Bash completion: ${completion_dir}")

list(JOIN KESTRYN_PROGRAMS " " KESTRYN_COMPLETED_PROGRAMS)
set(completion ${pkg_out}/kestryn-suite.bash)
configure_file(${PROJECT_SOURCE_DIR}/completion/kestryn-suite.bash.in ${completion} @ONLY)
install(FILES ${completion} DESTINATION ${completion_dir} RENAME ${KESTRYN_PACKAGE})
if(IS_ABSOLUTE ${completion_dir})
  set(completion_at "\$ENV{DESTDIR}${completion_dir}")
else()
  set(completion_at "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${completion_dir}")
endif()
foreach(prog ${KESTRYN_PROGRAMS})
  install(CODE "
    message(STATUS \"Installing: ${completion_at}/${prog} -> ${KESTRYN_PACKAGE}\")
    file(CREATE_LINK ${KESTRYN_PACKAGE} \"${completion_at}/${prog}\" SYMBOLIC)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"${completion_at}/${prog}\")")
endforeach()

if(KESTRYN_TESTS)
  add_test(NAME man.pages_lint
    COMMAND bash ${PROJECT_SOURCE_DIR}/man/check_pages.sh ${PROJECT_VERSION})
  set_tests_properties(man.pages_lint PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
  add_test(NAME completion.bash
    COMMAND bash ${PROJECT_SOURCE_DIR}/completion/completion_test.sh ${completion} ${PROJECT_SOURCE_DIR}/programs
            $<TARGET_FILE_DIR:scrivo2>)
  add_test(NAME completion.tables_agree
    COMMAND bash ${PROJECT_SOURCE_DIR}/completion/tables_agree_test.sh $<TARGET_FILE_DIR:scrivo2> ${PROJECT_SOURCE_DIR})
  set_tests_properties(completion.bash completion.tables_agree PROPERTIES TIMEOUT 60)
endif()
