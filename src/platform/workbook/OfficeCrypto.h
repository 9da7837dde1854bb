#pragma once

#include "WorkbookError.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace wb {

// ECMA-376 document encryption (a password to open): the OLE compound file with its
// "EncryptionInfo" and "EncryptedPackage" streams around a zip package.
// Standard (AES-ECB, SHA-1) and Agile (AES-CBC, SHA-1/SHA-2, HMAC data integrity).
class OfficeCrypto
{
public:
    enum class Scheme { Standard, Agile };
    enum class Container { NotOle, Damaged, EncryptedPackage, Xls, Other };

    // How a package was encrypted, to write it back the same way.
    struct Params
    {
        Scheme scheme = Scheme::Agile;
        int keyBits = 256;
        QString hash = QStringLiteral("SHA512"); // Agile
        int spinCount = 100000;                  // Agile
    };

    // What an OLE compound file holds.
    static Container containerKind(const QByteArray &file);
    // Decrypts with one password; ErrorCode::WrongPassword when it does not fit.
    static bool decrypt(const QByteArray &file, const QString &password, QByteArray *package, Params *params,
                        const QString &name, Error *error);
    // Asks for the password once: ErrorCode::WrongPassword when it does not fit,
    // PasswordCancelled when the user gives none.
    static bool decryptWithPrompt(const QByteArray &file, const std::function<bool(QString *)> &passwords,
                                  QByteArray *package, QString *password, Params *params, const QString &name,
                                  Error *error);
    // Encrypts package with fresh salts and a fresh key into a new compound file that
    // keeps the other streams of original (the data-space descriptions, properties).
    static bool encrypt(const QByteArray &package, const QString &password, const Params &params,
                        const QByteArray &original, QByteArray *file, Error *error);
};

} // namespace wb
