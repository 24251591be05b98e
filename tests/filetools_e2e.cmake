# fileflag through a pipe and filewright in a real terminal, on real files.
add_test(NAME e2e.fileflag_pipe
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/fileflag_pipe_test.sh $<TARGET_FILE:fileflag>)
add_test(NAME e2e.filewright_terminal
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/filewright_terminal_test.sh $<TARGET_FILE:filewright>)
add_test(NAME e2e.filewright_pipe
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/filewright_pipe_test.sh $<TARGET_FILE:filewright>)
set_tests_properties(e2e.fileflag_pipe e2e.filewright_terminal e2e.filewright_pipe PROPERTIES TIMEOUT 120)
add_test(NAME e2e.fileflag_terminal
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/fileflag_terminal_test.sh $<TARGET_FILE:fileflag>)
set_tests_properties(e2e.fileflag_terminal PROPERTIES TIMEOUT 120)

# The attribute tools against the other programs that keep DOS attributes:
# a file server of the test's own, an NTFS image over FUSE, FAT images, and
# faults made by strace. Each skips, saying why, where its tools, root or
# FUSE are missing.
add_test(NAME e2e.attr_samba
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/attr_samba_test.sh
          $<TARGET_FILE:fileflag> $<TARGET_FILE:filewright>)
set_tests_properties(e2e.attr_samba PROPERTIES TIMEOUT 300)
add_test(NAME e2e.attr_ntfs
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/attr_ntfs_test.sh
          $<TARGET_FILE:fileflag> $<TARGET_FILE:filewright>)
set_tests_properties(e2e.attr_ntfs PROPERTIES TIMEOUT 300)
add_test(NAME e2e.attr_vfat
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/attr_vfat_test.sh
          $<TARGET_FILE:fileflag> $<TARGET_FILE:filewright>)
add_test(NAME e2e.attr_fusefat
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/attr_fusefat_test.sh
          $<TARGET_FILE:fileflag> $<TARGET_FILE:filewright>)
set_tests_properties(e2e.attr_vfat e2e.attr_fusefat PROPERTIES TIMEOUT 300)
add_test(NAME e2e.attr_faults
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/attr_faults_test.sh $<TARGET_FILE:fileflag>)
set_tests_properties(e2e.attr_faults PROPERTIES TIMEOUT 600)
add_test(NAME e2e.attr_exfat
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/attr_exfat_test.sh
          $<TARGET_FILE:fileflag> $<TARGET_FILE:filewright>)
set_tests_properties(e2e.attr_exfat PROPERTIES TIMEOUT 300)
