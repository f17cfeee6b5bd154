#ifndef QUIPSTER_TESTING_ADDRESS_SPACE_LIMIT_H_
#define QUIPSTER_TESTING_ADDRESS_SPACE_LIMIT_H_

// Makes memory run out for real: while an object lives, the process may map
// only `headroom` bytes more than it has mapped now, so that allocating
// beyond that throws std::bad_alloc. Not with AddressSanitizer, whose
// shadow memory no such limit leaves room for: see Possible().

#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <fstream>

#if defined(__SANITIZE_ADDRESS__)
#define QUIPSTER_ADDRESS_SPACE_LIMIT_POSSIBLE 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define QUIPSTER_ADDRESS_SPACE_LIMIT_POSSIBLE 0
#endif
#endif
#ifndef QUIPSTER_ADDRESS_SPACE_LIMIT_POSSIBLE
#define QUIPSTER_ADDRESS_SPACE_LIMIT_POSSIBLE 1
#endif

class CAddressSpaceLimit {
 public:
  static constexpr bool Possible() { return QUIPSTER_ADDRESS_SPACE_LIMIT_POSSIBLE != 0; }

  explicit CAddressSpaceLimit(std::size_t headroom) {
    getrlimit(RLIMIT_AS, &m_previous);
    rlimit lowered = m_previous;
    lowered.rlim_cur = MappedNow() + headroom;
    setrlimit(RLIMIT_AS, &lowered);
  }
  ~CAddressSpaceLimit() { setrlimit(RLIMIT_AS, &m_previous); }
  CAddressSpaceLimit(const CAddressSpaceLimit&) = delete;
  CAddressSpaceLimit& operator=(const CAddressSpaceLimit&) = delete;

 private:
  // The process's mapped size: the first field of /proc/self/statm, in pages.
  static rlim_t MappedNow() {
    std::ifstream statm("/proc/self/statm");
    rlim_t pages = 0;
    statm >> pages;
    return pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
  }

  rlimit m_previous{};
};

#endif  // QUIPSTER_TESTING_ADDRESS_SPACE_LIMIT_H_
