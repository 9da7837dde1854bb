#pragma once

#include "WorkbookError.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace wb {

// ECMA-376 document encryption (a password to open): the OLE container with its
// "EncryptionInfo" and "EncryptedPackage" streams around a zip package.
// Standard (AES-ECB, SHA-1) and Agile (AES-CBC, SHA-1/SHA-512, HMAC integrity).
class OfficeCrypto
{
public:
    enum class Scheme { Standard, Agile };
    enum class Container { NotOle, Damaged, EncryptedPackage, Xls, Other };

    // What an OLE compound file holds.
    static Container containerKind(const QByteArray &file);
    // Decrypts with one password. WrongPassword when it does not match.
    static bool decrypt(const QByteArray &file, const QString &password, QByteArray *package,
                        Scheme *scheme, const QString &name, Error *error);
    // Asks passwords until one fits or the user cancels.
    static bool decryptWithPrompt(const QByteArray &file, const std::function<bool(QString *)> &passwords,
                                  QByteArray *package, QString *password, Scheme *scheme,
                                  const QString &name, Error *error);
    // Encrypts a package into a new OLE container, with fresh salts and key.
    static bool encrypt(const QByteArray &package, const QString &password, Scheme scheme,
                        QByteArray *file, Error *error);
};

} // namespace wb
