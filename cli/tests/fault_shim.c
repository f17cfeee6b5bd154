// A shared library that quip's tests preload into it (LD_PRELOAD) to make
// the calls that write a file fail, or its input shrink, where the
// environment says:
//
//   QUIP_FAULT         the call that fails: write, fsync, close, rename,
//                      fsetxattr or read
//   QUIP_FAULT_AT      ... at its Nth call, counted from 1 (default 1); 0
//                      for every call
//   QUIP_FAULT_BYTE    write only, instead of QUIP_FAULT_AT: the writes go
//                      as far as byte N of everything written, and the next
//                      one fails
//   QUIP_FAULT_ERRNO   the error it fails with (default EIO)
//   QUIP_SHORT_WRITES  every write writes at most N bytes
//   QUIP_EINTR_WRITES  set to 1: every write is interrupted once (EINTR)
//                      before it goes through
//   QUIP_TRUNCATE      after the first read from this file, it is cut to
//   QUIP_TRUNCATE_TO   ... this many bytes (default 0)
//
// write, fsync and close count (and fail) only on descriptors above
// standard error that are open for writing, so that quip's messages and
// its reading are left alone; read only on pipes, quip's input; rename and
// fsetxattr count every call. A close that fails has closed the descriptor
// all the same, as on Linux.

#undef _FORTIFY_SOURCE
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>

static long Setting(const char* name, long fallback) {
  const char* value = getenv(name);
  return value != NULL && *value != '\0' ? strtol(value, NULL, 10) : fallback;
}

static int IsFaulting(const char* call) {
  const char* fault = getenv("QUIP_FAULT");
  return fault != NULL && strcmp(fault, call) == 0;
}

// Counts a call of `call`; whether it is the one to fail.
static int FailsNow(const char* call, long* count) {
  if (!IsFaulting(call)) return 0;
  const long at = Setting("QUIP_FAULT_AT", 1);
  return ++*count == at || at == 0;
}

static int Fail(void) {
  errno = (int)Setting("QUIP_FAULT_ERRNO", EIO);
  return -1;
}

static int IsWrittenFile(int fd) {
  if (fd <= STDERR_FILENO) return 0;
  const int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && (flags & O_ACCMODE) != O_RDONLY;
}

// The definition of `name` that this one hides (the C library's) into the
// function pointer at `function`.
static void FindNext(const char* name, void* function) {
  void* symbol = dlsym(RTLD_NEXT, name);
  memcpy(function, &symbol, sizeof symbol);
}

static long g_writes, g_fsyncs, g_closes, g_renames, g_attributes, g_reads;
static size_t g_written;
static int g_interrupted, g_truncated;

// How much of `size` bytes the next write may take, or -1 where it fails.
static ssize_t WriteAllowance(size_t size) {
  const long most = Setting("QUIP_SHORT_WRITES", 0);
  if (most > 0 && size > (size_t)most) size = (size_t)most;
  if (!IsFaulting("write")) return (ssize_t)size;
  const long byte = Setting("QUIP_FAULT_BYTE", -1);
  if (byte < 0) return FailsNow("write", &g_writes) ? -1 : (ssize_t)size;
  if (g_written >= (size_t)byte) return -1;
  const size_t left = (size_t)byte - g_written;
  return (ssize_t)(size < left ? size : left);
}

ssize_t write(int fd, const void* data, size_t size) {
  ssize_t (*real)(int, const void*, size_t);
  FindNext("write", &real);
  if (!IsWrittenFile(fd)) return real(fd, data, size);
  if (Setting("QUIP_EINTR_WRITES", 0) != 0 && !g_interrupted) {
    g_interrupted = 1;
    errno = EINTR;
    return -1;
  }
  g_interrupted = 0;
  const ssize_t allowed = WriteAllowance(size);
  if (allowed < 0) return Fail();
  const ssize_t wrote = real(fd, data, (size_t)allowed);
  if (wrote > 0) g_written += (size_t)wrote;
  return wrote;
}

int fsync(int fd) {
  int (*real)(int);
  FindNext("fsync", &real);
  if (IsWrittenFile(fd) && FailsNow("fsync", &g_fsyncs)) return Fail();
  return real(fd);
}

int close(int fd) {
  int (*real)(int);
  FindNext("close", &real);
  const int counted = IsWrittenFile(fd);
  const int result = real(fd);
  if (counted && FailsNow("close", &g_closes)) return Fail();
  return result;
}

int rename(const char* from, const char* to) {
  int (*real)(const char*, const char*);
  FindNext("rename", &real);
  if (FailsNow("rename", &g_renames)) return Fail();
  return real(from, to);
}

int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) {
  int (*real)(int, const char*, const void*, size_t, int);
  FindNext("fsetxattr", &real);
  if (FailsNow("fsetxattr", &g_attributes)) return Fail();
  return real(fd, name, value, size, flags);
}

static int IsPipe(int fd) {
  struct stat info;
  return fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode);
}

ssize_t read(int fd, void* data, size_t size) {
  ssize_t (*real)(int, void*, size_t);
  FindNext("read", &real);
  if (IsFaulting("read") && IsPipe(fd) && FailsNow("read", &g_reads)) return Fail();
  const ssize_t got = real(fd, data, size);
  const char* path = getenv("QUIP_TRUNCATE");
  struct stat read_from, named;
  if (got > 0 && !g_truncated && path != NULL && fstat(fd, &read_from) == 0 && stat(path, &named) == 0 &&
      read_from.st_dev == named.st_dev && read_from.st_ino == named.st_ino) {
    g_truncated = 1;
    if (truncate(path, (off_t)Setting("QUIP_TRUNCATE_TO", 0)) != 0) abort();
  }
  return got;
}
