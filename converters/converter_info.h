/*
 * Gives three command-line converters the fixed text that describes them: a name, a version
 * string, the help text and a flag, in one ProgramInfo each. Two of the programs take a language
 * option, so their help passes through ConverterHelp, which joins a text before the option, the
 * option's lines and a text after it; the third has no such option and holds its help as one
 * literal. The objects are inline, so every source file that includes the header shares one copy
 * of each. The usage lines, keys and exit statuses are plain prose, so a change in a program's
 * behaviour has to be carried over here by hand.
 */
#pragma once

#include "platform/console/program_info.h"

namespace kestryn {

// What the converters say of themselves on their command lines.

// A converter's help: the text before the language option, the option's
// lines with the languages as the table lists them, then the rest. Kept for
// the program's life.
std::string_view ConverterHelp(std::string_view before, std::string_view after);

// The language option's lines, the same in both converters' help.
inline constexpr std::string_view kLanguageOptionHelp =
    "  -l, --language LANGUAGE  the same conversion without the dialogue; INPUT\n"
    "                           and OUTPUT missing or - are standard input and\n"
    "                           standard output\n";

// Const rather than constexpr, because ConverterHelp builds the text at run time: it is called
// during static initialisation, so whatever it reads has to be ready by then. The first argument
// ends in a newline so that the option's lines start on a line of their own, and the second opens
// with one to set the keys apart from the list. INPUT and OUTPUT are told apart by position, so
// reading standard input into a named file takes a dash, as in "scrivo2 -l LANGUAGE - OUTPUT".
inline const ProgramInfo kScrivo2Info{
    "scrivo2", "2.4",
    ConverterHelp("scrivo2 - turns a text file into the source of a program that prints it\n"
                  "\n"
                  "Usage: scrivo2\n"
                  "       scrivo2 -l LANGUAGE [INPUT [OUTPUT]]\n"
                  "       scrivo2 --help | --version\n"
                  "\n"
                  "Without arguments: a box of languages, one key for the language, then the\n"
                  "text file's name at \"in> \" and the source file's name at \"out> \".\n",
                  "\n"
                  "Keys: the language's letter; at a file prompt a name, Enter, Backspace,\n"
                  "Delete (the whole name), Esc (at \"in> \": the text is typed, Ctrl-D ends it\n"
                  "at a terminal, Ctrl-Z from a pipe; at \"out> \": the source is shown on the\n"
                  "screen); Ctrl-C ends the program, Ctrl-Z stops it at a terminal.\n"
                  "A name ending in a period takes the language's extension.\n"
                  "Terminal: any terminal, 80 columns, or standard input from a pipe.\n"
                  "\n"
                  "Exit status: 0 converted (or an invalid choice), 1 a file could not be read\n"
                  "or written, a line cannot be printed exactly in the language (said, and the\n"
                  "program written all the same), the GW-BASIC line numbers ran out or standard\n"
                  "output failed, 2 a wrong command line, 6 Ctrl-C or the end of the input.\n"),
    true};

// Split around the language option in the same way as kScrivo2Info, so wording about that option
// belongs in kLanguageOptionHelp, where one edit reaches both. The rest is written out separately
// because the dialogues differ: here a menu has to be drawn, which adds a minimum screen size and
// further causes of status 1, such as a terminal that cannot place the cursor. Text common to
// both, such as the file prompt keys, must be edited in each.
inline const ProgramInfo kScrivo3Info{
    "scrivo3", "3.1",
    ConverterHelp("scrivo3 - turns a text file into the source of a program that prints it\n"
                  "\n"
                  "Usage: scrivo3\n"
                  "       scrivo3 -l LANGUAGE [INPUT [OUTPUT]]\n"
                  "       scrivo3 --help | --version\n"
                  "\n"
                  "Without arguments: a pull-down menu of languages, then the text file's name\n"
                  "at \"in> \" and the source file's name at \"out> \".\n",
                  "\n"
                  "Keys in the menu: Up, Down, Home, End, Space (the next item), a letter (the\n"
                  "item it begins), Enter (the item shown), Esc (no language). At a file\n"
                  "prompt: a name, Enter, Backspace, Delete (the whole name), Esc (at \"in> \":\n"
                  "the text is typed, Ctrl-D ends it at a terminal, Ctrl-Z from a pipe; at\n"
                  "\"out> \": the source is shown). Ctrl-C ends the program, Ctrl-Z stops it.\n"
                  "Terminal: 80x24 at least.\n"
                  "\n"
                  "Exit status: 0 converted (or no language chosen), 1 a file could not be read\n"
                  "or written, a line cannot be printed exactly in the language, the GW-BASIC\n"
                  "line numbers ran out, the terminal is too small or cannot place the cursor,\n"
                  "keys come from the terminal but the output goes elsewhere, or standard\n"
                  "output failed, 2 a wrong command line, 6 Ctrl-C or the end of the input.\n"),
    true};

// A constant expression, since the help is a single literal and needs no call at start-up.
// Statuses 0, 1, 2 and 6 keep the broad meanings they have in the other two helps, except that
// Ctrl-C here is described as death by SIGINT instead of status 6, which a shell usually shows as
// 130 (128 + 2).
inline constexpr ProgramInfo kTobasicInfo{"tobasic", "",
                                          "tobasic - turns a text file into a BASIC program that prints it\n"
                                          "\n"
                                          "Usage: tobasic\n"
                                          "       tobasic FILE...\n"
                                          "       tobasic -\n"
                                          "       tobasic --help | --version\n"
                                          "\n"
                                          "Without arguments: the file's name is asked for (no prompt); the program\n"
                                          "goes beside the file, its own name's extension made BAS (LETTER.TXT\n"
                                          "gives LETTER.BAS, sub/LETTER gives sub/LETTER.BAS); each line is shown\n"
                                          "as it is written, and the last line says where the program went.\n"
                                          "  FILE...  each file converted to its BAS name beside it, silently\n"
                                          "  -        standard input converted to standard output\n"
                                          "\n"
                                          "Keys: the name, then Enter (or Ctrl-D); after an error report, any key.\n"
                                          "Terminal: any terminal, or standard input from a pipe.\n"
                                          "\n"
                                          "Exit status: 0 converted, 1 an error (reported with its BASIC error\n"
                                          "number) or standard output failed, 2 a wrong command line, 6 the end of\n"
                                          "the input before the name; Ctrl-C at a terminal ends it by SIGINT.\n",
                                          true};

}  // namespace kestryn
