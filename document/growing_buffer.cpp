#include "document/growing_buffer.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

// Fresh memory of `length` bytes (a multiple of kHugePage) that begins on a
// huge page: mapped with a huge page to spare, which is then cut off.
char* MapAligned(std::size_t length) {
  void* mapped = ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto begin = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (begin + kHugePage - 1) & ~(kHugePage - 1);
  if (aligned > begin) ::munmap(mapped, aligned - begin);
  const std::uintptr_t end = begin + length + kHugePage;
  if (end > aligned + length) ::munmap(reinterpret_cast<void*>(aligned + length), end - (aligned + length));
  return reinterpret_cast<char*>(aligned);
}

}  // namespace

void OfferHugePages(char* begin, std::size_t length) {
  if (length < 4 * kHugePage) return;
  const auto start = reinterpret_cast<std::uintptr_t>(begin);
  const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = (start + length) & ~(kHugePage - 1);
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

CGrowingBuffer::~CGrowingBuffer() { Clear(); }

std::span<char> CGrowingBuffer::Room(std::size_t count) {
  if (m_nSize == m_nCapacity) Grow(count);
  count = std::min(count, m_nCapacity - m_nSize);
  if (m_nCapacity > kHugePage) Populate(m_nSize + count);
  return {m_pBytes + m_nSize, count};
}

// To room for `count` more bytes, and at least twice the block, so that a
// long read moves its bytes only a few times.
void CGrowingBuffer::Grow(std::size_t count) {
  if (count > std::numeric_limits<std::size_t>::max() / 4 - m_nSize) throw std::bad_alloc();
  const std::size_t needed = m_nSize + count;
  const std::size_t capacity = std::max((needed + kHugePage - 1) / kHugePage * kHugePage, 2 * m_nCapacity);
  char* block = MapAligned(capacity);
  if (m_pBytes != nullptr &&
      ::mremap(m_pBytes, m_nCapacity, m_nCapacity, MREMAP_MAYMOVE | MREMAP_FIXED, block) == MAP_FAILED) {
    ::munmap(block, capacity);
    throw std::bad_alloc();
  }
  if (capacity > kHugePage) ::madvise(block, capacity, MADV_HUGEPAGE);
  m_pBytes = block;
  m_nCapacity = capacity;
}

// Faults the pages in up to `end` now. Where the kernel cannot, a read
// faults them in as before.
void CGrowingBuffer::Populate(std::size_t end) {
  const std::size_t from = std::max(m_nPopulated, m_nSize);
  if (end <= from) return;
  ::madvise(m_pBytes + from, end - from, MADV_POPULATE_WRITE);
  m_nPopulated = end;
}

void CGrowingBuffer::MoveTo(std::string& text) {
  const std::size_t start = text.size();
  text.reserve(start + m_nSize);
  OfferHugePages(text.data() + start, m_nSize);
  // A huge page at a time: the blocks begin on one.
  std::size_t moved = 0;
  while (moved < m_nSize) {
    const std::size_t piece = std::min(kHugePage, m_nSize - moved);
    text.append(m_pBytes + moved, piece);
    ::munmap(m_pBytes + moved, kHugePage);
    moved += kHugePage;
  }
  if (moved < m_nCapacity) ::munmap(m_pBytes + moved, m_nCapacity - moved);
  m_pBytes = nullptr;
  m_nSize = 0;
  m_nCapacity = 0;
  m_nPopulated = 0;
}

void CGrowingBuffer::Clear() {
  if (m_pBytes != nullptr) ::munmap(m_pBytes, m_nCapacity);
  m_pBytes = nullptr;
  m_nSize = 0;
  m_nCapacity = 0;
  m_nPopulated = 0;
}
