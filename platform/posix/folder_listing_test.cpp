/*
 * Runs the listing and the completion against real files, folders and links made in a scratch
 * folder. The listing is checked by looking names up, since readdir promises no order; completion
 * is checked by the text it would add to what was typed.
 */
#include "platform/posix/folder_listing.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "platform/posix/file_system.h"
#include "platform/testing/system_support.h"

namespace kestryn {
namespace {

namespace fs = std::filesystem;

// A name's entry in a listing; none when the listing lacks it.
std::optional<FolderEntry> Find(const std::vector<FolderEntry>& listing, const std::string& name) {
  auto it = std::find_if(listing.begin(), listing.end(), [&](const FolderEntry& e) { return e.name == name; });
  if (it == listing.end()) return std::nullopt;
  return *it;
}

// A folder's names as its files are: a link counts as what it leads to, a
// program is a regular file the user may run.
TEST(ListFolder, SaysWhichNamesAreFoldersAndWhichPrograms) {
  testing::ScratchDir dir;
  dir.Write("plain", "x");
  dir.Write("tool", "#!/bin/sh\n");
  chmod((dir / "tool").c_str(), 0755);
  fs::create_directory(dir / "sub");
  // With its execute bits surely set, the folder would count as a program if the listing asked for
  // the bit alone.
  chmod((dir / "sub").c_str(), 0755);
  fs::create_directory_symlink("sub", dir / "to-sub");
  fs::create_symlink("tool", dir / "to-tool");
  fs::create_symlink("nowhere", dir / "dangling");
  dir.Write("sub/inner", "x");
  const FileSystem files(dir.str());
  const std::vector<FolderEntry> listing = ListFolder(files, "");
  struct Want {
    const char* name;
    bool folder;
    bool program;
  };
  for (const Want& w : {Want{"plain", false, false}, Want{"tool", false, true}, Want{"sub", true, false},
                        Want{"to-sub", true, false}, Want{"to-tool", false, true}, Want{"dangling", false, false}}) {
    const std::optional<FolderEntry> e = Find(listing, w.name);
    // Ends the test on a missing name, before the empty optional is dereferenced below.
    ASSERT_TRUE(e) << w.name;
    EXPECT_EQ(e->folder, w.folder) << w.name;
    EXPECT_EQ(e->program, w.program) << w.name;
  }
  EXPECT_TRUE(Find(ListFolder(files, "sub/"), "inner"));
  EXPECT_TRUE(ListFolder(files, "missing/").empty());
  // The name exists but is no folder, so O_DIRECTORY makes the open fail.
  EXPECT_TRUE(ListFolder(files, "plain/").empty());
}

TEST(CompleteTypedName, CompletesInTheFolderTyped) {
  testing::ScratchDir dir;
  fs::create_directory(dir / "sub");
  dir.Write("sub/notes.doc", "x");
  const FileSystem files(dir.str());
  // Without a slash the scratch folder itself is listed: "su" matches "sub", which adds "b" and,
  // for a folder, "/".
  EXPECT_EQ(CompleteTypedName(files, "su", NameKind::kFiles).added, "b/");
  EXPECT_EQ(CompleteTypedName(files, "sub/no", NameKind::kFiles).added, "tes.doc");
  // An absolute name works too, as openat then ignores the directory descriptor.
  EXPECT_EQ(CompleteTypedName(files, (dir / "sub/no").string(), NameKind::kFiles).added, "tes.doc");
  // A folder that cannot be opened lists nothing, which leaves no choices.
  EXPECT_TRUE(CompleteTypedName(files, "nothing/no", NameKind::kFiles).choices.empty());
}

}  // namespace
}  // namespace kestryn
