#pragma once

// For tests and fuzz targets: a small terminal that understands what the screen renderer sends (cursor
// positioning, SGR, clear, cursor visibility, bell, CR and LF (scrolling at
// the last row), UTF-8 text) and refuses anything else, so that what it
// shows can be compared with the screen model. 80 columns; 25 rows, or as
// many as it is given.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/screen/screen_model.h"
#include "platform/screen/screen_renderer.h"
#include "platform/text/cp437.h"
#include "platform/text/utf8.h"

namespace kestryn::testing {

class TerminalEmulator {
 public:
  struct Glyph {
    char32_t u = U' ';
    std::string sgr;  // the SGR parameters in force when it was written
    bool operator==(const Glyph&) const = default;
  };

  explicit TerminalEmulator(int rows = ScreenModel::kRows)
      : rows_(rows), grid_(static_cast<std::size_t>(rows * ScreenModel::kCols)) {}

  // Takes the bytes; an empty text, or what it could not understand.
  std::string Feed(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size()) {
      const auto b = static_cast<unsigned char>(s[i]);
      if (b == 0x1b) {
        if (i + 1 >= s.size() || s[i + 1] != '[') return "Esc without [ at " + std::to_string(i);
        std::size_t j = i + 2;
        std::string params;
        while (j < s.size() && ((s[j] >= '0' && s[j] <= '9') || s[j] == ';' || s[j] == '?')) params += s[j++];
        if (j >= s.size()) return "unfinished CSI";
        if (std::string e = Csi(params, s[j]); !e.empty()) return e;
        i = j + 1;
      } else if (b == 7) {
        ++bells_;
        ++i;
      } else if (b == '\r') {
        col_ = 0;
        ++i;
      } else if (b == '\n') {
        if (++row_ == rows_) ScrollUp();
        ++i;
      } else if (b < 32 || b == 127) {
        return "control byte " + std::to_string(b);
      } else {
        char32_t u;
        std::size_t n;
        if (b < 0x80)
          u = b, n = 1;
        else if (b >= 0xC2 && b < 0xE0)
          u = b & 0x1F, n = 2;
        else if (b >= 0xE0 && b < 0xF0)
          u = b & 0x0F, n = 3;
        else
          return "not UTF-8";
        if (i + n > s.size()) return "cut UTF-8 character";
        for (std::size_t k = 1; k < n; ++k) {
          const auto c = static_cast<unsigned char>(s[i + k]);
          if ((c & 0xC0) != 0x80) return "not UTF-8";
          u = (u << 6) | (c & 0x3F);
        }
        i += n;
        if (!OnScreen(row_, col_)) {
          return "text written off the screen at " + std::to_string(row_) + "," + std::to_string(col_);
        }
        grid_[Index(row_, col_)] = Glyph{u, sgr_};
        ++col_;  // no wrap: the renderer never writes on from the last column
      }
    }
    return {};
  }

  // Empty when the terminal shows the model, else where it does not: the
  // terminal's rows show the model's from first_row on, and the cursor is
  // shown where the model has it when that row is on the terminal.
  std::string Differences(const ScreenModel& m, int first_row = 0) const {
    // The SGR parameters each attribute leaves in force, after a reset.
    static const std::vector<std::string> kParams = [] {
      std::vector<std::string> v;
      for (int a = 0; a < 256; ++a) {
        const std::string p = AttrSgr(static_cast<std::uint8_t>(a));
        v.push_back(p == "\x1b[m" ? "" : p.substr(4, p.size() - 5));
      }
      return v;
    }();
    const int last_row = std::min(ScreenModel::kRows, first_row + rows_);
    for (int r = first_row; r < last_row; ++r)
      for (int c = 0; c < ScreenModel::kCols; ++c) {
        const Cell cell = m.at(r, c);
        const Glyph& g = grid_[Index(r - first_row, c)];
        if (g.u != Cp437ToUnicode(cell.ch) || g.sgr != kParams[cell.attr]) {
          return "cell " + std::to_string(r) + "," + std::to_string(c) + " shows U+" + std::to_string(g.u) + " [" +
                 g.sgr + "], the model has " + std::to_string(cell.ch) + " attr " + std::to_string(cell.attr);
        }
      }
    const bool cursor_on_terminal = m.cursor_visible() && m.cursor_row() >= first_row && m.cursor_row() < last_row;
    if (cursor_visible_ != cursor_on_terminal) return "cursor visibility differs";
    if (cursor_on_terminal && (row_ != m.cursor_row() - first_row || col_ != m.cursor_col())) {
      return "cursor at " + std::to_string(row_) + "," + std::to_string(col_) + ", the model's at " +
             std::to_string(m.cursor_row()) + "," + std::to_string(m.cursor_col()) + " (terminal row " +
             std::to_string(m.cursor_row() - first_row) + ")";
    }
    return {};
  }

