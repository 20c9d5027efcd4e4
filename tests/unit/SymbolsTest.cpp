#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "symbols.h"

namespace {

TEST(Symbols, InterningIsStableAndCaseSensitive) {
  InitSymbols();
  int before = symboltable->card();
  int ab = Symbol("sym_ab");
  EXPECT_EQ(ab, before + 1);
  EXPECT_EQ(Symbol("sym_ab"), ab);
  EXPECT_EQ(symboltable->card(), before + 1);
  int AB = Symbol("sym_AB");
  EXPECT_NE(AB, ab);
  EXPECT_STREQ(GetString(ab), "sym_ab");
  EXPECT_STREQ(GetString(AB), "sym_AB");
  EXPECT_EQ(GetSymbol("sym_AB"), AB);
  EXPECT_EQ(FindSymbol("sym_never_added"), 0);
}

TEST(Symbols, SameChainTextsAreToldApart) {
  // Enough texts for chains of several items before each growth.
  std::vector<int> syms;
  for (int i = 0; i < 5000; i++) syms.push_back(Symbol(("chain_" + std::to_string(i)).c_str()));
  for (int i = 0; i < 5000; i++) {
    ASSERT_EQ(Symbol(("chain_" + std::to_string(i)).c_str()), syms[i]);
    ASSERT_EQ("chain_" + std::to_string(i), GetString(syms[i]));
  }
}

TEST(Symbols, NamesThatDifferInFewBitsSpreadOverTheChains) {
  // Generated names such as Var_100000 .. Var_329999 differ in a few low
  // bits of a few characters: their hash codes must still be distinct
  // almost everywhere, else interning becomes quadratic.
  std::unordered_set<unsigned> codes;
  size_t n;
  const int kNames = 230000;
  for (int i = 0; i < kNames; i++)
    codes.insert(StringTape::HashCode(("Var_" + std::to_string(100000 + i)).c_str(), &n));
  EXPECT_GT(codes.size(), size_t(kNames) * 99 / 100);
  EXPECT_NE(StringTape::HashCode("a", &n), StringTape::HashCode("q", &n));
}

TEST(Symbols, OutOfRangeGivesEmptyText) {
  InitSymbols();
  EXPECT_STREQ(GetString(0), "");
  EXPECT_STREQ(GetString(-4), "");
  EXPECT_STREQ(GetString(symboltable->card() + 1), "");
}

TEST(Symbols, TextsKeepTheirAddressesAcrossPagesAndGrowth) {
  // Enough texts to fill several tape pages, several symbol pages (1000
  // entries each) and to make the chain array grow.
  std::vector<const char*> texts;
  std::vector<int> syms;
  for (int i = 0; i < 30000; i++) {
    std::string t = "page_filler_" + std::to_string(i);
    syms.push_back(Symbol(t.c_str()));
    texts.push_back(GetString(syms.back()));
  }
  for (int i = 0; i < 30000; i++) {
    std::string t = "page_filler_" + std::to_string(i);
    EXPECT_EQ(GetString(syms[i]), texts[i]);
    ASSERT_EQ(Symbol(t.c_str()), syms[i]);
    ASSERT_EQ(t, GetString(syms[i]));
  }
  ASSERT_GT(symboltable->card(), 1001);
  EXPECT_NE(GetString(1001)[0], 0);
}

TEST(Symbols, StringArrayPagesAreChainedAndReachedDirectly) {
  // Never freed, like the symbol table's own array (kept reachable).
  static StringArray* held = new StringArray(10);
  StringArray& a = *held;
  a[35] = "far";
  a[3] = "near";
  StringArray* p = &a;
  for (int k = 0; k < 3; k++) {
    ASSERT_NE(p->next_part, nullptr);
    p = p->next_part;
  }
  EXPECT_EQ(p->first_index, 30);
  EXPECT_EQ(p->bound, 5);
  EXPECT_EQ(p->next_part, nullptr);
  EXPECT_STREQ(p->page[5], "far");
  EXPECT_STREQ(a[35], "far");
  EXPECT_STREQ(a[3], "near");
  EXPECT_EQ(a.bound, 3);
  EXPECT_EQ(a[12], nullptr);  // a page made on the way is empty
}

TEST(Symbols, LongTextsAndPrefixesAreKeptWhole) {
  // Texts longer than a commit step of the tape, texts that begin another
  // one, and a text found again only when it is the same to the last byte.
  std::string huge(5 << 20, 'x');
  huge.back() = 'y';
  int h = Symbol(huge.c_str());
  int p = Symbol("prefix_ab");
  int q = Symbol("prefix_abc");
  int e = Symbol("");
  EXPECT_NE(p, q);
  EXPECT_EQ(Symbol(huge.c_str()), h);
  EXPECT_EQ(std::string(GetString(h)), huge);
  huge.back() = 'z';
  EXPECT_EQ(FindSymbol(huge.c_str()), 0);
  EXPECT_EQ(Symbol("prefix_ab"), p);
  EXPECT_STREQ(GetString(q), "prefix_abc");
  EXPECT_EQ(Symbol(""), e);
  EXPECT_STREQ(GetString(e), "");
}

TEST(Symbols, UnknownTextIsErrorThree) {
  EXPECT_EXIT(GetSymbol("no_such_symbol_here"), ::testing::ExitedWithCode(1),
              "KorvalError 3 in GetSymbol:\n String not in symbol table no_such_symbol_here \n");
}

}  // namespace
