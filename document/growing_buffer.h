#ifndef QUIPSTER_DOCUMENT_GROWING_BUFFER_H_
#define QUIPSTER_DOCUMENT_GROWING_BUFFER_H_

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

// Bytes read in from something whose length is not known before (a pipe),
// held in one block of memory that grows without its bytes ever being
// copied: a larger block takes over the old one's pages (mremap), which the
// kernel moves as they are.
//
// The first block is small and made of ordinary pages, for the short texts
// most pipes bring. The larger ones begin on a huge page and are offered
// huge pages, which spares nearly all of the page faults that filling fresh
// memory takes; and their room is in memory before a read fills it, so that
// the read does not stop for faults while the writer of a pipe waits for it.
//
// Running out of memory (or of address space) throws std::bad_alloc and
// leaves the bytes as they were. One thread at a time.
class CGrowingBuffer {
 public:
  CGrowingBuffer() = default;
  ~CGrowingBuffer();
  CGrowingBuffer(const CGrowingBuffer&) = delete;
  CGrowingBuffer& operator=(const CGrowingBuffer&) = delete;

  std::string_view Bytes() const { return {m_pBytes, m_nSize}; }
  std::size_t Size() const { return m_nSize; }

  // Room after the bytes for a read to fill and Extend to add: `count`
  // bytes (`count` > 0), or fewer while the block has fewer left, as it
  // grows only once full. Growing may move the bytes (Bytes() changes).
  std::span<char> Room(std::size_t count);
  // Adds the first `count` bytes of the room to the bytes.
  void Extend(std::size_t count) { m_nSize += count; }

  // Appends the bytes to `text` and empties the buffer, giving back each
  // piece of it once copied, so that the two are never both whole in memory.
  void MoveTo(std::string& text);
  // Empties the buffer and gives its memory back.
  void Clear();

 private:
  void Grow(std::size_t count);
  void Populate(std::size_t end);

  char* m_pBytes = nullptr;
  std::size_t m_nSize = 0;
  std::size_t m_nCapacity = 0;
  std::size_t m_nPopulated = 0;  // the bytes up to here are in memory
};

// Asks the kernel to back the huge pages wholly inside `length` bytes from
// `begin` with huge pages, where it does so on request: filling 64 MiB
// otherwise takes 16,384 page faults, which cost more than a copy into it.
// Nothing for less than a few of them.
void OfferHugePages(char* begin, std::size_t length);

#endif  // QUIPSTER_DOCUMENT_GROWING_BUFFER_H_
