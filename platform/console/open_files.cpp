/*
 * Holds one input and one output at a time: putting a new file in place closes the one before, and
 * an error found on closing is kept with the file's name for the caller to ask about. Characters
 * come through a DosTextReader laid over the input, so reading and skipping need an open input,
 * while peeking without one gives an empty view.
 */
#include "platform/console/open_files.h"

#include "platform/posix/dos_text.h"
#include "platform/posix/files.h"
#include "platform/text/marks.h"

namespace kestryn {

OpenFiles::OpenFiles() = default;

OpenFiles::~OpenFiles() {
  CloseInput();
  DiscardOutput();
}

void OpenFiles::UseInput(std::unique_ptr<InputFile> file, std::string name) {
  CloseInput();
  in_ = std::move(file);
  in_name_ = std::move(name);
  in_eof_ = false;
  if (in_) reader_ = std::make_unique<DosTextReader>(*in_);
}

void OpenFiles::UseOutput(std::unique_ptr<OutputFile> file) {
  CloseOutput();
  out_ = std::move(file);
}

int OpenFiles::ReadChar() {
  const int b = reader_->ReadChar();
  if (b >= 0) return b;
  in_eof_ = true;
  return kEndMark;
}

std::string_view OpenFiles::PeekInput() { return reader_ ? reader_->Peek() : std::string_view(); }

void OpenFiles::SkipInput(std::size_t n) { reader_->Skip(n); }

void OpenFiles::SkipInputLineEnd() { reader_->SkipLineEnd(); }

bool OpenFiles::output_failed() const { return out_ && out_->error() != 0; }

void OpenFiles::CloseInput() {
  if (!in_) return;
  // The error is asked for while the file still exists, and the reader, which was built on *in_,
  // goes before it.
  if (int err = in_->read_error()) in_failure_ = FileFailure{in_name_, err};
  reader_.reset();
  in_.reset();
}

void OpenFiles::CloseOutput() {
  if (!out_) return;
  if (int err = out_->Close()) out_failure_ = FileFailure{out_->name(), err};
  out_.reset();
}

void OpenFiles::DiscardOutput() {
  if (!out_) return;
  out_->Discard();
  out_.reset();
}

}  // namespace kestryn
