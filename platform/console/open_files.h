#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kestryn {

class DosTextReader;
class InputFile;
class OutputFile;

// Why an output file could not be written in full, or an input file not
// read to its end.
struct FileFailure {
  std::string name;
  int error;
};

// InOut's open files: one input file, read as DOS text, and one output file.
class OpenFiles {
 public:
  OpenFiles();
  ~OpenFiles();  // the input closed, the output discarded
  OpenFiles(const OpenFiles&) = delete;
  OpenFiles& operator=(const OpenFiles&) = delete;

  // The file becomes the input (the one open before is closed).
  void UseInput(std::unique_ptr<InputFile> file, std::string name);
  // The file becomes the output (the one open before is closed).
  void UseOutput(std::unique_ptr<OutputFile> file);
  InputFile* input() { return in_.get(); }
  OutputFile* output() { return out_.get(); }

  // The next character of the input: a line end (CR LF, a lone CR or a
  // lone LF) is 30, the end gives 26 and sets end_of_input().
  int ReadChar();
  std::string_view PeekInput();
  void SkipInput(std::size_t n);
  void SkipInputLineEnd();
  bool end_of_input() const { return in_eof_; }
  bool input_open() const { return in_ != nullptr; }
  const std::string& input_name() const { return in_name_; }
  bool output_open() const { return out_ != nullptr; }
  bool output_failed() const;

  void CloseInput();
  void CloseOutput();
  void DiscardOutput();
  const std::optional<FileFailure>& output_failure() const { return out_failure_; }
  const std::optional<FileFailure>& input_failure() const { return in_failure_; }

 private:
  std::unique_ptr<InputFile> in_;
  std::unique_ptr<DosTextReader> reader_;  // over in_
  std::string in_name_;
  bool in_eof_ = false;
  std::optional<FileFailure> in_failure_;
  std::unique_ptr<OutputFile> out_;
  std::optional<FileFailure> out_failure_;
};

}  // namespace kestryn
