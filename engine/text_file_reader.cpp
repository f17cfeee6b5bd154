/*
 * Hands out a file's lines from a buffer of one chunk. Open comes first and may be called again,
 * as it resets all state; ReadLine then looks for LF and calls Fill whenever the buffer is used
 * up. A Ctrl-Z, a short read or an error sets m_bEnded, after which Fill reads no more.
 */
#include "engine/text_file_reader.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>

namespace {

constexpr char kCtrlZ = '\x1A';
constexpr std::size_t kChunk = 64 * 1024;

}  // namespace

std::error_code CTextFileReader::Open(const std::string& path) {
  m_file.reset();
  m_buffer.clear();
  m_nNext = 0;
  m_bEnded = false;

  errno = 0;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    return std::error_code(errno != 0 ? errno : EIO, std::generic_category());
  }
  m_file.reset(file);
  std::error_code ignored;
  // On some platforms fopen succeeds on a directory and only reading it fails, hence this separate
  // test.
  if (std::filesystem::is_directory(path, ignored)) {
    m_file.reset();
    return std::make_error_code(std::errc::is_a_directory);
  }
  return {};
}

bool CTextFileReader::Fill() {
  if (m_bEnded || !m_file) return false;
  m_buffer.resize(kChunk);
  const std::size_t got = std::fread(m_buffer.data(), 1, kChunk, m_file.get());
  if (got < kChunk && std::ferror(m_file.get())) {
    const int error = errno != 0 ? errno : EIO;
    m_bEnded = true;
    throw std::system_error(error, std::generic_category(), "read");
  }
  m_buffer.resize(got);
  m_nNext = 0;
  // Ctrl-Z ends the file, wherever it stands.
  const auto ctrlZ = std::find(m_buffer.begin(), m_buffer.end(), kCtrlZ);
  if (ctrlZ != m_buffer.end()) {
    m_buffer.erase(ctrlZ, m_buffer.end());
    m_bEnded = true;
  } else if (got < kChunk) {
    m_bEnded = true;
  }
  return !m_buffer.empty();
}

bool CTextFileReader::ReadLine(std::string& line) {
  line.clear();
  bool readAnything = false;
  for (;;) {
    if (m_nNext >= m_buffer.size() && !Fill()) break;
    readAnything = true;
    const auto begin = m_buffer.begin() + static_cast<std::ptrdiff_t>(m_nNext);
    const auto lineFeed = std::find(begin, m_buffer.end(), '\n');
    line.append(begin, lineFeed);
    if (lineFeed != m_buffer.end()) {
      m_nNext = static_cast<std::size_t>(lineFeed - m_buffer.begin()) + 1;
      // Tested on the collected line, not the buffer, so a CR ending one chunk still pairs with
      // the LF starting the next.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
    m_nNext = m_buffer.size();
  }
  // True for a last line without LF; after a final LF nothing more was read, so no empty line
  // follows.
  return readAnything;
}
