#ifndef QUIPSTER_DOCUMENT_SETTINGS_STORE_H_
#define QUIPSTER_DOCUMENT_SETTINGS_STORE_H_

#include <string>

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
