#include "payroll/wages.h"

#include <gtest/gtest.h>

#include "platform/testing/line_console.h"

namespace kestryn {
namespace {

// One calculation after another on the same figures, as in one run.
class LostTime : public ::testing::Test {
 protected:
  // Runs one calculation on the keys and gives everything it wrote.
  std::string Calculate(const std::string& keys) {
    testing::LineConsole console(keys);
    CalculateLostTime(console.io(), figures_);
    EXPECT_EQ(console.keys_consumed(), keys.size()) << "keys left over";
    return console.output();
  }
  // What follows the answers: the report (and the "gross=" text before it).
  std::string Report(const std::string& keys) {
    std::string all = Calculate(keys);
    std::size_t last_prompt = all.rfind("(y/n) -");
    std::size_t end = all.find("\r\n", last_prompt);
    std::string rest = all.substr(end + 2);
    return rest.starts_with("\r\n") ? rest.substr(2) : rest;
  }

  PayrollFigures figures_;
};

// The report's lines for amounts given as printed (without the field's blanks).
std::string Expected(std::vector<std::string> amounts, unsigned w, bool weekly) {
  const std::pair<const char*, unsigned> rows[] = {
      {"gross ------------------------->", w}, {"FEDERAL ---------------->", 10},
      {"Social Security (OASDI)->", 10},       {"Medicare (HI) ---------->", 10},
      {"STATE ------------------>", 10},       {"COUNTY ----------------->", 10},
      {"Total Deductions ----------->", w},    {"Payout ---------------------------->", w},
  };
  std::string out;
  for (std::size_t i = 0; i < 8; ++i) {
    std::string a = amounts[i];
    out += rows[i].first + std::string(rows[i].second - a.size(), ' ') + a + "\r\n";
  }
  return out + (weekly ? "Weekly Tax Table used\r\n" : "Daily Tax Table used\r\n");
}

TEST_F(LostTime, WholeDialogueAndReport) {
  EXPECT_EQ(Calculate("10\r40\rs1yy"),
            "\r\n"
            "Hourly wage ------------------------>10\r\n"
            "Number of hours -------------------->40\r\n"
            "Single or Married (s/m) ------------>s\r\n"
            "Number of witholding allowances  --->1\r\n"
            "Resident of Indiana (y/n) ---------->y\r\n"
            "Resident of Randolph County (y/n) -->y\r\n"
            "\r\n"
            "gross ------------------------->      400.00\r\n"
            "FEDERAL ---------------->     45.00\r\n"
            "Social Security (OASDI)->     24.80\r\n"
            "Medicare (HI) ---------->      5.80\r\n"
            "STATE ------------------>     12.94\r\n"
            "COUNTY ----------------->      4.75\r\n"
            "Total Deductions ----------->       93.29\r\n"
            "Payout ---------------------------->      306.71\r\n"
            "Weekly Tax Table used\r\n");
}

// At a UTF-8 terminal a character of several bytes answers one question
// only, and is echoed as typed; a character without a code page 437 code
// counts no allowances.
TEST_F(LostTime, AKeyOfSeveralBytesAnswersOneQuestionAtATerminal) {
  struct Case {
    std::string keys;
    std::string answers;  // the echo from the status question on
    std::uint8_t status;
    std::uint16_t allowances;
  };
  const Case cases[] = {
      {"\xc3\xa9"
       "2n",
       "\xc3\xa9\r\nNumber of witholding allowances  --->2\r\nResident of Indiana (y/n) ---------->n", 0x82, 2},
      {"s\xe2\x82\xacn",
       "s\r\nNumber of witholding allowances  --->\xe2\x82\xac\r\nResident of Indiana (y/n) ---------->n", 's', 0},
  };
  for (const Case& c : cases) {
    const std::string keys = "10\r40\r" + c.keys;
    testing::LineConsole console(keys, ".", /*terminal=*/true);
    CalculateLostTime(console.io(), figures_);
    EXPECT_EQ(console.keys_consumed(), keys.size()) << c.keys;
    const std::string& all = console.output();
    const std::string status = "Single or Married (s/m) ------------>";
    ASSERT_NE(all.find(status), std::string::npos);
    EXPECT_EQ(all.substr(all.find(status) + status.size(), c.answers.size()), c.answers) << c.keys;
    EXPECT_EQ(figures_.status_key, c.status) << c.keys;
    EXPECT_EQ(figures_.allowances, c.allowances) << c.keys;
  }
}

TEST_F(LostTime, WorkedExamples) {
  const struct {
    const char* name;
    std::string keys;
    std::vector<std::string> amounts;  // gross, federal, OASDI, HI, state, county, total, payout
    unsigned width;
    bool weekly;
  } cases[] = {
      {"married, daily, other county",
       "8\r8\rm0yn",
       {"64.00", "5.00", "3.96", ".92", "2.17", ".32", "12.37", "51.63"},
       11,
       false},
      {"14 hours, Randolph County",
       "12\r14\rs2yy",
       {"168.00", "3.00", "10.41", "2.43", "5.52", "2.03", "23.39", "144.61"},
       12,
       false},
      {"14 hours, other county",
       "12\r14\rs2yn",
       {"168.00", "3.00", "10.41", "2.43", "4.40", ".64", "20.88", "147.12"},
       12,
       false},
      // The total of 34.31 loses a cent when it is cut again.
      {"gross of exactly 161.00 takes width 11",
       "16.1\r10\rs0n",
       {"161.00", "22.00", "9.98", "2.33", ".00", ".00", "34.30", "126.70"},
       11,
       false},
      {"gross of 161.01 takes width 12",
       "16.101\r10\rs0n",
       {"161.01", "22.00", "9.98", "2.33", ".00", ".00", "34.30", "126.71"},
       12,
       false},
      // Taxable wage -4.74: federal -0.711, rounded down to -1.00, which
      // withholds nothing rather than adding 1.00 to the payout.
      {"negative federal amount",
       "3\r8\rs2n",
       {"24.00", ".00", "1.48", ".34", ".00", ".00", "1.82", "22.18"},
       11,
       false},
      // A weekly gross of 3000.00: the total passes 655.36 and is still right.
      {"gross of 3000.00",
       "75\r40\rs1yy",
       {"3000.00", "435.00", "186.00", "43.50", "101.34", "37.25", "803.09", "2196.91"},
       12,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    figures_ = PayrollFigures{};
    EXPECT_EQ(Report(c.keys), Expected(c.amounts, c.width, c.weekly));
  }
}

TEST_F(LostTime, GrossBelowTheSmallestTaxedGross) {
  const std::string gross_line = "gross=" + std::string(26, ' ');
  const std::vector<std::string> zero(6, ".00");
  auto amounts = [&](const std::string& g) {
    std::vector<std::string> a{g};
    a.insert(a.end(), zero.begin(), zero.end());
    a.push_back(g);
    return a;
  };
  EXPECT_EQ(Report("6.50\r3\rx0n"), gross_line + " 19.50" + Expected(amounts("19.50"), 11, false));
  // A wage below -50.00 counts as 0.00.
  figures_ = PayrollFigures{};
  EXPECT_EQ(Report("-60\r40\rs0n"), gross_line + "   .00" + Expected(amounts(".00"), 11, true));
  EXPECT_EQ(figures_.hourly_wage, 0.0f);
}

TEST_F(LostTime, CapitalLettersAndTheCountyKeyCarriedOver) {
  // At first the county key is NUL: a capital Y asks nothing, and the state
  // amount stays without exemptions; nothing is zeroed. S counts as married.
  std::string first = Calculate("10\r40\rS1Y");
  EXPECT_EQ(first.find("Randolph"), std::string::npos);
  EXPECT_EQ(first.substr(first.find("gross -")),
            Expected({"400.00", "34.00", "24.80", "5.80", "13.60", ".00", "78.19", "321.81"}, 12, true));

  // An answer of n to the county question is kept for the next calculation.
  Calculate("12\r14\rs2yn");
  EXPECT_EQ(figures_.county_key, 'n');
  std::string again = Calculate("10\r40\rS1Y");
  EXPECT_EQ(again.substr(again.find("gross -")),
            Expected({"400.00", "34.00", "24.80", "5.80", "12.94", "1.90", "79.44", "320.56"}, 12, true));
}

TEST_F(LostTime, AllowanceKeys) {
  const struct {
    char key;
    std::uint16_t allowances;
  } cases[] = {{'0', 0}, {'9', 9}, {':', 10}, {'\r', 0}, {' ', 0}, {'-', 0}, {'+', 0}};
  for (const auto& c : cases) {
    Calculate(std::string("10\r40\rs") + c.key + "n");
    EXPECT_EQ(figures_.allowances, c.allowances) << static_cast<int>(c.key);
  }
  // Enter as the key is echoed as a line end of its own.
  EXPECT_NE(Calculate("10\r40\rs\rn").find("--->\r\n\r\nResident of Indiana"), std::string::npos);
}

// A wage or hours typed as no number, or as one too large to hold, refuses
// the calculation once every question is answered: no report is made from
// the amount of the last calculation.
TEST_F(LostTime, AnAmountThatIsNoNumberRefusesTheCalculation) {
  const struct {
    const char* keys;
    const char* refusal;
  } cases[] = {
      {"abc\r40\rs1yy", "Hourly wage not a number: calculation refused"},
      {"\x1b"
       "40\rs1n",
       "Hourly wage not a number: calculation refused"},  // Esc gives the wage up
      {"1E39\r40\rs1n", "Hourly wage too large a number: calculation refused"},
      {"10\r.5\rs1n", "Number of hours not a number: calculation refused"},
      {"10\r-1E40\rm0yn", "Number of hours too large a number: calculation refused"},
      {"x\ry\rs1n", "Hourly wage not a number: calculation refused"},  // the wage is named first
      // Anything after the number is no amount: never 12.00 for a typed 12,50.
      {"12,50\r40\rs1n", "Hourly wage not a number: calculation refused"},
      {"1.5e2\r40\rs1n", "Hourly wage not a number: calculation refused"},
      {"12x\r40\rs1n", "Hourly wage not a number: calculation refused"},
      {"10\r40.5.\rs1n", "Number of hours not a number: calculation refused"},
      {"10\r8h\rs1n", "Number of hours not a number: calculation refused"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    Calculate("10\r40\rs1n");  // a calculation before, whose amounts stay
    EXPECT_EQ(Report(c.keys), std::string(c.refusal) + "\r\n");
    EXPECT_EQ(figures_.hourly_wage, 10.0f);
    EXPECT_LE(std::string_view(c.refusal).size(), 79u);
  }
  // The first calculation of a run too.
  figures_ = PayrollFigures{};
  EXPECT_EQ(Report("abc\r40\rs1n"), "Hourly wage not a number: calculation refused\r\n");
}

TEST_F(LostTime, FiguresTooLargeAreRefused) {
  const std::string refusal = "Pay or deductions of 16000.00 or more cannot be printed: calculation refused\r\n";
  for (const char* keys : {"1E38\r1E38\rs1yy", "1E20\r40\rs1n", "500\r40\rs0n", "10\r-2000\rs0n"}) {
    SCOPED_TRACE(keys);
    figures_ = PayrollFigures{};
    EXPECT_EQ(Report(keys), refusal);
  }
  // A huge wage for no time gives a gross of 0.00, which can be reported.
  figures_ = PayrollFigures{};
  EXPECT_TRUE(Report("1E38\r0\rs0n").starts_with("gross=")) << "not refused";
  // Just below the limit the report is written.
  EXPECT_EQ(Report("399.99\r40\rs0n").substr(0, 44), "gross ------------------------->    15999.60");
}

// Exemptions over the pay leave a state base below 0.00: no state or county
// tax, and the report is written.
TEST_F(LostTime, AStateBaseBelowZeroWithholdsNoStateOrCountyTax) {
  for (const char* keys : {"5.25\r3\rs9yy", "5.25\r3\rs9yn", "10\r2\rs9yy", "23\r1\rm9yn"}) {
    SCOPED_TRACE(keys);
    figures_ = PayrollFigures{};
    std::string report = Report(keys);
    EXPECT_TRUE(report.starts_with("gross=")) << report;
    EXPECT_NE(report.find("STATE ------------------>       .00\r\nCOUNTY ----------------->       .00\r\n"),
              std::string::npos)
        << report;
    EXPECT_EQ(figures_.state, 0.0f);
    EXPECT_EQ(figures_.county_tax, 0.0f);
  }
  // 5.25 an hour for 3 hours, single, 9 allowances: 15.75 gross, nothing withheld at all.
  figures_ = PayrollFigures{};
  EXPECT_EQ(Report("5.25\r3\rs9yy"),
            "gross=                           15.75" +
                Expected({"15.75", ".00", ".00", ".00", ".00", ".00", ".00", "15.75"}, 11, false));
}

// What has no sound figure is still refused, by a line that names the cause
// and fits in 79 columns.
TEST_F(LostTime, RefusalsNameTheirCauseWithin79Columns) {
  const struct {
    const char* keys;
    const char* refusal;
  } cases[] = {
      {"10\r-40\rs0yy", "Gross pay below 0.00 (a negative wage or hours): calculation refused"},
      {"-10\r4\rs0n", "Gross pay below 0.00 (a negative wage or hours): calculation refused"},
      {"500\r40\rs0n", "Pay or deductions of 16000.00 or more cannot be printed: calculation refused"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    figures_ = PayrollFigures{};
    EXPECT_EQ(Report(c.keys), std::string(c.refusal) + "\r\n");
    EXPECT_LE(std::string_view(c.refusal).size(), 79u);
  }
  // Outside Indiana the state and county amounts are zeroed: nothing negative.
  figures_ = PayrollFigures{};
  EXPECT_TRUE(Report("10\r2\rs9n").starts_with("gross=")) << "not refused";
}

// A base and allowances over the taxable pay leave a federal amount below
// 0.00: nothing is withheld, and the payout is not raised by it.
TEST_F(LostTime, AFederalWithholdingBelowZeroIsZero) {
  const struct {
    const char* keys;
    float gross, payout;
  } cases[] = {
      {"10\r3\rs9n", 30.0f, 27.71f},         // nine allowances on 30.00
      {"1.7\r14\rm0n", 1.7f * 14.0f, 0.0f},  // the weekly base alone over a gross of 23.80
      {"12\r20\rm9yy", 240.0f, 0.0f},        // weekly, married, nine allowances
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    figures_ = PayrollFigures{};
    const std::string report = Report(c.keys);
    EXPECT_NE(report.find("FEDERAL ---------------->       .00\r\n"), std::string::npos) << report;
    EXPECT_EQ(figures_.federal, 0.0f);
    EXPECT_EQ(figures_.gross, c.gross);
    EXPECT_EQ(figures_.payout, figures_.gross - figures_.total);
    EXPECT_LE(figures_.payout, figures_.gross);
    if (c.payout != 0.0f) {
      EXPECT_EQ(figures_.payout, c.payout) << report;
    }
  }
}

}  // namespace
}  // namespace kestryn
