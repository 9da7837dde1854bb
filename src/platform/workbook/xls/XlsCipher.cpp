#include "XlsCipher.h"

#include "BiffRecord.h"

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <QCryptographicHash>

namespace wb::xls {

namespace {

constexpr int BlockSize = 1024;

// RC4 lives in OpenSSL 3's legacy provider. It is loaded into a library
// context of our own so that the rest of the program keeps the default policy.
struct LegacyRc4
{
    OSSL_LIB_CTX *context = nullptr;
    OSSL_PROVIDER *legacy = nullptr;
    OSSL_PROVIDER *base = nullptr;
    EVP_CIPHER *cipher = nullptr;

    LegacyRc4()
    {
        context = OSSL_LIB_CTX_new();
        if (!context)
            return;
        legacy = OSSL_PROVIDER_load(context, "legacy");
        base = OSSL_PROVIDER_load(context, "default");
        if (legacy && base)
            cipher = EVP_CIPHER_fetch(context, "RC4", nullptr);
    }
    ~LegacyRc4()
    {
        EVP_CIPHER_free(cipher);
        if (legacy)
            OSSL_PROVIDER_unload(legacy);
        if (base)
            OSSL_PROVIDER_unload(base);
        OSSL_LIB_CTX_free(context);
    }
};

const EVP_CIPHER *rc4Cipher()
{
    static LegacyRc4 instance;
    return instance.cipher;
}

QByteArray hash(QCryptographicHash::Algorithm algorithm, const QByteArray &data)
{
    return QCryptographicHash::hash(data, algorithm);
}

QByteArray littleEndian32(quint32 v)
{
    QByteArray b(4, Qt::Uninitialized);
    biff::put32(reinterpret_cast<uchar *>(b.data()), v);
    return b;
}

QByteArray utf16le(const QString &s)
{
    QByteArray b;
    b.reserve(s.size() * 2);
    for (QChar c : s) {
        b.append(char(c.unicode() & 0xFF));
        b.append(char(c.unicode() >> 8));
    }
    return b;
}

} // namespace

XlsCipher::~XlsCipher() = default;

std::unique_ptr<XlsCipher> XlsCipher::fromFilePass(const QByteArray &body, Message *error)
{
    const auto *p = reinterpret_cast<const uchar *>(body.constData());
    const qsizetype n = body.size();
    if (n < 2) {
        *error = Message(MessageId::XlsEncryptionRecordTruncated);
        return nullptr;
    }
    const quint16 type = biff::u16(p);
    if (type == 0) {
        *error = Message(MessageId::XlsXorObfuscation);
        return nullptr;
    }
    if (type != 1 || n < 6) {
        *error = Message(MessageId::XlsUnknownEncryptionType, { type });
        return nullptr;
    }
    std::unique_ptr<XlsCipher> cipher(new XlsCipher);
    const quint16 major = biff::u16(p + 2);
    const quint16 minor = biff::u16(p + 4);
    if (major == 1 && minor == 1) {
        if (n < 6 + 48) {
            *error = Message(MessageId::XlsEncryptionRecordTruncated);
            return nullptr;
        }
        cipher->m_scheme = Scheme::Rc4;
        cipher->m_salt = body.mid(6, 16);
        cipher->m_encryptedVerifier = body.mid(22, 16);
        cipher->m_encryptedVerifierHash = body.mid(38, 16);
        return cipher;
    }
    if ((major == 2 || major == 3 || major == 4) && minor == 2) {
        // Flags (4), header size (4), header, then the verifier.
        if (n < 14) {
            *error = Message(MessageId::XlsEncryptionRecordTruncated);
            return nullptr;
        }
        const quint32 headerSize = biff::u32(p + 10);
        const qint64 headerAt = 14;
        if (headerSize < 32 || headerAt + qint64(headerSize) + 60 > n) {
            *error = Message(MessageId::XlsEncryptionRecordTruncated);
            return nullptr;
        }
        const quint32 algId = biff::u32(p + headerAt + 8);
        const quint32 algIdHash = biff::u32(p + headerAt + 12);
        quint32 keySize = biff::u32(p + headerAt + 16);
        if ((algId != 0 && algId != 0x6801) || (algIdHash != 0 && algIdHash != 0x8004)) {
            *error = Message(MessageId::XlsUnsupportedAlgorithm, { QString::number(algId, 16) });
            return nullptr;
        }
        if (keySize == 0)
            keySize = 40;
        if (keySize < 40 || keySize > 128 || keySize % 8 != 0) {
            *error = Message(MessageId::XlsUnsupportedKeySize, { keySize });
            return nullptr;
        }
        const qint64 v = headerAt + headerSize;
        const quint32 saltSize = biff::u32(p + v);
        const quint32 hashSize = biff::u32(p + v + 36);
        if (saltSize != 16 || hashSize != 20) {
            *error = Message(MessageId::XlsUnexpectedVerifier);
            return nullptr;
        }
        cipher->m_scheme = Scheme::Rc4CryptoApi;
        cipher->m_keyBytes = int(keySize / 8);
        cipher->m_salt = body.mid(v + 4, 16);
        cipher->m_encryptedVerifier = body.mid(v + 20, 16);
        cipher->m_encryptedVerifierHash = body.mid(v + 40, 20);
        return cipher;
    }
    *error = Message(MessageId::XlsUnknownRc4Version, { major, minor });
    return nullptr;
}

bool XlsCipher::setPassword(const QString &password, Message *error)
{
    if (!rc4Cipher()) {
        *error = Message(MessageId::Rc4Unavailable);
        return false;
    }
    const QByteArray pw = utf16le(password.left(255));
    if (m_scheme == Scheme::Rc4) {
        const QByteArray h0 = hash(QCryptographicHash::Md5, pw).left(5);
        QByteArray buffer;
        buffer.reserve(qsizetype(16) * 21);
        for (int i = 0; i < 16; ++i)
            buffer += h0 + m_salt;
        m_baseKey = hash(QCryptographicHash::Md5, buffer).left(5);
    } else {
        m_baseKey = hash(QCryptographicHash::Sha1, m_salt + pw);
    }
    const QByteArray encrypted = m_encryptedVerifier + m_encryptedVerifierHash;
    QByteArray plain(encrypted.size(), Qt::Uninitialized);
    if (!rc4(blockKey(0), encrypted.constData(), plain.data(), int(encrypted.size()))) {
        *error = Message(MessageId::Rc4Failed);
        return false;
    }
    const QByteArray verifier = plain.left(16);
    const QByteArray expected = plain.mid(16);
    const QByteArray actual = m_scheme == Scheme::Rc4 ? hash(QCryptographicHash::Md5, verifier)
                                                      : hash(QCryptographicHash::Sha1, verifier);
    if (actual != expected) {
        m_baseKey.clear();
        *error = Message(MessageId::XlsWrongPassword);
        return false;
    }
    return true;
}

QByteArray XlsCipher::blockKey(quint32 block) const
{
    if (m_scheme == Scheme::Rc4)
        return hash(QCryptographicHash::Md5, m_baseKey + littleEndian32(block));
    QByteArray key = hash(QCryptographicHash::Sha1, m_baseKey + littleEndian32(block));
    if (m_keyBytes == 5)
        return key.left(5) + QByteArray(11, '\0');
    return key.left(m_keyBytes);
}

bool XlsCipher::rc4(const QByteArray &key, const char *in, char *out, int length) const
{
    const EVP_CIPHER *cipher = rc4Cipher();
    if (!cipher)
        return false;
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    if (!ctx)
        return false;
    bool ok = EVP_EncryptInit_ex2(ctx, cipher, nullptr, nullptr, nullptr)
        && EVP_CIPHER_CTX_set_key_length(ctx, int(key.size()))
        && EVP_EncryptInit_ex2(
            ctx, nullptr, reinterpret_cast<const uchar *>(key.constData()), nullptr, nullptr);
    int written = 0;
    ok = ok
        && EVP_EncryptUpdate(
            ctx, reinterpret_cast<uchar *>(out), &written, reinterpret_cast<const uchar *>(in), length)
        && written == length;
    EVP_CIPHER_CTX_free(ctx);
    return ok;
}

void XlsCipher::cryptStream(QByteArray &stream) const
{
    auto *data = reinterpret_cast<uchar *>(stream.data());
    const qint64 size = stream.size();
    static const char zeros[BlockSize] = {};
    char keystream[BlockSize];
    qint64 currentBlock = -1;
    auto xorRange = [&](qint64 from, qint64 to) {
        for (qint64 pos = from; pos < to;) {
            const qint64 block = pos / BlockSize;
            if (block != currentBlock) {
                rc4(blockKey(quint32(block)), zeros, keystream, BlockSize);
                currentBlock = block;
            }
            const qint64 end = std::min(to, (block + 1) * BlockSize);
            for (; pos < end; ++pos)
                data[pos] ^= uchar(keystream[pos % BlockSize]);
        }
    };
    qint64 pos = 0;
    while (pos + 4 <= size) {
        const quint16 id = biff::u16(data + pos);
        const qint64 length = biff::u16(data + pos + 2);
        qint64 from = pos + 4;
        const qint64 to = std::min(size, from + length);
        if (id == biff::BoundSheet)
            from += 4; // the sheet position stays readable
        if (!biff::isClearRecord(id) && from < to)
            xorRange(from, to);
        pos += 4 + length;
    }
}

} // namespace wb::xls
