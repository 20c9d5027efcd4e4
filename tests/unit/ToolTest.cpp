/*
 * Checks the text writer with its line breaks and margins, the word splitter, the conversion of
 * floating values, the error exits and the path table. The writer keeps its width, column and
 * margins in global state, so the tests call InitAff before they write and read the result through
 * the capture, which starts empty again after each Text(). Calls that end the process run inside
 * EXPECT_EXIT, whose child process leaves the tables of the test run unchanged.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Options.h"
#include "OutputCapture.h"
#include "Tool_ExtVar.h"
#include "floating.h"
#include "symbols.h"

namespace {

// Captures what the writer sends to `outfile`.
class Writer : public ::testing::Test {
 protected:
  void SetUp() override {
    wrapline = 1;
    InitAff(80, "\n");
  }
  // Some tests clear the global wrapline; setting it back keeps them from changing the layout in
  // later tests.
  void TearDown() override { wrapline = 1; }
  // Everything written since the last call.
  std::string Text() { return capture_.Take(); }
  OutputCapture capture_;
};

TEST_F(Writer, BreaksOnlyInFrontOfWords) {
  struct Case {
    const char* what;
    int width;
    const char* lineend;
    std::vector<std::string> calls;
    std::string expected;
  };
  // With width 80, 3 + 77 = 80 columns break and 3 + 76 = 79 stay, so a word must end before the
  // last column.
  const std::string w77(77, 'w');
  const std::string w76(76, 'w');
  const std::string w100(100, 'x');
  const std::string w107(107, 'y');
  const Case cases[] = {
      {"a word that no longer fits moves to the next line", 80, "\n", {"a b", w77}, "a b\n" + w77},
      // The break test counts the space after the word, also at the end of a call.
      {"a word ending on the last column moves too", 80, "\n", {"a b ", w76}, "a b \n" + w76},
      {"a word that fits stays", 80, "\n", {"a b", std::string(76, 'w')}, "a b" + w76},
      {"a word longer than the line comes in pieces without a break",
       10,
       "\n",
       {"ab ", w100},
       "ab " + w100},
      // The last piece of such a word once ended the word's call with a
      // break test, which cut the word in two tokens.
      {"a word longer than the line is never cut; the next word moves",
       10,
       "\n",
       {"ab ", w107, " c"},
       "ab " + w107 + "\n c"},
      {"backslash line ends", 10, "\\\n", {"aaaa bbbb cccc"}, "aaaa bbbb \\\ncccc"},
      {"explicit newlines reset the column",
       10,
       "\n",
       {"aaaa bbbb\n", "cccc dddd"},
       "aaaa bbbb\ncccc dddd"},
  };
  for (const Case& c : cases) {
    // Back to column 0: the column left by the previous case would shift the breaks of this one.
    InitAff(c.width, c.lineend);
    for (const std::string& s : c.calls) Aff(s.c_str());
    EXPECT_EQ(Text(), c.expected) << c.what;
  }
}

TEST_F(Writer, MarginsAlignContinuationLines) {
  InitAff(20, "\n");
  Aff("call(");
  // The margin is the current column, 5 after "call(". The first line holds 18 characters up to
  // "beta, " and "gamma," would pass 20, so it moves down behind five blanks. Once the margin is
  // erased, "end" starts at column 0.
  SetTab();
  Aff("alpha, beta, gamma, delta");
  EraseTab();
  Aff(")\nend");
  EXPECT_EQ(Text(), "call(alpha, beta, \n     gamma, delta)\nend");
}

TEST_F(Writer, EraseTabWithoutPushKeepsMarginZero) {
  InitAff(10, "\n");
  EraseTab();
  EraseTab();
  Aff("aaaa bbbb cccc x");
  EXPECT_EQ(Text(), "aaaa bbbb \ncccc x");
}

TEST_F(Writer, DeepMarginsStayPaired) {
  InitAff(80, "\n");
  for (int i = 0; i < 2000; i++) SetTab();
  for (int i = 0; i < 2000; i++) EraseTab();
  EXPECT_EQ(indent, 0);
}

TEST_F(Writer, NoWrapKeepsOneLine) {
  InitAff(10, "\n");
  wrapline = 0;
  Aff("aaaa bbbb cccc dddd\n");
  Aff("e");
  EXPECT_EQ(Text(), "aaaa bbbb cccc dddd\ne");
}

TEST_F(Writer, StringAffAppendsAndAlwaysBreaks) {
  InitAff(10, "\n");
  wrapline = 0;
  std::string t = "<";
  StringAff(t, "aaaa bbbb cccc");
  // The "<" already in t does not count: with it, bbbb would end on column 10 and move down.
  // Without it, bbbb ends on 9 and cccc is the first word to break.
  EXPECT_EQ(t, "<aaaa bbbb \ncccc");
  EXPECT_EQ(Text(), "");  // margin 0: nothing went to the output
}

TEST(Strgetw, SplitsWordsAndPunctuation) {
  const char* s = "  (*x_1 y";
  int pos = 0;
  char word[64];
  std::vector<std::string> words;
  while (strgetw(pos, s, word, sizeof word)) words.push_back(word);
  EXPECT_EQ(words, (std::vector<std::string>{"(", "*", "x_1", "y"}));
  // The call that finds no more words returns 0 and leaves the buffer empty.
  EXPECT_STREQ(word, "");
  // A word longer than the buffer is cut, and the position still moves past it.
  pos = 0;
  char small[4];
  EXPECT_EQ(strgetw(pos, "abcdefgh z", small, sizeof small), 1);
  // Four bytes hold three letters and the closing zero; "defgh" is dropped, not returned as the
  // next word.
  EXPECT_STREQ(small, "abc");
  EXPECT_EQ(strgetw(pos, "abcdefgh z", small, sizeof small), 1);
  EXPECT_STREQ(small, "z");
}

TEST(Floating, FormatsAndWarnsWhenTheTextLoses) {
  testing::internal::CaptureStderr();
  EXPECT_STREQ(floating2ascii(0.1), "1.000000E-01");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  testing::internal::CaptureStderr();
  // Six decimals round 1.23456789 to 1.234568, so the text loses digits and a warning goes to
  // stderr; 0.1 stays quiet.
  EXPECT_STREQ(floating2ascii(1.23456789), "1.234568E+00");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Warning from todouble(Floating):\n(arithmetic overflow ?)\n");
  EXPECT_DOUBLE_EQ(ascii2floating("2.5e3"), 2500.0);
}

TEST(Errors, Formats) {
  int x = Symbol("x_err");
  EXPECT_EXIT(KorvalError(12, "BuildExp", "msg"), ::testing::ExitedWithCode(1),
              "^\nKorvalError 12 in BuildExp:\n msg \n$");
  // Symbol 0 has an empty text, so nothing follows "in node".
  EXPECT_EXIT(KorvalErrorS(15, "Decl", "twice", x, 0), ::testing::ExitedWithCode(1),
              "^\nKorvalError 15 in Decl:\n twice x_err in node \n$");
  testing::internal::CaptureStderr();
  KorvalWarning(7, "W", "careful");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "\nWarning 7 in W : careful \n");
}

TEST(Path, PrefixesAreSharedAndLimited) {
  int a = PathName("/tmp/korval_a/");
  EXPECT_EQ(PathName("/tmp/korval_a/"), a);
  EXPECT_EQ(PathName("/tmp/korval_b/"), a + 1);
  // The table is filled in the child process only, so the parent keeps its free entries.
  EXPECT_EXIT(
      {
        for (int i = 0; i < 200; i++) PathName(("/p" + std::to_string(i) + "/").c_str());
      },
      ::testing::ExitedWithCode(1), "KorvalError 2 in Path:\n Path table full");
}

}  // namespace
