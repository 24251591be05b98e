#pragma once

#include "platform/console/program_info.h"

namespace kestryn {

inline constexpr ProgramInfo kFilewrightInfo{
    "filewright", "5.3",
    "filewright - sets the DOS attributes and date of files, and reports them\n"
    "\n"
    "Usage: filewright\n"
    "       filewright --help | --version\n"
    "\n"
    "For one file after another: its name, then an action from a pull-down menu:\n"
    "Archive, Normal, Read-only, Hidden, System, Info (year, size, attributes),\n"
    "Shell, Delete file date (the date becomes 00-00-80). The attributes go where\n"
    "the file system keeps them: the FAT byte, NTFS's word, a CIFS server's word,\n"
    "elsewhere user.DOSATTRIB and the write permission. Regular files only.\n"
    "\n"
    "Keys in the menu: Up, Down, Home, End, Space (the next item), a letter (the\n"
    "item it begins), Enter (the item shown), Esc (no action). The name: typed,\n"
    "then Enter or Space. \"Is there another file ?\": n ends, any other key goes\n"
    "on. Ctrl-C ends the program.\n"
    "Terminal: 80x24 at least.\n"
    "\n"
    "Exit status: 0 after n, 1 the terminal is too small or cannot place the\n"
    "cursor, keys come from the terminal but the output goes elsewhere, or\n"
    "standard output failed, 2 an argument it does not take, 6 Ctrl-C or the end\n"
    "of the input.\n",
    false};

inline constexpr ProgramInfo kFileflagInfo{
    "fileflag", "",
    "fileflag - sets the DOS attributes and date of files\n"
    "\n"
    "Usage: fileflag\n"
    "       fileflag ACTION FILE...\n"
    "       fileflag --help | --version\n"
    "\n"
    "Without arguments: for one file after another, its name, then n (a normal\n"
    "file), r (a read-only file) or d (the date becomes 00-00-80).\n"
    "ACTION, done to each FILE:\n"
    "  --normal      no attributes\n"
    "  --read-only   read-only\n"
    "  --archive     archive\n"
    "  --hidden      hidden\n"
    "  --system      read-only, hidden and system\n"
    "  --zero-date   the date becomes 00-00-80 (1980-01-01 00:00)\n"
    "  --info        the year, size and attributes, as filewright's Info\n"
    "                (each after a line \"FILE:\" when more than one is given)\n"
    "The attributes go where the file system keeps them: the FAT byte, NTFS's\n"
    "word, a CIFS server's word, elsewhere user.DOSATTRIB and the write\n"
    "permission; every change is read back. Regular files only.\n"
    "\n"
    "Keys: the name, then Enter or Space; the letter of the action;\n"
    "\"Is there another file ?\": n ends, any other key goes on. Ctrl-C ends the\n"
    "program.\n"
    "Terminal: any terminal, 80 columns, or standard input from a pipe.\n"
    "\n"
    "Exit status: 0 done, 1 a FILE could not be opened, changed or read (a bit\n"
    "its file system cannot keep, a change that did not take effect) or standard\n"
    "output failed, 2 a wrong command line, 6 Ctrl-C or the end of the input.\n",
    true};

}  // namespace kestryn
