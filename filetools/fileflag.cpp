#include "filetools/fileflag.h"

#include <string>

#include "banners/maker_banner.h"
#include "filetools/dos_files.h"
#include "platform/console_main.h"
#include "platform/program_exit.h"

namespace kestryn {
namespace {

constexpr std::size_t kNameLength = 25;

constexpr std::string_view kChoiceRows[] = {
    "  n - make file a normal file (undo read-only status)",
    "  r - make file a read-only file",
    "  d - del file date (set file date to 00-00-80)",
};

// Asks until a name opens; a failure asks again on a new line, silently.
CheckedFile AskExistingFile(InOut& io, std::string& name) {
  for (;;) {
    io.WriteLn();
    io.WriteString("Enter name of file ---> ");
    io.ReadWord(name, kNameLength);
    CheckedFile file = OpenExistingFile(io.files(), name);
    if (file.opened()) return file;
  }
}

void OnePass(InOut& io) {
  std::string name;
  CheckedFile file = AskExistingFile(io, name);
  io.WriteLn();
  for (std::string_view row : kChoiceRows) {
    io.WriteString(row);
    io.WriteLn();
  }
  io.WriteLn();
  io.WriteString("Enter your selection -->");
  int key = io.ReadKey();
  io.WriteChar(static_cast<unsigned char>(key));
  switch (key) {
    case 'n':
      SetAttributeWord(io.files(), name, attribute_word::kNormal);
      break;
    case 'r':
      SetAttributeWord(io.files(), name, attribute_word::kReadOnly);
      break;
    case 'd':
      ZeroFileDate(file);
      break;
    default:
      break;
  }
  CloseCheckedFile(file);
}

}  // namespace

int RunFileflag(InOut& io) {
  return CatchExit([&io] {
    ShowLongBanner(io);
    io.WriteString(kFileflagTitle);
    io.WriteLn();
    io.WriteString(kFileflagNotice);
    io.WriteLn();
    int again = 'y';
    while (again != 'n') {
      OnePass(io);
      io.WriteLn();
      io.WriteString("Is there another file ? ");
      again = io.ReadKey();
    }
    return kExitNormal;
  });
}

}  // namespace kestryn
