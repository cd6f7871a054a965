#pragma once
// The program's save dialogs: they start in the folder used last (at first
// the request's initial folder, else the user's documents folder), give a
// name without an extension the format's, refuse a name that ends in another
// format's extension, and complete names typed into a field the same way.
#include <string>
#include <vector>

class QWidget;

namespace cb::os {

struct TSaveFileRequest {
    std::string Title;
    std::string Filter;                   // as Qt writes it: "PDF Document (*.pdf)"
    std::vector<std::string> Extensions;  // without dots; the first is added to a bare name
    bool ConfirmOverwrite = true;
    // Where the dialog starts until the user chose a folder in one ("." is
    // the working folder); empty: the user's documents folder.
    std::string InitialFolder = {};
    // Read-only files are left out of the dialog's lists (folders stay).
    bool HideReadOnlyFiles = false;
    // A name in a folder that does not exist is refused and the dialog
    // stays up.
    bool PathMustExist = false;
};

// The folder the next save dialog starts in.
std::string LastSaveFolder();
// Remembers the folder of a file the user chose.
void RememberSaveFolder(const std::string& fileName);

// The name completed as the dialog completes it: a relative name lies in
// LastSaveFolder(), a name without an extension gets the first of
// extensions. Empty, with error set, when the name ends in an extension
// that is not one of extensions.
std::string CompleteSaveFileName(const std::string& typed, const std::vector<std::string>& extensions,
                                 std::string& error);

// Asks for a file to write; empty when the user cancels or the parent goes
// while the dialog is up.
std::string AskSaveFileName(QWidget* parent, const TSaveFileRequest& request);

}  // namespace cb::os
