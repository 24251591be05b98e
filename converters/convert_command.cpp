/*
 * Runs a converter from the command line, without its dialogue. The arguments are checked in full
 * before a file is opened, so a usage error leaves the files as they were. Then the input and the
 * output are opened, handed to a headless console and converted by ConvertOpenFiles, the same
 * routine the dialogue uses. Each failure becomes one message on standard error and an exit code.
 */
#include "converters/convert_command.h"

#include <array>
#include <cerrno>

#include "converters/convert_text.h"
#include "converters/languages.h"
#include "platform/console/headless_console.h"
#include "platform/console/in_out.h"
#include "platform/posix/files.h"
#include "platform/text/program_exit.h"

namespace kestryn {
namespace {

// The long name, the letter, and that a value must follow.
constexpr std::array<OptionDef, 1> kOptions{{{"language", 'l', true}}};

bool IsStandard(const std::string& name) { return name == "-"; }

}  // namespace

int RunConvertCommand(std::span<const std::string> args, const ProgramInfo& info, const FileSystem& files,
                      StandardStreams& streams) {
  // Not in the help: what the bash completion offers after -l.
  if (args.size() == 1 && args[0] == "--list-languages") return WriteListing(streams, info, LanguageListing());
  const ParsedArguments parsed = ParseArguments(args, kOptions);
  auto usage = [&](const std::string& text) {
    streams.Error(UsageError(info, text));
    return kExitUsage;
  };
  if (!parsed.error.empty()) return usage(parsed.error);
  // With one option defined, whatever was parsed is a language, so counting the options is enough.
  // Past these two checks front() is the only one.
  if (parsed.options.empty()) return usage("a language is needed (-l LANGUAGE)");
  if (parsed.options.size() > 1) return usage("one language only");
  const std::string& language_name = parsed.options.front().value;
  const std::optional<Language> language = LanguageNamed(language_name);
  if (!language) return usage("unknown language '" + language_name + "'");
  if (parsed.operands.size() > 2) return usage("unexpected argument '" + parsed.operands[2] + "'");

  const std::string in_name = parsed.operands.empty() ? "-" : parsed.operands[0];
  const std::string out_name = parsed.operands.size() < 2 ? "-" : parsed.operands[1];
  auto fail = [&](std::string_view name, std::string_view reason) {
    streams.Error(std::string(info.name) + ": " + std::string(name) + ": " + std::string(reason));
    return kExitFailure;
  };

  // Filled by the open calls below and read only when one of them gives no file.
  int err = 0;
  // The input is opened first because the output's opening is given it, to find out whether both
  // are the same file.
  std::unique_ptr<InputFile> in =
      IsStandard(in_name) ? streams.Input(&err) : files.OpenInput(in_name, &err, InputKinds::kAlsoStreams);
  const std::string in_shown = IsStandard(in_name) ? std::string(kStandardInputName) : in_name;
  if (!in) return fail(in_shown, ErrorText(err));
  std::unique_ptr<OutputFile> out =
      IsStandard(out_name) ? streams.Output(in.get(), &err) : files.CreateOutput(out_name, in.get(), &err);
  const std::string out_shown = IsStandard(out_name) ? std::string(kStandardOutputName) : out_name;
  // EBUSY is how the opening reports that the output is the input, also under another name; the
  // message then names both.
  if (!out) return fail(out_shown, err == EBUSY ? "is the input file " + in_shown : ErrorText(err));

  // The conversion reads only its input file and writes only its output.
  HeadlessConsole console(files);
  InOut& io = console.io();
  // The console owns the files from here, and in is null afterwards, so this has to follow the
  // opening of the output.
  io.UseInputFile(std::move(in), in_shown);
  io.UseOutputFile(std::move(out));
  const ConvertResult result = ConvertOpenFiles(io, TemplateFor(*language));
  if (result.outcome == ConvertOutcome::kDone) return kExitNormal;
  const ConvertFailure failure = DescribeFailure(io, result);
  // The output has been written here, but some characters were replaced. The reason already starts
  // with the input's name and line, so no file name goes before it.
  if (result.outcome == ConvertOutcome::kInexact) {
    streams.Error(std::string(info.name) + ": " + failure.reason);
    return kExitFailure;
  }
  // Running out of line numbers comes without a file name, and the output's is used.
  return fail(failure.name.empty() ? out_shown : failure.name, failure.reason);
}

}  // namespace kestryn