  const Glyph& glyph(int row, int col) const { return grid_[Index(row, col)]; }
  // A terminal row as text, trailing blanks dropped.
  std::string RowText(int row) const {
    std::string s;
    for (int c = 0; c < ScreenModel::kCols; ++c) utf8::Append(glyph(row, c).u, s);
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
  int rows() const { return rows_; }
  bool cursor_visible() const { return cursor_visible_; }
  int row() const { return row_; }
  int col() const { return col_; }
  const std::string& sgr() const { return sgr_; }
  int bells() const { return bells_; }

 private:
  bool OnScreen(int row, int col) const { return row >= 0 && row < rows_ && col >= 0 && col < ScreenModel::kCols; }
  std::size_t Index(int row, int col) const { return static_cast<std::size_t>(row * ScreenModel::kCols + col); }
  // A line feed on the last row: every row up one, a blank row at the bottom
  // in the colours in force.
  void ScrollUp() {
    grid_.erase(grid_.begin(), grid_.begin() + ScreenModel::kCols);
    grid_.resize(grid_.size() + ScreenModel::kCols, Glyph{U' ', sgr_});
    row_ = rows_ - 1;
  }
  static std::vector<int> Numbers(const std::string& p) {
    std::vector<int> v;
    std::size_t k = 0;
    while (k <= p.size()) {
      std::size_t e = p.find(';', k);
      if (e == std::string::npos) e = p.size();
      v.push_back(e > k ? std::stoi(p.substr(k, e - k)) : 0);
      k = e + 1;
    }
    return v;
  }

  std::string Csi(const std::string& p, char f) {
    if (p.find('?') != std::string::npos && p != "?25") return "unknown private mode " + p;
    if (p.size() > 12) return "overlong parameters " + p;
    switch (f) {
      case 'H': {
        const std::vector<int> v = Numbers(p);
        row_ = (v.size() > 0 && v[0] ? v[0] : 1) - 1;
        col_ = (v.size() > 1 && v[1] ? v[1] : 1) - 1;
        return {};
      }
      case 'G': col_ = (p.empty() ? 1 : std::stoi(p)) - 1; return {};
      case 'C': col_ += p.empty() ? 1 : std::stoi(p); return {};
      case 'D': col_ -= p.empty() ? 1 : std::stoi(p); return {};
      case 'A': row_ -= p.empty() ? 1 : std::stoi(p); return {};
      case 'B': row_ += p.empty() ? 1 : std::stoi(p); return {};
      case 'X': {
        if (!sgr_.empty()) return "blanks erased in colours other than the terminal's own";
        const int n = p.empty() ? 1 : std::stoi(p);
        if (row_ < 0 || row_ >= rows_) return "erase off the screen";
        for (int k = 0; k < n && col_ + k < ScreenModel::kCols; ++k) grid_[Index(row_, col_ + k)] = Glyph{U' ', sgr_};
        return {};
      }
      case 'J':
        if (p != "2") return "clear other than 2J";
        for (Glyph& g : grid_) g = Glyph{U' ', sgr_};
        return {};
      case 'm':
        if (p.empty() || p == "0")
          sgr_.clear();
        else if (p.rfind("0;", 0) == 0)
          sgr_ = p.substr(2);
        else
          sgr_ = sgr_.empty() ? p : sgr_ + ";" + p;
        return {};
      case 'h':
      case 'l':
        if (p != "?25") return "unknown mode " + p;
        cursor_visible_ = f == 'h';
        return {};
      default: return std::string("unexpected CSI ") + p + f;
    }
  }

  int rows_;
  std::vector<Glyph> grid_;
  int row_ = 0;
  int col_ = 0;
  std::string sgr_;
  bool cursor_visible_ = true;
  int bells_ = 0;
};

}  // namespace kestryn::testing
