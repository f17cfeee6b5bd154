#ifndef QUIPSTER_DOCUMENT_SETTINGS_STORE_H_
#define QUIPSTER_DOCUMENT_SETTINGS_STORE_H_

#include <optional>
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
// Whether the viewer marks the changes of the pass on the text (1) or not.
inline constexpr const char* kShowChanges = "ShowChanges";
// The recent files, as "File1" (the most recent) to "File4".
inline constexpr const char* kRecentFileList = "Recent File List";
// The main window's normal place, its client area, and whether it is
// maximised.
inline constexpr const char* kWindow = "Window";
inline constexpr const char* kWindowX = "x";
inline constexpr const char* kWindowY = "y";
inline constexpr const char* kWindowWidth = "width";
inline constexpr const char* kWindowHeight = "height";
inline constexpr const char* kWindowMaximized = "maximized";
}  // namespace profile_keys

// The user's profile: sections of named strings and 32-bit integers that
// outlive the program. Strings are bytes as the program holds them: the
// platform's own file names for paths. A value is absent to a read (nullopt,
// or `fallback`) when it is not there or is not of the type asked for; a
// write that fails shows only in what Sync returns.
//
// Several viewers may share one profile. A store may keep what it has read
// and written to itself until Sync; what others wrote meanwhile is seen
// after it.
class CSettingsStore {
 public:
  virtual ~CSettingsStore() = default;

  virtual std::optional<std::string> FindString(const std::string& section, const std::string& name) = 0;
  virtual std::optional<int> FindInt(const std::string& section, const std::string& name) = 0;
  virtual void WriteString(const std::string& section, const std::string& name, const std::string& value) = 0;
  virtual void WriteInt(const std::string& section, const std::string& name, int value) = 0;
  // Removes the section and every value in it.
  virtual void RemoveSection(const std::string& section) = 0;
  // Stores what this store has written and takes in what others have
  // written since it last read, so that the reads that follow see the
  // profile as it now is. False when what was written could not be stored.
  virtual bool Sync() = 0;
  // Where the profile cannot be written, as far as can be told before
  // anything is (a file where its folder should be, say); nothing when it
  // can.
  virtual std::optional<std::string> UnwritablePlace() { return std::nullopt; }

  std::string GetString(const std::string& section, const std::string& name, const std::string& fallback) {
    return FindString(section, name).value_or(fallback);
  }
  int GetInt(const std::string& section, const std::string& name, int fallback) {
    return FindInt(section, name).value_or(fallback);
  }
};

#endif  // QUIPSTER_DOCUMENT_SETTINGS_STORE_H_
