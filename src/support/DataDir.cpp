/*
 * Picks the support directory from three candidates in turn, checking on disk only the one located
 * from the running executable.
 */
#include "DataDir.h"

#include <sys/stat.h>
#include <unistd.h>

#include "Options.h"

#ifndef KORVAL_SOURCE_DATADIR
#define KORVAL_SOURCE_DATADIR "data"
#endif

static bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// "data//" becomes "data", but a lone "/" stays, since stripping it would leave an empty path.
static std::string WithoutSlash(std::string d) {
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  return d;
}

std::string DataDir() {
  if (datadir[0]) return WithoutSlash(datadir);
  char exe[4096];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n > 0) {
    // readlink adds no terminating zero, so the length comes from n.
    std::string path(exe, static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    if (slash != std::string::npos) {
      // /opt/bin/korval gives /opt/bin/../share/korval, with the ".." left in the result.
      std::string installed = path.substr(0, slash) + "/../share/korval";
      if (IsDirectory(installed)) return installed;
    }
  }
  return KORVAL_SOURCE_DATADIR;
}
