// Inputs far deeper than any call stack: a long sum and deeply nested
// parentheses are parsed, dumped (-y) and built into nets on a thread with
// a small stack, which only works when none of these walks recurses once
// per operand.
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstdio>
#include <string>

#include "AbstractTree_ExtVar.h"
#include "BuildNet.h"
#include "FrontEndFixture.h"
#include "Net_ExtVar.h"
#include "Options.h"
#include "PrintDump.h"
#include "symbols.h"

namespace {

constexpr size_t kSmallStack = size_t(256) << 10;

struct Job {
  std::string text;
  bool checks = false;  // with the checks of -v (the sizes of expression lists)
  bool dump = false;    // and the graph dump of -t
  int errors = -1;
  bool built = false;
  int sums = 0;  // YSum operators of node main
};

void* RunJob(void* p) {
  Job* job = static_cast<Job*>(p);
  verif = job->checks ? 1 : 0;
  yaccnode* root = ParseText(job->text);
  job->errors = lexerrors;
  if (!root || lexerrors) return nullptr;
  FILE* null = std::fopen("/dev/null", "w");
  YPrintTo(null, root);
  std::fclose(null);
  BuildNet();
  Net* m = rootnet->GetNet(Symbol("main"), nullptr);
  job->built = m != nullptr;
  if (!m) return nullptr;
  if (job->dump) {
    FILE* saved = outfile;
    outfile = std::fopen("/dev/null", "w");
    NewMetaMark();
    FullDataPrintInit(m);
    std::fclose(outfile);
    outfile = saved;
  }
  // Counts the sum operators reachable from the output.
  Wire* x = static_cast<Var*>(m->GetItem(Symbol("x")))->generator;
  while (x) {
    Iter ir;
    Op* o = nullptr;
    x->SrcBegin(ir);
    if (!x->OpSrc(ir, o) || o->ytype != YSum) break;
    job->sums++;
    x = o->inputs[o->inputs[0]->srcs->Empty() ? 1 : 0];
  }
  return nullptr;
}

// "a + a + ... + a" with the given number of terms, sixteen to a line.
std::string SumOfA(int terms) {
  std::string text = "a";
  for (int i = 1; i < terms; i++) text += i % 16 ? " + a" : " + a\n";
  return text;
}

void RunOnSmallStack(Job& job) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, kSmallStack), 0);
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attr, RunJob, &job), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

TEST(DeepInput, LongSumOnASmallStack) {
  const int kTerms = 100000;
  Job job;
  job.text = "node main(a: int) returns (x: int);\nlet\n  x = " + SumOfA(kTerms) + ";\ntel\n";
  RunOnSmallStack(job);
  EXPECT_EQ(job.errors, 0);
  EXPECT_TRUE(job.built);
  EXPECT_EQ(job.sums, kTerms - 1);
}

TEST(DeepInput, NestedParenthesesOnASmallStack) {
  // a + (a + (a + ... )): each level nests the sum one deeper, to the
  // right, and keeps three entries on the parser's stack.
  const int kDepth = 10000;
  Job job;
  job.text = "node main(a: int) returns (x: int);\nlet\n  x = ";
  for (int i = 0; i < kDepth; i++) job.text += "a + (";
  job.text += "a";
  job.text += std::string(kDepth, ')');
  job.text += ";\ntel\n";
  RunOnSmallStack(job);
  EXPECT_EQ(job.errors, 0);
  EXPECT_TRUE(job.built);
  EXPECT_EQ(job.sums, kDepth);
}

TEST(DeepInput, ListSizesAndGraphDumpOnASmallStack) {
  // An expression list makes the sizes of lists checked (-v) along the
  // whole sum; the graph dump (-t) follows it too.
  const int kTerms = 100000;
  Job job;
  job.checks = true;
  job.dump = true;
  job.text = "node main(a: int) returns (x: int; y: int);\nlet\n  (x, y) = (" + SumOfA(kTerms) +
             ", a);\ntel\n";
  RunOnSmallStack(job);
  EXPECT_EQ(job.errors, 0);
  EXPECT_TRUE(job.built);
  EXPECT_EQ(job.sums, kTerms - 1);
}

}  // namespace
