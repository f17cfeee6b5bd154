#include "document/mapped_file.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace {

// The mappings the SIGBUS handler knows of. Plain atomics, which the handler
// may read.
struct CMappingSlot {
  std::atomic<bool> taken{false};
  std::atomic<std::uintptr_t> begin{0};
  std::atomic<std::uintptr_t> end{0};
  std::atomic<bool> shortened{false};
};

constexpr int kSlots = 4;
CMappingSlot g_slots[kSlots];
std::uintptr_t g_pageSize = 4096;
struct sigaction g_previous {};

// SIGBUS for a signal the mappings did not cause: as if this handler were
// not there.
void PassOn(int signal, siginfo_t* info, void* context) {
  if (g_previous.sa_flags & SA_SIGINFO) {
    g_previous.sa_sigaction(signal, info, context);
    return;
  }
  if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) {
    g_previous.sa_handler(signal);
    return;
  }
  // The default action, taken when the faulting access is made again, or at
  // once for a signal another process sent.
  ::signal(SIGBUS, SIG_DFL);
  if (info->si_code <= 0) ::raise(SIGBUS);
}

// An access past the end of a file cut short: zero pages go where the lost
// tail was, and the access is made again.
void OnBusError(int signal, siginfo_t* info, void* context) {
  const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
  for (CMappingSlot& slot : g_slots) {
    const std::uintptr_t begin = slot.begin.load();
    const std::uintptr_t end = slot.end.load();
    if (info->si_code <= 0 || at < begin || at >= end) continue;
    const std::uintptr_t page = at & ~(g_pageSize - 1);
    void* zeros = ::mmap(reinterpret_cast<void*>(page), end - page, PROT_READ,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    if (zeros == MAP_FAILED) break;
    slot.shortened.store(true);
    return;
  }
  PassOn(signal, info, context);
}

void InstallHandlerOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    g_pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, &g_previous);
  });
}

int TakeSlot() {
  for (int i = 0; i < kSlots; ++i) {
    bool expected = false;
    if (g_slots[i].taken.compare_exchange_strong(expected, true)) return i;
  }
  return -1;
}

// Whether every page of the mapping is in memory: MAP_POPULATE says nothing
// of pages it could not read.
bool AllResident(void* bytes, std::size_t length) {
  std::vector<unsigned char> pages((length + g_pageSize - 1) / g_pageSize);
  if (::mincore(bytes, length, pages.data()) != 0) return false;
  for (const unsigned char page : pages) {
    if (!(page & 1)) return false;
  }
  return true;
}

}  // namespace

CMappedFile::~CMappedFile() { Unmap(); }

bool CMappedFile::Map(int fd) {
  Unmap();
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) return false;
  InstallHandlerOnce();
  const int slot = TakeSlot();
  if (slot < 0) return false;
  const auto length = static_cast<std::size_t>(info.st_size);
  void* bytes = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
  if (bytes == MAP_FAILED) {
    g_slots[slot].taken.store(false);
    return false;
  }
  m_pBytes = static_cast<char*>(bytes);
  m_nLength = length;
  m_nSlot = slot;
  m_fd = ::dup(fd);
  g_slots[slot].shortened.store(false);
  g_slots[slot].begin.store(reinterpret_cast<std::uintptr_t>(bytes));
  g_slots[slot].end.store(reinterpret_cast<std::uintptr_t>(bytes) + length);
  if (m_fd < 0 || !AllResident(bytes, length)) {
    Unmap();
    return false;
  }
  return true;
}

// A cut that ends inside the last page whole raises no signal (the kernel
// zeroes the rest of that page), so the file's length is asked again too.
bool CMappedFile::Shortened() const {
  if (m_nSlot < 0) return false;
  if (g_slots[m_nSlot].shortened.load()) return true;
  struct stat info {};
  return ::fstat(m_fd, &info) != 0 || static_cast<std::uint64_t>(info.st_size) < m_nLength;
}

void CMappedFile::Unmap() {
  if (m_nSlot < 0) return;
  CMappingSlot& slot = g_slots[m_nSlot];
  slot.begin.store(0);
  slot.end.store(0);
  ::munmap(m_pBytes, m_nLength);
  if (m_fd >= 0) ::close(m_fd);
  slot.taken.store(false);
  m_pBytes = nullptr;
  m_nLength = 0;
  m_nSlot = -1;
  m_fd = -1;
}
