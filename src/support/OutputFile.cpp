#include "OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Tool_ExtVar.h"

namespace {
struct FileId {
  dev_t dev;
  ino_t ino;
};
std::vector<FileId> inputs;

struct Output {
  FILE* f;
  std::string temp;   // "" when written in place
  std::string final;  // the name given
  std::string key;    // the file it designates, for an output named twice
};
std::vector<Output> outputs;

// The temporary files written so far, for a signal that ends the run: the
// handler may only unlink fixed buffers, then ends the run by the signal
// again. A slot is filled before the count that publishes it grows.
constexpr int kTempSlots = 8;
char temppaths[kTempSlots][PATH_MAX];
volatile std::sig_atomic_t temps = 0;
const int kCaught[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

extern "C" void RemoveTempsAndDie(int sig) {
  for (int i = 0; i < temps; i++) unlink(temppaths[i]);
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

void NoteTemp(const char* path) {
  if (temps >= kTempSlots || std::strlen(path) >= PATH_MAX) return;
  if (temps == 0)
    for (int sig : kCaught) {
      // A signal the caller ignores (nohup) stays ignored.
      void (*old)(int) = std::signal(sig, RemoveTempsAndDie);
      if (old == SIG_IGN) std::signal(sig, SIG_IGN);
    }
  std::memcpy(temppaths[temps], path, std::strlen(path) + 1);
  temps = temps + 1;
}

// The file a path designates: its real path when it exists, else the real
// path of its folder followed by its last component.
std::string Designated(const std::string& path, bool exists) {
  char resolved[PATH_MAX];
  if (exists) return realpath(path.c_str(), resolved) ? std::string(resolved) : path;
  size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (!realpath(dir.c_str(), resolved)) return path;
  std::string r = resolved;
  return (r.empty() || r.back() != '/' ? r + "/" : r) + base;
}

bool IsInput(const struct stat& st) {
  for (const FileId& id : inputs)
    if (id.dev == st.st_dev && id.ino == st.st_ino) return true;
  return false;
}

// The error format of KorvalError (number 0, as for files that cannot be
// opened), without ending the run.
void ReportError(const char* message, const char* name) {
  if (name)
    ErrPrintf("\nKorvalError 0 in main:\n %s %s \n", message, name);
  else
    ErrPrintf("\nKorvalError 0 in main:\n %s \n", message);
}
}  // namespace

void NoteInputFile(FILE* f) {
  struct stat st;
  if (f && fstat(fileno(f), &st) == 0) inputs.push_back({st.st_dev, st.st_ino});
}

FILE* OpenOutputFile(const char* path, int number, const char* where, const char* cantopen) {
  if (!path[0]) KorvalError(number, where, cantopen);
  struct stat st;
  bool exists = stat(path, &st) == 0;
  if (exists && IsInput(st)) {
    std::snprintf(errst, sizeof errst, "Output file %s is an input file", path);
    KorvalError(number, where, errst);
  }
  if (exists && S_ISDIR(st.st_mode)) KorvalError(number, where, cantopen);
  if (exists && !S_ISREG(st.st_mode)) {
    // A device, a FIFO, a terminal: written as it comes.
    FILE* f = std::fopen(path, "w");
    if (!f) KorvalError(number, where, cantopen);
    outputs.push_back({f, "", path, ""});
    return f;
  }
  // Two outputs of one run naming one file (-o naming the alias file):
  // one of them would be lost.
  std::string key = Designated(path, exists);
  for (const Output& o : outputs)
    if (o.key == key) {
      std::snprintf(errst, sizeof errst, "Output file %s is already an output of this run", path);
      KorvalError(962, where, errst);
    }
  // The file that the name designates (through symbolic links), and the
  // temporary file beside it.
  std::string final = path;
  if (exists) {
    if (access(path, W_OK) != 0) KorvalError(number, where, cantopen);
    char resolved[PATH_MAX];
    if (realpath(path, resolved)) final = resolved;
  }
  size_t slash = final.rfind('/');
  std::string temp = (slash == std::string::npos ? std::string() : final.substr(0, slash + 1)) +
                     "." + final.substr(slash == std::string::npos ? 0 : slash + 1) +
                     ".korval-XXXXXX";
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back(0);
  int fd = mkstemp(name.data());
  if (fd < 0) KorvalError(number, where, cantopen);
  // The permissions of the file replaced, or those of a new file.
  mode_t mode;
  if (exists) {
    mode = st.st_mode & 07777;
  } else {
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  NoteTemp(name.data());
  fchmod(fd, mode);
  FILE* f = fdopen(fd, "w");
  if (!f) {
    close(fd);
    unlink(name.data());
    KorvalError(number, where, cantopen);
  }
  outputs.push_back({f, name.data(), final, key});
  return f;
}

int FinishOutputFiles(int status) {
  std::vector<Output> open;
  open.swap(outputs);
  // 1. Every file is flushed and closed; one failure fails the run.
  for (Output& o : open) {
    bool failed = std::fflush(o.f) != 0 || std::ferror(o.f);
    failed = (std::fclose(o.f) != 0) || failed;
    if (status == 0 && failed) {
      ReportError("Can't write output file", o.final.c_str());
      status = 1;
    }
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    if (status == 0) ReportError("Can't write standard output", nullptr);
    status = 1;
  }
  // 2. Then all of them take their names, or none does.
  for (Output& o : open) {
    if (o.temp.empty()) continue;
    if (status == 0 && std::rename(o.temp.c_str(), o.final.c_str()) != 0) {
      ReportError("Can't write output file", o.final.c_str());
      status = 1;
    }
    if (status != 0) unlink(o.temp.c_str());
  }
  temps = 0;
  return status;
}
