#pragma once
// Handing documents, addresses and programs to the desktop.
#include <string>
#include <vector>

namespace cb::os {

// Opens a local document (a path; a file the program wrote or the user
// chose) with the program the desktop names for its type. False when the
// file does not exist or nothing took it. An address is never handed on
// here: addresses go through OpenWebAddress.
bool ShellOpen(const std::string& target);

// The one door for an address that comes from a file, a server or a
// setting (a link in a text or a help page, the upgrade's redirect, the web
// site, the support forum): only a web address, http:// or https:// with a
// host, goes to the user's browser; OpenWebOrMailAddress also hands a mail
// link (mailto: an address, with at most a subject and a body) to the mail
// program. Anything else (file:, smb:, a desktop entry, a local path,
// javascript:, data:, another scheme, control characters) is refused:
// false, and nothing is started. Blanks around the address are ignored.
bool IsWebAddress(const std::string& address);
bool IsMailAddress(const std::string& address);
bool OpenWebAddress(const std::string& address);
bool OpenWebOrMailAddress(const std::string& address);

// Whether the desktop names a program that opens the local file's type
// (xdg-mime's default application). True when it cannot tell, so a missing
// xdg-mime never stops a file from being handed on.
bool HasOpenerFor(const std::string& file);

// Starts a program with an argument list, no shell involved, and does not
// wait for it. False when it could not be started.
bool StartProcess(const std::string& program, const std::vector<std::string>& args, const std::string& workingDir = {});

}  // namespace cb::os
