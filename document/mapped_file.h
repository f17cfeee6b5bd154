#ifndef QUIPSTER_DOCUMENT_MAPPED_FILE_H_
#define QUIPSTER_DOCUMENT_MAPPED_FILE_H_

#include <cstddef>
#include <string_view>

// A regular file's bytes mapped read-only into memory, so that a large input
// is read without being copied into fresh memory. Every page is read in
// before Map returns, so an input the disk cannot give is found then, not
// half way through a pass.
//
// Another program may still cut the file short while it is mapped. Its lost
// tail then reads as zero bytes instead of ending the program with SIGBUS,
// and Shortened() says so: the bytes are then not the file's, and whatever
// was made of them must be thrown away. Changes that keep the length show
// through as they would to a reader that had not yet reached them.
//
// At most a few files are mapped at once (Map fails past that); the program
// must not install a SIGBUS handler of its own while one is. One thread at a
// time per object.
class CMappedFile {
 public:
  CMappedFile() = default;
  ~CMappedFile();
  CMappedFile(const CMappedFile&) = delete;
  CMappedFile& operator=(const CMappedFile&) = delete;

  // Maps the regular file open as `fd` as long as it is now. False, with
  // nothing mapped, where it cannot be mapped or not all of it could be read
  // in: the caller then reads it the ordinary way, which tells why.
  bool Map(int fd);

  std::string_view Bytes() const { return {m_pBytes, m_nLength}; }
  // Whether the file was found shorter than it was mapped, so far.
  bool Shortened() const;

 private:
  void Unmap();

  char* m_pBytes = nullptr;
  std::size_t m_nLength = 0;
  int m_nSlot = -1;
  int m_fd = -1;  // for asking the length again
};

#endif  // QUIPSTER_DOCUMENT_MAPPED_FILE_H_
