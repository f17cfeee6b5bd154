#ifndef QUIPSTER_ENGINE_TEXT_FILE_READER_H_
#define QUIPSTER_ENGINE_TEXT_FILE_READER_H_

#include <cstdio>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

// Reads a file line by line as text, the way mode files are read:
// - a line ends at LF; a CR right before the LF belongs to the line end, so
//   CR LF and LF both end a line; a CR anywhere else stays in the line;
// - a Ctrl-Z byte (0x1A) ends the file: nothing after it is read;
// - the last line needs no line end, and a file ending in a line end has no
//   empty line after it;
// - lines may be of any length. Bytes are never converted.
class CTextFileReader {
 public:
  // Opens the file at `path` (a platform file name). Returns the reason when
  // it cannot be opened; a directory cannot be.
  std::error_code Open(const std::string& path);

  // Reads the next line, without its line end, into `line`. Returns false at
  // the end of the file, when nothing more could be read. Throws
  // std::system_error when reading fails.
  bool ReadLine(std::string& line);

 private:
  struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };

  // Refills the buffer; false at the end of the data.
  bool Fill();

  std::unique_ptr<std::FILE, FileCloser> m_file;
  std::vector<char> m_buffer;
  std::size_t m_nNext = 0;  // first unread byte of m_buffer
  bool m_bEnded = false;    // end of file or Ctrl-Z reached
};

#endif  // QUIPSTER_ENGINE_TEXT_FILE_READER_H_
