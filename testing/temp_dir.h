/*
 * Ties a directory's life to an object: the constructor creates it under the system's temporary
 * path or throws, and the destructor deletes it. Files go in and come out as raw bytes, without
 * newline translation.
 */
#ifndef QUIPSTER_TESTING_TEMP_DIR_H_
#define QUIPSTER_TESTING_TEMP_DIR_H_

// A fresh directory for one test, removed with everything in it afterwards.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

class CTempDir {
 public:
  CTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quipster-test-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so the path is taken from pattern
    // afterwards.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
  }
  ~CTempDir() {
    std::error_code ignored;
    // A test may have taken away its own rights to the directory, which would block the removal.
    // The error_code overloads report failures without throwing from the destructor.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(m_path, ignored);
  }
  CTempDir(const CTempDir&) = delete;
  CTempDir& operator=(const CTempDir&) = delete;

  const std::filesystem::path& Path() const { return m_path; }

  // Writes `bytes` to the file `name` in the directory; returns its path.
  std::string Write(const std::string& name, std::string_view bytes) const {
    const std::filesystem::path file = m_path / name;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
    return file.string();
  }

  // A file that can't be opened reads as an empty string.
  static std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::filesystem::path m_path;
};

#endif  // QUIPSTER_TESTING_TEMP_DIR_H_
