#ifndef QUIPSTER_DOCUMENT_FILE_DIALOG_H_
#define QUIPSTER_DOCUMENT_FILE_DIALOG_H_

#include <QString>
#include <functional>
#include <optional>
#include <string>

class QWidget;

// What a file dialog asks for. Paths are the platform's file names, as bytes.
struct CFileDialogRequest {
  QString title;             // empty for the toolkit's own
  bool save = false;         // a Save As dialog rather than an Open dialog
  std::string folder;        // where it starts; the working directory when empty or gone
  std::string fileName;      // the name it proposes, in that folder
  QString filter;            // one name filter, or empty for none
  // For a Save As dialog, asked of a chosen file that exists before the
  // dialog closes, with the dialog to own any question: true to replace
  // it, false to choose again. Without it the toolkit asks, in its words.
  std::function<bool(const std::string& path, QWidget* dialog)> confirmReplace;
};

// Runs the toolkit's own file dialog (the same on every desktop) modally over
// `owner`. The chosen file's full path, or nothing when the dialog was
// cancelled. The toolkit keeps a file dialog's history in a settings file of
// its own beside the program's profile; here it goes to a folder of the
// dialog's own that is removed with it, so that the program writes nothing
// outside its profile.
std::optional<std::string> AskForFileName(QWidget* owner, const CFileDialogRequest& request);

// The folder part of `path`: everything before its last "/", "/" for a file
// at the root, empty when it has no folder.
std::string FolderOf(const std::string& path);

#endif  // QUIPSTER_DOCUMENT_FILE_DIALOG_H_
