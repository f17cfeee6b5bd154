#ifndef QUIPSTER_DOCUMENT_SETTINGS_STORE_H_
#define QUIPSTER_DOCUMENT_SETTINGS_STORE_H_

#include <string>

// The profile's sections and names, in one place.
namespace profile_keys {
inline constexpr const char* kSettings = "Settings";
inline constexpr const char* kModeFilePath = "modeFilePath";
inline constexpr const char* kFrequency = "frequency";
inline constexpr const char* kHtmlCut = "HTMLCut";
inline constexpr const char* kCppCut = "CPPCut";
inline constexpr const char* kCurrentDirectory = "CurrentDirectory";
inline constexpr const char* kPreviewPages = "PreviewPages";
// The recent files, as "File1" (the most recent) to "File4".
inline constexpr const char* kRecentFileList = "Recent File List";
}  // namespace profile_keys

// The user's profile: sections of named strings and 32-bit integers that
// outlive the program. Strings are bytes as the program holds them: the
// platform's own file names for paths. A read gives `fallback` when the value
// is absent or is not of the type asked for; a write that fails is not
// reported (the program cannot do anything about it).
class CSettingsStore {
 public:
  virtual ~CSettingsStore() = default;

  virtual std::string GetString(const std::string& section, const std::string& name,
                                const std::string& fallback) = 0;
  virtual int GetInt(const std::string& section, const std::string& name, int fallback) = 0;
  virtual void WriteString(const std::string& section, const std::string& name, const std::string& value) = 0;
  virtual void WriteInt(const std::string& section, const std::string& name, int value) = 0;
  // Removes the section and every value in it.
  virtual void RemoveSection(const std::string& section) = 0;
};

#endif  // QUIPSTER_DOCUMENT_SETTINGS_STORE_H_
