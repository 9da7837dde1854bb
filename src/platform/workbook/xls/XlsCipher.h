#pragma once

#include "WorkbookMessage.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace wb::xls {

// RC4 protection of a BIFF8 workbook stream, as announced by its FILEPASS
// record: the Office 97 scheme (MD5-based keys) and the CryptoAPI scheme
// (SHA-1-based keys) that current spreadsheet programs write. The keystream is
// re-keyed every 1024 bytes of stream position; record headers and a few
// records stay in the clear. XOR obfuscation is not supported.
class XlsCipher
{
public:
    enum class Scheme { Rc4, Rc4CryptoApi };

    // Reads the FILEPASS record body. Returns nullptr and sets *error when the
    // scheme is not supported or the record is malformed.
    static std::unique_ptr<XlsCipher> fromFilePass(const QByteArray &body, Message *error);

    ~XlsCipher();
    XlsCipher(const XlsCipher &) = delete;
    XlsCipher &operator=(const XlsCipher &) = delete;

    Scheme scheme() const { return m_scheme; }

    // Derives the key from the password and checks it against the verifier.
    // False when the password is wrong (or RC4 is unavailable: see *error).
    bool setPassword(const QString &password, Message *error);

    // Encrypts or decrypts (RC4 is symmetric) a whole workbook stream in place,
    // walking its records so that headers and clear-text records are skipped.
    // Requires a successful setPassword().
    void cryptStream(QByteArray &stream) const;

    // The password a spreadsheet program uses when a file is protected without
    // a user password (write protection only).
    static QString defaultPassword() { return QStringLiteral("VelvetSweatshop"); }

private:
    XlsCipher() = default;
    QByteArray blockKey(quint32 block) const;
    bool rc4(const QByteArray &key, const char *in, char *out, int length) const;

    Scheme m_scheme = Scheme::Rc4;
    QByteArray m_salt;
    QByteArray m_encryptedVerifier;
    QByteArray m_encryptedVerifierHash;
    int m_keyBytes = 16; // CryptoAPI: bytes of the hash used as key
    QByteArray m_baseKey; // derived from the password
};

} // namespace wb::xls
