// Sends what the writers print to `outfile` into a scratch file while it
// lives, so that tests can read it back.
#ifndef KORVAL_TESTS_OUTPUTCAPTURE_H
#define KORVAL_TESTS_OUTPUTCAPTURE_H

#include <cstdio>
#include <string>

#include "Options.h"

class OutputCapture {
 public:
  OutputCapture() : saved_(outfile) { Open(); }
  ~OutputCapture() {
    outfile = saved_;
    std::fclose(file_);
  }
  OutputCapture(const OutputCapture&) = delete;
  OutputCapture& operator=(const OutputCapture&) = delete;

  // Everything written since the last call; the capture then starts afresh.
  std::string Take() {
    std::fflush(file_);
    std::rewind(file_);
    std::string s;
    int c;
    while ((c = std::fgetc(file_)) != EOF) s += static_cast<char>(c);
    std::fclose(file_);
    Open();
    return s;
  }

 private:
  void Open() {
    file_ = std::tmpfile();
    outfile = file_;
  }
  FILE* file_ = nullptr;
  FILE* saved_;
};

#endif
