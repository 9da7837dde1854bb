#pragma once

#include "WorkbookError.h"

#include <QString>

#include <functional>
#include <map>

namespace wb {

class Workbook;

// The passwords of the protected workbooks of one open project, held in memory only
// (never written anywhere), so that reading a workbook again does not ask again.
// A password is remembered for the file it opened; it is tried first the next time
// that file is opened, and the user is asked only when it no longer opens the file.
class PasswordMemory
{
public:
    // Asks the user for the password of the file being opened; false when cancelled.
    using Asker = std::function<bool(QString *password)>;

    PasswordMemory() = default;
    ~PasswordMemory();
    PasswordMemory(const PasswordMemory &) = delete;
    PasswordMemory &operator=(const PasswordMemory &) = delete;

    // Opens path into xls. A remembered password is tried without asking; when
    // there is none, or the file refuses it, ask is asked (once), and the password
    // it gives is remembered when the file opened with it. Afterwards ask is the
    // workbook's password provider, as for a workbook opened on its own.
    bool open(Workbook &xls, const QString &path, const Asker &ask, Error *error = nullptr);

    bool remembers(const QString &path) const;
    // Forgets every password (the texts are overwritten first).
    void forget();

private:
    static QString keyOf(const QString &path);
    void erase(const QString &key);

    std::map<QString, QString> m_passwords; // by the file's absolute path
};

} // namespace wb
