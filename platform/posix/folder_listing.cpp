/*
 * Opens a folder relative to the file system's directory and notes for each name whether it is a
 * folder or a program; completion lists the folder part of what was typed and matches the rest
 * against those names.
 */
#include "platform/posix/folder_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/file_system.h"

namespace kestryn {

std::vector<FolderEntry> ListFolder(const FileSystem& files, const std::string& folder) {
  std::vector<FolderEntry> entries;
  const int fd = openat(files.dir_fd(), folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return entries;
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) {
    // fdopendir takes fd over only when it succeeds; from then on closedir closes it.
    close(fd);
    return entries;
  }
  while (const dirent* d = readdir(dir)) {
    FolderEntry e{d->d_name};
    // What the folder says of a name spares a look at it; a link counts as
    // what it leads to, as the name opens it.
    bool regular = d->d_type == DT_REG;
    e.folder = d->d_type == DT_DIR;
    if (d->d_type == DT_LNK || d->d_type == DT_UNKNOWN) {
      struct stat st {};
      // Flags 0 follow the link; a dangling one fails here and stays neither folder nor program.
      if (fstatat(fd, d->d_name, &st, 0) == 0) {
        e.folder = S_ISDIR(st.st_mode);
        regular = S_ISREG(st.st_mode);
      }
    }
    // On a folder the execute bit means search, so only regular files are asked.
    e.program = regular && faccessat(fd, d->d_name, X_OK, AT_EACCESS) == 0;
    entries.push_back(std::move(e));
  }
  closedir(dir);
  return entries;
}

NameCompletion CompleteTypedName(const FileSystem& files, std::string_view typed, NameKind kind) {
  const std::size_t folder = FolderPartLength(typed);
  const std::vector<FolderEntry> listing = ListFolder(files, std::string(typed.substr(0, folder)));
  return CompleteName(typed.substr(folder), listing, kind);
}

}  // namespace kestryn
