#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FrontEndFixture.h"

namespace {

// The tokens of text, written one per entry: the code, and for tokens
// with a value its text after a colon.
std::vector<std::string> Tokens(const std::string& text) {
  OpenText(text);
  std::vector<std::string> out;
  for (int i = 0; i < 100; i++) {
    lexvalue = "";
    int t = LexGet();
    std::string s = std::to_string(t);
    if (t == LEX_IDENT || t == LEX_INTEGER || t == LEX_REALNUM || t == LEX_PRAGMA ||
        t == LEX_TRUE || t == LEX_FALSE || t == LEX_INT || t == LEX_BOOL || t == LEX_REAL)
      s += std::string(":") + lexvalue;
    out.push_back(s);
    if (t == 0) break;
  }
  CloseText();
  return out;
}

using V = std::vector<std::string>;

TEST(Lex, TokensOperatorsAndComments) {
  struct Case {
    const char* text;
    V tokens;
  } cases[] = {
      {"A->B", {"273:A", "259", "273:B", "0"}},
      {"a--b", {"273:a", "0"}},
      {"Node node", {"273:Node", "283", "0"}},
      {"_x include_y", {"273:_x", "273:include_y", "0"}},
      {">= <= <> ** => .. .% = ( ;",
       {"271", "277", "281", "288", "304", "299", "307", "61", "40", "59", "0"}},
      {"true false int bool real",
       {"298:true", "270:false", "276:int", "263:bool", "292:real", "0"}},
      {"1..5", {"272:1", "299", "272:5", "0"}},
      {"3.14e-2 7.e 2e 1. 12", {"291:3.14e-2", "291:7.e", "291:2e", "291:1.", "272:12", "0"}},
      {"x.%2", {"273:x", "307", "272:2", "0"}},
      {"-3", {"45", "272:3", "0"}},
      {"a /* b */ c (* d *) e (**) f", {"273:a", "273:c", "273:e", "273:f", "0"}},
      {"a (*) b *) c", {"273:a", "273:c", "0"}},
      {"a --\nb", {"273:a", "273:b", "0"}},
      {"a -- korvak x\nb", {"273:a", "273:b", "0"}},
      // Pragmas: the last character of a line pragma is dropped; a block
      // pragma loses the one character after the keyword.
      {"-- KORVAL lisp\nx", {"289: lis", "273:x", "0"}},
      {"--korvalxyz\n", {"289:xy", "0"}},
      {"-- korval\n", {"289:", "0"}},
      {"(* korval ec:ExternNode *)", {"289:ec:ExternNode ", "0"}},
      {"(* Korval a*b *) x", {"289:a*b ", "273:x", "0"}},
      {"(* korval open", {"289:open", "0"}},
      // End of file inside a comment ends the input without an error.
      {"a /* open", {"273:a", "0"}},
      {"a (* open", {"273:a", "0"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Tokens(c.text), c.tokens) << c.text;
    EXPECT_EQ(lexerrors, 0) << c.text;
  }
}

TEST(Lex, HighBytesAreSingleCharacterTokens) {
  EXPECT_EQ(Tokens("a\xe9"
                   "b"),
            (V{"273:a", "233", "273:b", "0"}));
}

TEST(Lex, LongTextsAreCutSafely) {
  std::string word(2 << 20, 'w');
  V t = Tokens(word + " x");
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0], "273:" + std::string(kLexText - 1, 'w'));
  EXPECT_EQ(t[1], "273:x");

  std::string digits(5000, '7');
  t = Tokens(digits + ".5");
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].size(), 4u + kLexText - 1);

  std::string body(3 << 20, 'p');
  t = Tokens("(* korval " + body);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0], "289:" + std::string(kLexText - 1, 'p'));
}

// Error reports name the line of the token: the line just ended when the
// look-ahead is its newline, else the line being read.
TEST(Lex, ErrorLines) {
  OpenText("a\nb c\n");
  LexGet();  // a, look-ahead is the first newline
  testing::internal::CaptureStderr();
  LexKorvalError("syntax error");
  LexGet();  // b
  LexKorvalError("syntax error");
  std::string err = testing::internal::GetCapturedStderr();
  CloseText();
  EXPECT_EQ(err,
            " syntax error detected while reading `a` (token 10) line 1 in main file test.lus\n"
            " syntax error detected while reading `b` (token 32) line 2 in main file test.lus\n");
  EXPECT_EQ(lexerrors, 2);
}

TEST(Lex, IncludeNeedsAQuotedName) {
  testing::internal::CaptureStderr();
  V t = Tokens("include x");
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(t, (V{"273:x", "0"}));
  EXPECT_NE(err.find(" syntax error i detected"), std::string::npos) << err;
  EXPECT_EQ(lexerrors, 1);

  testing::internal::CaptureStderr();
  t = Tokens("include \"x.lus");
  err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(t, (V{"0"}));
  EXPECT_NE(err.find(" syntax error j detected"), std::string::npos) << err;
}

}  // namespace
