#include "platform/posix/terminal.h"

#include <termios.h>

#include <gtest/gtest.h>

#include <string>

namespace kestryn {
namespace {

using Mode = TerminalControl::Mode;

// A user's terminal as a shell leaves it: canonical input with echo, the
// keyboard's signals, flow control, CR read as LF, LF written as CR LF.
termios UserMode() {
  termios t{};
  t.c_iflag = ICRNL | IXON | IXANY | IMAXBEL;
  t.c_oflag = OPOST | ONLCR;
  t.c_cflag = CS8 | CREAD;
  t.c_lflag = ICANON | ECHO | ECHOE | ECHOK | ISIG | IEXTEN;
  t.c_cc[VINTR] = 3;
  t.c_cc[VQUIT] = 28;
  t.c_cc[VSUSP] = 26;
  t.c_cc[VERASE] = 127;
  t.c_cc[VMIN] = 1;
  return t;
}

std::string ModeName(Mode m) {
  switch (m) {
    case Mode::kUser: return "kUser";
    case Mode::kRaw: return "kRaw";
    case Mode::kKeys: return "kKeys";
    case Mode::kKeysEcho: return "kKeysEcho";
  }
  return "?";
}

// Each mode's settings, made from the user's: a mode that left flow control
// on (Ctrl-S would freeze the screen), CR translation in raw mode (Enter
// would read as Ctrl-J), or the suspend key off anywhere shows here.
TEST(ModeFor, EachModeFromTheUsersSettings) {
  constexpr int kOff = _POSIX_VDISABLE;
  const struct {
    Mode mode;
    bool icanon, echo, isig, ixon, icrnl, opost;
    int vintr, vquit, vsusp;
  } cases[] = {
      {Mode::kUser, true, true, true, true, true, true, 3, 28, 26},
      {Mode::kRaw, false, false, true, false, false, false, kOff, kOff, 26},
      {Mode::kKeys, false, false, true, false, true, true, 3, 28, 26},
      {Mode::kKeysEcho, false, true, true, false, true, true, 3, 28, 26},
  };
  const termios user = UserMode();
  for (const auto& c : cases) {
    SCOPED_TRACE(ModeName(c.mode));
    const termios t = ModeFor(user, c.mode);
    EXPECT_EQ((t.c_lflag & ICANON) != 0, c.icanon) << "ICANON";
    EXPECT_EQ((t.c_lflag & ECHO) != 0, c.echo) << "ECHO";
    EXPECT_EQ((t.c_lflag & ISIG) != 0, c.isig) << "ISIG";
    EXPECT_EQ((t.c_iflag & IXON) != 0, c.ixon) << "IXON";
    EXPECT_EQ((t.c_iflag & ICRNL) != 0, c.icrnl) << "ICRNL";
    EXPECT_EQ((t.c_oflag & OPOST) != 0, c.opost) << "OPOST";
    EXPECT_EQ(t.c_cc[VINTR], c.vintr) << "VINTR";
    EXPECT_EQ(t.c_cc[VQUIT], c.vquit) << "VQUIT";
    EXPECT_EQ(t.c_cc[VSUSP], c.vsusp) << "VSUSP";
    if (c.mode != Mode::kUser) {
      EXPECT_EQ(t.c_cc[VMIN], 1) << "a read waits for one key";
      EXPECT_EQ(t.c_cc[VTIME], 0) << "with no timer";
    }
    EXPECT_EQ(t.c_cflag, user.c_cflag) << "the line's own settings are the user's";
    EXPECT_EQ(t.c_cc[VERASE], user.c_cc[VERASE]) << "the user's erase key is kept for the line input";
  }
}

// A user without an interrupt key, or who turned off the keyboard's
// signals, still gets the suspend key in the program's modes: Ctrl-Z
// stops every program at a terminal.
TEST(ModeFor, TheSuspendKeyWorksWhateverTheUserTurnedOff) {
  termios user = UserMode();
  user.c_lflag &= static_cast<tcflag_t>(~ISIG);
  for (Mode m : {Mode::kRaw, Mode::kKeys, Mode::kKeysEcho}) {
    SCOPED_TRACE(ModeName(m));
    const termios t = ModeFor(user, m);
    EXPECT_NE(t.c_lflag & ISIG, 0u);
    EXPECT_EQ(t.c_cc[VSUSP], 26);
  }
  EXPECT_EQ(ModeFor(user, Mode::kUser).c_lflag & ISIG, 0u) << "the user's own mode is left as it was";
}

}  // namespace
}  // namespace kestryn
