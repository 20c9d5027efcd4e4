/* The terminal and file routines of the simulator (korval -s). They are
   included at the end of the simulator, after the program's own names: the
   macros of the terminal and file interfaces (B0, ECHO, ICANON, S_IFMT,
   st_mtime, ...) are then defined only where nothing but these routines
   reads them. */
#ifndef KORVAL_SIMULTTY_H
#define KORVAL_SIMULTTY_H

#include <sys/stat.h>
#include <termios.h>

static struct termios tio;
static struct termios tios;

void ChangeTTY(void)
{
   if (!isatty(0) || tcgetattr(0, &tio) != 0)
      return;
   tios = tio;
   tios.c_lflag &= ~(tcflag_t) ECHO;
   tcsetattr(0, TCSANOW, &tios);
}

void RestoreTTY(void)
{
   if (isatty(0))
      tcsetattr(0, TCSANOW, &tio);
}

/* The file name is the file of the standard input. */
bool korval_is_stdin(const char* name)
{
   struct stat in, f;
   return fstat(0, &in) == 0 && stat(name, &f) == 0 && in.st_dev == f.st_dev
          && in.st_ino == f.st_ino;
}

/* Opens the file name for writing: a device, a pipe, a terminal or a
   symbolic link in place; a regular file (or a new one) under a temporary
   name beside it, with its permissions, *target and *temp then naming the
   two (allocated). */
FILE* korval_open_aside(const char* name, char** target, char** temp)
{
   struct stat st;
   const char* base;
   size_t dirlen, n;
   mode_t mask;
   FILE* f;
   int fd;
   bool exists = lstat(name, &st) == 0;
   *target = *temp = NULL;
   if (exists && S_ISDIR(st.st_mode))
      return NULL;
   if (exists && !S_ISREG(st.st_mode))
      return fopen(name, "w");
   *target = strdup(name);
   if (!*target)
      return NULL;
   base = strrchr(*target, '/');
   dirlen = base ? (size_t) (base - *target + 1) : 0;
   base = base ? base + 1 : *target;
   n = strlen(*target) + 16;
   *temp = (char*) malloc(n);
   if (*temp)
      snprintf(*temp, n, "%.*s.%s.korval-XXXXXX", (int) dirlen, *target, base);
   fd = *temp ? mkstemp(*temp) : -1;
   f = fd >= 0 ? fdopen(fd, "w") : NULL;
   if (!f) {
      if (fd >= 0) {
         close(fd);
         remove(*temp);
      }
      free(*temp);
      free(*target);
      *target = *temp = NULL;
      return NULL;
   }
   mask = umask(0);
   umask(mask);
   fchmod(fd, exists ? (st.st_mode & 07777) : (0666 & ~mask));
   return f;
}

#endif
