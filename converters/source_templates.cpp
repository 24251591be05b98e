/*
 * Supplies the fixed text of the generated program for each target language: the lines before and
 * after the statements, the text on either side of a printed line, and the forms for a line split
 * over several statements. The arrays hold groups of whole lines, the table's entries refer to
 * them through spans, and TemplateFor uses the language's enumerator as the index into the table.
 * A check at compile time ties the table's order to the enumeration, so the lookup needs no
 * search. Everything is constant and lives as long as the program, so no setup has to come first.
 */
#include "converters/source_templates.h"

#include <iterator>

namespace kestryn {
namespace {

// The size is part of the type: one row too many does not compile, but one too few leaves an empty
// view at the end. The rows also quote the first and last lines of the generated program, so they
// change together with kModula2Header and kModula2Trailer.
constexpr std::array<std::string_view, 11> kModula2Box{
    "******************SCRIVO-MODULA***********************", "* Edwin K. Vorley's text-to-Modula-2 source file     *",
    "* converter version 1.0                              *", "* Copyright (c) 1991 KESTRYN Computer Software       *",
    "* This program takes a text file & converts to a     *", "* Modula-2 source file ready to compile which will   *",
    "* print out the text file message.                   *", "* The first & last lines will be:                    *",
    "* MODULE Work;                                       *", "* END Work.                                          *",
    "******************************************************",
};
// Quotes the PROGRAM line of kPascalHeader and the END. of kPascalTrailer; a change to either
// belongs here too.
constexpr std::array<std::string_view, 11> kPascalBox{
    "******************SCRIVO-PASCAL***********************", "* Edwin K. Vorley's text-to-Pascal source file       *",
    "* converter version 1.0                              *", "* Copyright (c) 1991 KESTRYN Computer Software       *",
    "* This program takes a text file & converts to a     *", "* Pascal source file ready to compile which will     *",
    "* print out the text file message.                   *", "* The first & last lines will be:                    *",
    "* PROGRAM Work (INPUT,OUTPUT);                       *", "* END.                                               *",
    "******************************************************",
};
// Eight rows, as no first and last lines are quoted; SourceTemplate takes the box as a span, so
// both heights fit.
constexpr std::array<std::string_view, 8> kCBox{
    "******************************SCRIVO-C****************", "* Edwin K. Vorley's text - to - C source file        *",
    "* converter version 1.0                              *", "* Copyright (c) 1991 KESTRYN Computer Software       *",
    "* This program takes a text file & converts to a     *", "* C source file ready to compile which will print    *",
    "* out the text file message.                         *", "******************************************************",
};
// The blanks inside a row are padding that keeps it kBoxWidth (54) characters wide, so a change of
// wording has to be made up in blanks.
constexpr std::array<std::string_view, 8> kLispBox{
    "************************SCRIVO-LISP*******************", "* Edwin K. Vorley's text-to-LISP  source file        *",
    "* converter version 1.0                              *", "* Copyright (c) 1991 KESTRYN Computer Software       *",
    "* This program takes a text file & converts to a     *", "* LISP  source file ready to run     which will      *",
    "* print out the text file message.                   *", "******************************************************",
};
constexpr std::array<std::string_view, 8> kQuickBasicBox{
    "************************SCRIVO-BASIC******************", "* Edwin K. Vorley's text-to-BASIC source file        *",
    "* converter version 1.0                              *", "* Copyright (c) 1991 KESTRYN Computer Software       *",
    "* This program takes a text file & converts to a     *", "* BASIC source file ready to compile which will      *",
    "* print out the text file message.                   *", "******************************************************",
};
constexpr std::array<std::string_view, 8> kGwBasicBox{
    "************************SCRIVO-GWBASIC****************", "* Edwin K. Vorley's text-to-GWBASIC source file      *",
    "* converter version 1.0                              *", "* Copyright (c) 1991 KESTRYN Computer Software       *",
    "* This program takes a text file & converts to a     *", "* GWBASIC source file ready to run which will        *",
    "* print out the text file message.                   *", "******************************************************",
};
constexpr std::array<std::string_view, 8> kBatchBox{
    "***********************SCRIVO-BATCH*******************", "* Edwin K. Vorley's text - to - .bat file            *",
    "* converter version 1.0                              *", "* Copyright (c) 1991 KESTRYN Computer Software       *",
    "* This program takes a text file & converts to a     *", "* .bat file ready to run under dos which will print  *",
    "* out the text file message.                         *", "******************************************************",
};

// BEGIN has to stay last: ReadGeneratedProgram takes the lines before it as the header proper, and
// a long program has its procedures between the import and BEGIN. The import names just the two
// procedures the template itself uses.
constexpr std::array<std::string_view, 3> kModula2Header{"MODULE Work;", "FROM InOut IMPORT WriteString, WriteLn;",
                                                         "BEGIN"};
// WriteString leaves the printed line open, so this follows each finished line: It's becomes
// WriteString("It's"); and then WriteLn; on the next source line.
constexpr std::array<std::string_view, 1> kModula2Extra{"WriteLn;"};
// This WriteLn comes on top of the one after the last text line, so the program ends by printing
// an empty line.
constexpr std::array<std::string_view, 2> kModula2Trailer{"WriteLn;", "END Work."};
constexpr std::array<std::string_view, 2> kPascalHeader{"PROGRAM Work (INPUT,OUTPUT);", "BEGIN"};
// One empty string is not the same as no extra lines: it puts a blank source line after each
// WRITELN, where {} would put nothing.
constexpr std::array<std::string_view, 1> kPascalExtra{""};
constexpr std::array<std::string_view, 1> kPascalTrailer{"END."};
constexpr std::array<std::string_view, 3> kCHeader{"#include \"stdio.h\"", "int main()", "{"};
// main returns 0: falling off its end gives no status in C89.
constexpr std::array<std::string_view, 3> kCTrailer{"", "return 0;", "}"};
// Without this DOS would show each echo command before its output; the @ keeps this line itself
// from being shown.
constexpr std::array<std::string_view, 1> kBatchHeader{"@echo off"};

// A LISP line is one PRINT of one string of any length; a batch file's
// echo always ends its printed line.
constexpr SourceTemplate kTemplates[] = {
    {kModula2Box, "[MOD]->", "MOD", kModula2Header, "WriteString(\"", "\");", kModula2Extra, kModula2Trailer, false,
     TextSyntax::kModula2, "WriteString(\"", "\");", Language::kModula2},
    {kPascalBox, "[PAS]->", "PAS", kPascalHeader, "WRITELN('", "');", kPascalExtra, kPascalTrailer, false,
     TextSyntax::kPascal, "WRITE('", "');", Language::kPascal},
    {kCBox,
     "[C]->",
     "C",
     kCHeader,
     "printf(\"",
     "\\n\");",
     {},
     kCTrailer,
     false,
     TextSyntax::kC,
     "printf(\"",
     "\");",
     Language::kC},
    {kLispBox, "[LSP]->", "LSP", {}, "(PRINT \"", "\")", {}, {}, false, TextSyntax::kLisp, "", "", Language::kLisp},
    {kQuickBasicBox,
     "[BAS]->",
     "BAS",
     {},
     "PRINT\"",
     "\"",
     {},
     {},
     false,
     TextSyntax::kBasic,
     "PRINT\"",
     "\";",
     Language::kQuickBasic},
    {kGwBasicBox,
     "[BAS]->",
     "BAS",
     {},
     "PRINT\"",
     "\"",
     {},
     {},
     true,
     TextSyntax::kBasic,
     "PRINT\"",
     "\";",
     Language::kGwBasic},
    {kBatchBox,
     "[BAT]->",
     "BAT",
     kBatchHeader,
     "echo ",
     "",
     {},
     {},
     false,
     TextSyntax::kBatch,
     "echo ",
     "",
     Language::kBatch},
};

// The table is indexed by the language: each entry stands at its own.
constexpr bool EachTemplateInItsPlace() {
  // The loop below looks only at entries that exist, so a table missing its last entry would pass
  // without this test.
  if (std::size(kTemplates) != kLanguageCount) return false;
  // If the two BASIC entries changed places, i = 4 would find kGwBasic, whose value is 5, and
  // fail. They share prompt, extension and syntax, so such a swap would be easy to overlook.
  for (std::size_t i = 0; i < std::size(kTemplates); ++i)
    if (static_cast<std::size_t>(kTemplates[i].language) != i) return false;
  return true;
}
// A new language needs its enumerator, a higher kLanguageCount and a table entry at the same
// position.
static_assert(EachTemplateInItsPlace(), "one template for each language, in the order of the languages");

}  // namespace

// The language has to be one of the enumerators, as the index is used without a range check: kLisp
// is 3 and gives the fourth entry. The reference is to the table itself, so callers may keep it.
const SourceTemplate& TemplateFor(Language language) { return kTemplates[static_cast<int>(language)]; }

}  // namespace kestryn
