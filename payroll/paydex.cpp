/*
 * Shows the banner and notices once, then redraws a one-key menu until q, the one key that makes
 * Run return. The c key passes control to the wage calculation, d to a second menu that starts
 * another program through the runner. The figures and the last program name are kept in the Paydex
 * object, so both last from one choice to the next.
 */
#include "payroll/paydex.h"

#include <array>
#include <string>
#include <string_view>

#include "banners/maker_banner.h"
#include "payroll/paydex_info.h"
#include "payroll/wages.h"
#include "platform/console/in_out.h"
#include "platform/posix/file_system.h"
#include "platform/text/program_exit.h"

namespace kestryn {
namespace {

constexpr std::string_view kNotice = "(C) Copyright 1990 KESTRYN, R. Ostler";
constexpr std::string_view kTown = "     Ashby Mill, IN";

constexpr std::array<std::string_view, 7> kMenuBox = {
    "**************Enter your choice below*****************", "*                                                    *",
    "*  c - calculate losttime amounts                    *", "*  d - run another program                           *",
    "*  q - quit                                          *", "*                                                    *",
    "******************************************************",
};

constexpr std::array<std::string_view, 4> kRunMenu = {
    "Do you wish to run:",
    " d - DBASE.EXE (with PAYROLL being the payroll info file)",
    " f - another file",
    " s - shell out to DOS",
};

class Paydex {
 public:
  Paydex(InOut& io, ProcessRunner& runner) : io_(io), runner_(runner) {}

  int Run() {
    ShowShortBanner(io_);
    io_.WriteString(kNotice);
    io_.WriteLn();
    io_.WriteString(kTown);
    for (;;) {
      // On the first round this ends the town line, which was written without a line end; on later
      // rounds it leaves an empty line above the box.
      io_.WriteLn();
      for (std::string_view row : kMenuBox) {
        io_.WriteString(row);
        io_.WriteLn();
      }
      switch (io_.ReadKey()) {
        case 'c': CalculateLostTime(io_, figures_); break;
        case 'd': RunMenu(); break;
        case 'q': return kExitNormal;
        // Keys are matched in lower case, so C or Enter just redraws the box.
        default: break;
      }
    }
  }

 private:
  void RunMenu() {
    io_.WriteLn();
    for (std::string_view row : kRunMenu) {
      io_.WriteString(row);
      io_.WriteLn();
    }
    const auto key = static_cast<unsigned char>(io_.ReadKey());
    io_.WriteChar(key);
    io_.WriteLn();
    switch (key) {
      case 'd': program_name_ = "dbase.exe"; break;
      case 'f':
        io_.WriteString("Enter the name of the program -->");
        // Esc leaves the name empty, which also drops the earlier name: another key at the next
        // run menu then starts nothing.
        io_.ReadWord(program_name_, kLongestTypedName, NameEntry{NameKind::kPrograms, {}});
        io_.WriteLn();
        break;
      case 's': program_name_ = "c:command.com"; break;
      default: break;  // the last name again, if there is one
    }
    // A program that cannot be started is named with the reason; one that
    // ran is not looked at.
    const RunStatus status = RunProgram(runner_, program_name_, "");
    if (const std::string line = StartFailureLine(kPaydexInfo.name, status); !line.empty()) {
      io_.WriteString(line);
      io_.WriteLn();
    }
  }

  InOut& io_;
  ProcessRunner& runner_;
  PayrollFigures figures_;
  // Empty until d, f or s is chosen; each of them replaces it, and any other key reuses it.
  std::string program_name_;
};

}  // namespace

int RunPaydex(InOut& io, ProcessRunner& runner) { return Paydex(io, runner).Run(); }

}  // namespace kestryn
