#pragma once

#include <QString>

// The folders the program takes from the operating system.
namespace PlatformPaths {

// The user's home folder: $HOME, else the account's home directory.
QString homePath();
// The program's work folder, with a trailing "/": its settings and the files it
// exchanges with the layout program ("Library/Orvel/Quindro1/" in the home folder).
QString workFolder();
// The user's downloads folder, with a trailing "/".
QString downloadsPath();
// The folder scanned for installed applications: the setting
// QUINDRO_APPLICATIONS_ROOT when set, else "/Applications".
QString applicationsRoot();
void setApplicationsRoot(const QString &root);

} // namespace PlatformPaths
