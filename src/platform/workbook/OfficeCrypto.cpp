#include "OfficeCrypto.h"
#include "CompoundFileCheck.h"
#include "GsfRead.h"

#include "XmlScanner.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <QLocale>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

namespace wb {

namespace {

constexpr qint64 kMaxInfoBytes = 1024 * 1024;
// The most password hashing rounds an Agile header may ask for; the format allows
// no more, and every open and save of such a file spends them twice over.
constexpr qint64 kMaxSpinCount = 10000000;
// Standard encryption always hashes the password this many rounds.
constexpr int kStandardSpinCount = 50000;
constexpr int kSegment = 4096;

const QByteArray kBlockVerifierInput = QByteArray::fromHex("fea7d2763b4b9e79");
const QByteArray kBlockVerifierValue = QByteArray::fromHex("d7aa0f6d3061344e");
const QByteArray kBlockKeyValue = QByteArray::fromHex("146e0be7abacd0d6");
const QByteArray kBlockHmacKey = QByteArray::fromHex("5fb2ad010cb9e1f6");
const QByteArray kBlockHmacValue = QByteArray::fromHex("a0677f02b22c8433");

void initGsf()
{
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });
}

template<class T>
struct GObjectDeleter
{
    void operator()(T *p) const
    {
        if (p)
            g_object_unref(p);
    }
};
template<class T>
using GPtr = std::unique_ptr<T, GObjectDeleter<T>>;

struct Ole
{
    GPtr<GsfInput> input;
    GPtr<GsfInfile> root;
};

bool openOle(const QByteArray &file, Ole *ole)
{
    if (!CompoundFileCheck::check(file, nullptr))
        return false;
    initGsf();
    ole->input.reset(gsf_input_memory_new(reinterpret_cast<const guint8 *>(file.constData()), file.size(), FALSE));
    if (!ole->input)
        return false;
    GError *err = nullptr;
    ole->root.reset(gsf_infile_msole_new(ole->input.get(), &err));
    if (err)
        g_error_free(err);
    return ole->root != nullptr;
}


bool readStream(GsfInfile *root, const char *name, qint64 limit, QByteArray *out)
{
    GPtr<GsfInput> child(gsf_infile_child_by_name(root, name));
    return child && readGsfInput(child.get(), limit, out);
}

const EVP_MD *digest(const QString &name)
{
    const QString n = name.toUpper().remove(u'-');
    if (n == QLatin1String("SHA1"))
        return EVP_sha1();
    if (n == QLatin1String("SHA256"))
        return EVP_sha256();
    if (n == QLatin1String("SHA384"))
        return EVP_sha384();
    if (n == QLatin1String("SHA512"))
        return EVP_sha512();
    return nullptr;
}

QByteArray hashOf(const EVP_MD *md, const QByteArray &a, const QByteArray &b = {})
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(ctx, md, nullptr);
    EVP_DigestUpdate(ctx, a.constData(), size_t(a.size()));
    if (!b.isEmpty())
        EVP_DigestUpdate(ctx, b.constData(), size_t(b.size()));
    EVP_DigestFinal_ex(ctx, out, &len);
    EVP_MD_CTX_free(ctx);
    return QByteArray(reinterpret_cast<const char *>(out), int(len));
}

QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray fitted(QByteArray b, int size, char pad)
{
    if (b.size() > size)
        b.truncate(size);
    while (b.size() < size)
        b.append(pad);
    return b;
}

const EVP_CIPHER *aes(int keyBytes, bool cbc)
{
    switch (keyBytes) {
    case 16:
        return cbc ? EVP_aes_128_cbc() : EVP_aes_128_ecb();
    case 24:
        return cbc ? EVP_aes_192_cbc() : EVP_aes_192_ecb();
    case 32:
        return cbc ? EVP_aes_256_cbc() : EVP_aes_256_ecb();
    default:
        return nullptr;
    }
}

// AES without padding over data whose size is a multiple of 16.
bool crypt(bool encrypt, bool cbc, const QByteArray &key, const QByteArray &iv, const char *data, qsizetype size,
           char *out)
{
    const EVP_CIPHER *cipher = aes(int(key.size()), cbc);
    if (!cipher || size % 16 != 0)
        return false;
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    int len = 0;
    int tail = 0;
    const bool ok = EVP_CipherInit_ex(ctx, cipher, nullptr, reinterpret_cast<const unsigned char *>(key.constData()),
                                      cbc ? reinterpret_cast<const unsigned char *>(iv.constData()) : nullptr,
                                      encrypt ? 1 : 0)
        && EVP_CIPHER_CTX_set_padding(ctx, 0)
        && EVP_CipherUpdate(ctx, reinterpret_cast<unsigned char *>(out), &len,
                            reinterpret_cast<const unsigned char *>(data), int(size))
        && EVP_CipherFinal_ex(ctx, reinterpret_cast<unsigned char *>(out) + len, &tail);
    EVP_CIPHER_CTX_free(ctx);
    return ok;
}

QByteArray crypt(bool encrypt, bool cbc, const QByteArray &key, const QByteArray &iv, const QByteArray &data)
{
    QByteArray out(data.size(), '\0');
    if (!crypt(encrypt, cbc, key, iv, data.constData(), data.size(), out.data()))
        return {};
    return out;
}

QByteArray padded(QByteArray b, int block)
{
    while (b.size() % block)
        b.append('\0');
    return b;
}

QByteArray randomBytes(int n)
{
    QByteArray b(n, '\0');
    RAND_bytes(reinterpret_cast<unsigned char *>(b.data()), n);
    return b;
}

QByteArray passwordBytes(const QString &password)
{
    QByteArray b;
    for (QChar c : password) {
        b.append(char(c.unicode() & 0xFF));
        b.append(char(c.unicode() >> 8));
    }
    return b;
}

// What the Agile EncryptionInfo XML holds.
struct Agile
{
    int keyBits = 0;
    int blockSize = 16;
    int hashSize = 0;
    QString hash;
    QByteArray keySalt;
    // password key encryptor
    qint64 spinCount = 0; // kMaxSpinCount + 1 stands for every count past the limit
    bool spinCountRead = false;
    int pwKeyBits = 0;
    int pwBlockSize = 16;
    int pwHashSize = 0;
    QString pwHash;
    QByteArray pwSalt;
    QByteArray encVerifierInput;
    QByteArray encVerifierValue;
    QByteArray encKeyValue;
};

bool parseAgile(const QByteArray &xmlBytes, Agile *a)
{
    XmlScanner xml{std::string_view(xmlBytes.constData(), size_t(xmlBytes.size()))};
    auto text = [&](const char *n) { return QString::fromUtf8(xml.attribute(n).data(), qsizetype(xml.attribute(n).size())); };
    auto bytes = [&](const char *n) {
        return QByteArray::fromBase64(QByteArray(xml.attribute(n).data(), qsizetype(xml.attribute(n).size())));
    };
    bool sawKey = false;
    bool sawPassword = false;
    for (;;) {
        const XmlScanner::Token t = xml.next();
        if (t == XmlScanner::Eof)
            break;
        if (t == XmlScanner::Error)
            return false;
        if (t != XmlScanner::Start)
            continue;
        if (xml.name() == "keyData") {
            sawKey = true;
            a->keyBits = text("keyBits").toInt();
            a->blockSize = text("blockSize").toInt();
            a->hashSize = text("hashSize").toInt();
            a->hash = text("hashAlgorithm");
            a->keySalt = bytes("saltValue");
            if (text("cipherAlgorithm") != QLatin1String("AES") || text("cipherChaining") != QLatin1String("ChainingModeCBC"))
                return false;
        } else if (xml.name() == "encryptedKey" && !sawPassword) {
            sawPassword = true;
            // Read wide, so that a count past the limit is told as such rather
            // than wrapped or taken as 0.
            const qlonglong spins = text("spinCount").toLongLong(&a->spinCountRead);
            a->spinCount = a->spinCountRead && spins >= 0 ? std::min<qlonglong>(spins, kMaxSpinCount + 1) : -1;
            a->pwKeyBits = text("keyBits").toInt();
            a->pwBlockSize = text("blockSize").toInt();
            a->pwHashSize = text("hashSize").toInt();
            a->pwHash = text("hashAlgorithm");
            a->pwSalt = bytes("saltValue");
            a->encVerifierInput = bytes("encryptedVerifierHashInput");
            a->encVerifierValue = bytes("encryptedVerifierHashValue");
            a->encKeyValue = bytes("encryptedKeyValue");
            if (text("cipherAlgorithm") != QLatin1String("AES"))
                return false;
        }
    }
    return sawKey && sawPassword && a->blockSize == 16 && a->pwBlockSize == 16 && digest(a->hash)
        && digest(a->pwHash) && aes(a->keyBits / 8, true) && aes(a->pwKeyBits / 8, true) && !a->keySalt.isEmpty()
        && !a->pwSalt.isEmpty() && a->hashSize > 0
        && a->hashSize <= 64 && a->pwHashSize > 0 && a->pwHashSize <= 64;
}

// Reads an Agile header; false with the reason when it is one this program does
// not open. Told before any password is asked or any key derived from one.
bool readAgile(const QByteArray &info, Agile *a, const QString &name, Error *error)
{
    if (!parseAgile(info.mid(8), a))
        return fail(error, ErrorCode::UnsupportedFormat, MessageId::EncryptionNotRead, { name });
    if (!a->spinCountRead || a->spinCount < 0)
        return fail(error, ErrorCode::Damaged, MessageId::FileNamedSentence, { name, Message(MessageId::IsDamaged, { MessageId::EncryptionSpinUnreadable }) });
    if (a->spinCount > kMaxSpinCount)
        return fail(error, ErrorCode::Damaged, MessageId::FileNamedSentence,
                    { name, Message(MessageId::IsDamaged, { Message(MessageId::EncryptionSpinTooHigh, { kMaxSpinCount }) }) });
    return true;
}

// The last hash spun, told by its first round (which holds the salt and the
// password) and its count: a save decrypts the file the open decrypted, with the
// same salt and password, and at the highest count the rounds take seconds.
struct SpunHash
{
    const EVP_MD *md = nullptr;
    QByteArray first;
    qint64 spinCount = -1;
    QByteArray hash;
};
std::mutex lastSpunMutex;
SpunHash lastSpun;

QByteArray spinRounds(const EVP_MD *md, const QByteArray &first, qint64 spinCount);

// The password hash: H0 = hash(salt + password), then H(n+1) = hash(n + H(n))
// spinCount times.
QByteArray spunPasswordHash(const EVP_MD *md, const QByteArray &salt, const QString &password, qint64 spinCount)
{
    const QByteArray first = hashOf(md, salt, passwordBytes(password));
    {
        std::lock_guard<std::mutex> lock(lastSpunMutex);
        if (lastSpun.md == md && lastSpun.spinCount == spinCount && !first.isEmpty() && lastSpun.first == first)
            return lastSpun.hash;
    }
    const QByteArray hash = spinRounds(md, first, spinCount);
    if (!hash.isEmpty()) {
        std::lock_guard<std::mutex> lock(lastSpunMutex);
        lastSpun = {md, first, spinCount, hash};
    }
    return hash;
}

// At the highest count the rounds are most of the time an open takes: each round
// starts from a copy of one initialised context (a fraction of the cost of
// initialising anew) and hashes in place in one buffer.
QByteArray spinRounds(const EVP_MD *md, const QByteArray &first, qint64 spinCount)
{
    const int size = int(first.size());
    unsigned char round[4 + EVP_MAX_MD_SIZE];
    std::memcpy(round + 4, first.constData(), size_t(size));
    EVP_MD_CTX *fresh = EVP_MD_CTX_new();
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    bool ok = fresh && ctx && EVP_DigestInit_ex(fresh, md, nullptr);
    for (qint64 i = 0; ok && i < spinCount; ++i) {
        qToLittleEndian(quint32(i), round);
        ok = EVP_MD_CTX_copy_ex(ctx, fresh) && EVP_DigestUpdate(ctx, round, size_t(4 + size))
            && EVP_DigestFinal_ex(ctx, round + 4, nullptr);
    }
    EVP_MD_CTX_free(ctx);
    EVP_MD_CTX_free(fresh);
    // A failed round leaves no key at all rather than a wrong one.
    return ok ? QByteArray(reinterpret_cast<const char *>(round + 4), size) : QByteArray();
}

QByteArray agileKey(const EVP_MD *md, const QByteArray &h, const QByteArray &block, int keyBytes)
{
    return fitted(hashOf(md, h, block), keyBytes, 0x36);
}

// The package stream: its size, then 4096-byte segments each with its own IV.
bool agileData(bool encrypt, const QByteArray &key, const EVP_MD *md, const QByteArray &keySalt, const char *data,
               qsizetype size, QByteArray *out)
{
    out->resize(size);
    for (qsizetype at = 0, i = 0; at < size; at += kSegment, ++i) {
        const qsizetype n = std::min<qsizetype>(kSegment, size - at);
        const QByteArray iv = fitted(hashOf(md, keySalt, le32(quint32(i))), 16, 0x36);
        if (!crypt(encrypt, true, key, iv, data + at, n, out->data() + at))
            return false;
    }
    return true;
}

bool decryptAgile(const QByteArray &info, const QByteArray &stream, const QString &password, QByteArray *package,
                  OfficeCrypto::Params *params, Error *error, const QString &name)
{
    Agile a;
    if (!readAgile(info, &a, name, error))
        return false;
    const EVP_MD *pwMd = digest(a.pwHash);
    const QByteArray h = spunPasswordHash(pwMd, a.pwSalt, password, a.spinCount);
    if (h.isEmpty())
        return fail(error, ErrorCode::Damaged, MessageId::FileNamedSentence, { name, Message(MessageId::IsDamaged, { MessageId::ContentNotDecrypted }) });
    const QByteArray iv = fitted(a.pwSalt, 16, 0x36);
    const int pwKeyBytes = a.pwKeyBits / 8;
    const QByteArray input = crypt(false, true, agileKey(pwMd, h, kBlockVerifierInput, pwKeyBytes), iv,
                                   padded(a.encVerifierInput, 16));
    const QByteArray value = crypt(false, true, agileKey(pwMd, h, kBlockVerifierValue, pwKeyBytes), iv,
                                   padded(a.encVerifierValue, 16));
    if (input.isEmpty() || value.size() < a.pwHashSize
        || hashOf(pwMd, input.left(a.pwSalt.size())).left(a.pwHashSize) != value.left(a.pwHashSize))
        return fail(error, ErrorCode::WrongPassword, MessageId::FileNamedSentence,
                    { name, Message(MessageId::CannotBeOpened, { MessageId::PasswordNotCorrect }) });
    const QByteArray secret = crypt(false, true, agileKey(pwMd, h, kBlockKeyValue, pwKeyBytes), iv,
                                    padded(a.encKeyValue, 16)).left(a.keyBits / 8);
    if (secret.size() != a.keyBits / 8 || stream.size() < 8)
        return fail(error, ErrorCode::Damaged, MessageId::FileNamedSentence, { name, Message(MessageId::IsDamaged, { MessageId::EncryptionDataBroken }) });
    const quint64 size = qFromLittleEndian<quint64>(stream.constData());
    const qsizetype body = stream.size() - 8;
    if (size > quint64(body))
        return fail(error, ErrorCode::Damaged, MessageId::FileNamedSentence, { name, Message(MessageId::IsDamaged, { MessageId::EncryptedContentCut }) });
    QByteArray plain;
    if (!agileData(false, secret, digest(a.hash), a.keySalt, stream.constData() + 8, body - body % 16, &plain))
        return fail(error, ErrorCode::Damaged, MessageId::FileNamedSentence, { name, Message(MessageId::IsDamaged, { MessageId::ContentNotDecrypted }) });
    plain.truncate(qsizetype(size));
    *package = plain;
    params->scheme = OfficeCrypto::Scheme::Agile;
    params->keyBits = a.keyBits;
    params->hash = a.hash;
    params->spinCount = int(a.spinCount);
    return true;
}

QByteArray standardKey(const QByteArray &salt, const QString &password, int keyBytes)
{
    const EVP_MD *md = EVP_sha1();
    const QByteArray spun = spunPasswordHash(md, salt, password, kStandardSpinCount);
    if (spun.isEmpty())
        return {};
    const QByteArray h = hashOf(md, spun, le32(0));
    QByteArray b1(64, 0x36);
    QByteArray b2(64, 0x5c);
    for (int i = 0; i < h.size(); ++i) {
        b1[i] = char(b1[i] ^ h[i]);
        b2[i] = char(b2[i] ^ h[i]);
    }
    return QByteArray(hashOf(md, b1) + hashOf(md, b2)).left(keyBytes);
}

bool decryptStandard(const QByteArray &info, const QByteArray &stream, const QString &password, QByteArray *package,
                     OfficeCrypto::Params *params, Error *error, const QString &name)
{
    auto broken = [&] {
        return fail(error, ErrorCode::Damaged, MessageId::FileNamedSentence, { name, Message(MessageId::IsDamaged, { MessageId::EncryptionDataBroken }) });
    };
    if (info.size() < 12)
        return broken();
    const quint32 headerSize = qFromLittleEndian<quint32>(info.constData() + 8);
    if (headerSize < 32 || qint64(headerSize) + 12 + 4 + 16 + 16 + 4 + 32 > info.size())
        return broken();
    const char *header = info.constData() + 12;
    const quint32 algId = qFromLittleEndian<quint32>(header + 8);
    const quint32 keyBits = qFromLittleEndian<quint32>(header + 16);
    if ((algId != 0x660E && algId != 0x660F && algId != 0x6610) || !aes(int(keyBits / 8), false))
        return fail(error, ErrorCode::UnsupportedFormat, MessageId::EncryptionNotRead, { name });
    const char *verifier = header + headerSize;
    const quint32 saltSize = qFromLittleEndian<quint32>(verifier);
    if (saltSize != 16)
        return broken();
    const QByteArray salt(verifier + 4, 16);
    const QByteArray encVerifier(verifier + 20, 16);
    const QByteArray encHash(verifier + 40, 32);
    const QByteArray key = standardKey(salt, password, int(keyBits / 8));
    const QByteArray v = crypt(false, false, key, {}, encVerifier);
    const QByteArray vh = crypt(false, false, key, {}, encHash);
    if (v.isEmpty() || hashOf(EVP_sha1(), v) != vh.left(20))
        return fail(error, ErrorCode::WrongPassword, MessageId::FileNamedSentence,
                    { name, Message(MessageId::CannotBeOpened, { MessageId::PasswordNotCorrect }) });
    if (stream.size() < 8)
        return broken();
    const quint64 size = qFromLittleEndian<quint64>(stream.constData());
    const qsizetype body = stream.size() - 8;
    if (size > quint64(body))
        return fail(error, ErrorCode::Damaged, MessageId::FileNamedSentence, { name, Message(MessageId::IsDamaged, { MessageId::EncryptedContentCut }) });
    QByteArray plain(body - body % 16, '\0');
    if (!crypt(false, false, key, {}, stream.constData() + 8, plain.size(), plain.data()))
        return broken();
    plain.truncate(qsizetype(size));
    *package = plain;
    params->scheme = OfficeCrypto::Scheme::Standard;
    params->keyBits = int(keyBits);
    return true;
}

// Copies every stream and storage of src except the two encryption streams.
bool copyTree(GsfInfile *src, GsfOutfile *dst, bool top)
{
    const int n = gsf_infile_num_children(src);
    for (int i = 0; i < n; ++i) {
        const char *name = gsf_infile_name_by_index(src, i);
        if (!name)
            continue;
        if (top && (std::strcmp(name, "EncryptionInfo") == 0 || std::strcmp(name, "EncryptedPackage") == 0))
            continue;
        GPtr<GsfInput> child(gsf_infile_child_by_index(src, i));
        if (!child)
            return false;
        const bool storage = GSF_IS_INFILE(child.get()) && gsf_infile_num_children(GSF_INFILE(child.get())) >= 0;
        GPtr<GsfOutput> out(gsf_outfile_new_child(dst, name, storage));
        if (!out)
            return false;
        bool ok;
        if (storage) {
            ok = copyTree(GSF_INFILE(child.get()), GSF_OUTFILE(out.get()), false);
        } else {
            QByteArray bytes;
            ok = readGsfInput(child.get(), qint64(64) * 1024 * 1024, &bytes)
                && gsf_output_write(out.get(), size_t(bytes.size()), reinterpret_cast<const guint8 *>(bytes.constData()));
        }
        if (!gsf_output_close(out.get()) || !ok)
            return false;
    }
    return true;
}

bool writeStream(GsfOutfile *root, const char *name, const QByteArray &bytes)
{
    GPtr<GsfOutput> out(gsf_outfile_new_child(root, name, FALSE));
    if (!out)
        return false;
    const bool ok = gsf_output_write(out.get(), size_t(bytes.size()), reinterpret_cast<const guint8 *>(bytes.constData()));
    return gsf_output_close(out.get()) && ok;
}

} // namespace

OfficeCrypto::Container OfficeCrypto::containerKind(const QByteArray &file)
{
    if (!file.startsWith(QByteArrayLiteral("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")))
        return Container::NotOle;
    Ole ole;
    if (!openOle(file, &ole))
        return Container::Damaged;
    auto has = [&](const char *name) {
        GPtr<GsfInput> child(gsf_infile_child_by_name(ole.root.get(), name));
        return child != nullptr;
    };
    if (has("EncryptedPackage") && has("EncryptionInfo"))
        return Container::EncryptedPackage;
    if (has("Workbook") || has("Book") || has("WORKBOOK") || has("BOOK"))
        return Container::Xls;
    return Container::Other;
}

bool OfficeCrypto::decrypt(const QByteArray &file, const QString &password, QByteArray *package, Params *params,
                           const QString &name, Error *error)
{
    Ole ole;
    QByteArray info;
    QByteArray stream;
    if (!openOle(file, &ole) || !readStream(ole.root.get(), "EncryptionInfo", kMaxInfoBytes, &info)
        || !readStream(ole.root.get(), "EncryptedPackage", file.size(), &stream) || info.size() < 8)
        return fail(error, ErrorCode::Damaged, MessageId::FileNamedSentence, { name, Message(MessageId::IsDamaged, { MessageId::EncryptedPartsUnreadable }) });
    const quint16 major = qFromLittleEndian<quint16>(info.constData());
    const quint16 minor = qFromLittleEndian<quint16>(info.constData() + 2);
    if (major == 4 && minor == 4)
        return decryptAgile(info, stream, password, package, params, error, name);
    if ((major == 2 || major == 3 || major == 4) && minor == 2)
        return decryptStandard(info, stream, password, package, params, error, name);
    return fail(error, ErrorCode::UnsupportedFormat, MessageId::EncryptionVersionNotRead, { name, major, minor });
}

namespace {

// Whether the package's encryption is one this program reads, told from its
// header before a password is asked for it.
bool readableScheme(const QByteArray &file, const QString &name, Error *error)
{
    Ole ole;
    QByteArray info;
    if (!openOle(file, &ole) || !readStream(ole.root.get(), "EncryptionInfo", kMaxInfoBytes, &info) || info.size() < 8)
        return fail(error, ErrorCode::Damaged, MessageId::FileNamedSentence, { name, Message(MessageId::IsDamaged, { MessageId::EncryptedPartsUnreadable }) });
    const quint16 major = qFromLittleEndian<quint16>(info.constData());
    const quint16 minor = qFromLittleEndian<quint16>(info.constData() + 2);
    Agile agile;
    return !(major == 4 && minor == 4) || readAgile(info, &agile, name, error); // the rest is checked with the password
}

} // namespace

bool OfficeCrypto::decryptWithPrompt(const QByteArray &file, const std::function<bool(QString *)> &passwords,
                                     QByteArray *package, QString *password, Params *params, const QString &name,
                                     Error *error)
{
    if (!readableScheme(file, name, error))
        return false;
    QString candidate;
    if (!passwords || !passwords(&candidate))
        return fail(error, ErrorCode::PasswordCancelled, MessageId::OpeningCancelledNeedsPassword, { name });
    if (!decrypt(file, candidate, package, params, name, error))
        return false;
    *password = candidate;
    return true;
}

bool OfficeCrypto::encrypt(const QByteArray &package, const QString &password, const Params &params,
                           const QByteArray &original, QByteArray *file, Error *error)
{
    auto failed = [&](MessageId what) {
        return fail(error, ErrorCode::WriteFailed, MessageId::CannotEncrypt, { what });
    };
    QByteArray info;
    QByteArray stream(8, '\0');
    qToLittleEndian(quint64(package.size()), stream.data());
    const QByteArray body = padded(package, 16);
    if (params.scheme == Scheme::Agile) {
        const EVP_MD *md = digest(params.hash);
        const int keyBytes = params.keyBits / 8;
        if (!md || !aes(keyBytes, true))
            return failed(MessageId::EncryptUnknownAlgorithms);
        const int hashSize = EVP_MD_get_size(md);
        const QByteArray keySalt = randomBytes(16);
        const QByteArray pwSalt = randomBytes(16);
        const QByteArray secret = randomBytes(keyBytes);
        QByteArray data;
        if (!agileData(true, secret, md, keySalt, body.constData(), body.size(), &data))
            return failed(MessageId::EncryptContentFailed);
        stream += data;
        // Data integrity: an HMAC over the whole stream, its key and value encrypted.
        const QByteArray hmacKey = randomBytes(hashSize);
        unsigned char mac[EVP_MAX_MD_SIZE];
        unsigned int macLen = 0;
        HMAC(md, hmacKey.constData(), int(hmacKey.size()), reinterpret_cast<const unsigned char *>(stream.constData()),
             size_t(stream.size()), mac, &macLen);
        const QByteArray hmacValue(reinterpret_cast<const char *>(mac), int(macLen));
        const QByteArray encHmacKey = crypt(true, true, secret, fitted(hashOf(md, keySalt, kBlockHmacKey), 16, 0x36),
                                            padded(hmacKey, 16));
        const QByteArray encHmacValue = crypt(true, true, secret,
                                              fitted(hashOf(md, keySalt, kBlockHmacValue), 16, 0x36),
                                              padded(hmacValue, 16));
        // The password key encryptor.
        if (params.spinCount < 0 || params.spinCount > kMaxSpinCount)
            return failed(MessageId::EncryptSpinOutOfRange);
        const QByteArray h = spunPasswordHash(md, pwSalt, password, params.spinCount);
        if (h.isEmpty())
            return failed(MessageId::EncryptHashFailed);
        const QByteArray iv = pwSalt;
        const QByteArray verifierInput = randomBytes(16);
        const QByteArray encInput = crypt(true, true, agileKey(md, h, kBlockVerifierInput, keyBytes), iv, verifierInput);
        const QByteArray encValue = crypt(true, true, agileKey(md, h, kBlockVerifierValue, keyBytes), iv,
                                          padded(hashOf(md, verifierInput), 16));
        const QByteArray encKey = crypt(true, true, agileKey(md, h, kBlockKeyValue, keyBytes), iv, secret);
        if (encHmacKey.isEmpty() || encHmacValue.isEmpty() || encInput.isEmpty() || encValue.isEmpty() || encKey.isEmpty())
            return failed(MessageId::EncryptKeysFailed);
        const QString common = QStringLiteral("saltSize=\"16\" blockSize=\"16\" keyBits=\"%1\" hashSize=\"%2\" "
                                              "cipherAlgorithm=\"AES\" cipherChaining=\"ChainingModeCBC\" hashAlgorithm=\"%3\"")
                                   .arg(params.keyBits)
                                   .arg(hashSize)
                                   .arg(params.hash);
        const QString xml =
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
                           "<encryption xmlns=\"http://schemas.microsoft.com/office/2006/encryption\" "
                           "xmlns:p=\"http://schemas.microsoft.com/office/2006/keyEncryptor/password\" "
                           "xmlns:c=\"http://schemas.microsoft.com/office/2006/keyEncryptor/certificate\">"
                           "<keyData %1 saltValue=\"%2\"/>"
                           "<dataIntegrity encryptedHmacKey=\"%3\" encryptedHmacValue=\"%4\"/>"
                           "<keyEncryptors><keyEncryptor uri=\"http://schemas.microsoft.com/office/2006/keyEncryptor/password\">"
                           "<p:encryptedKey spinCount=\"%5\" %1 saltValue=\"%6\" encryptedVerifierHashInput=\"%7\" "
                           "encryptedVerifierHashValue=\"%8\" encryptedKeyValue=\"%9\"/>"
                           "</keyEncryptor></keyEncryptors></encryption>")
                .arg(common, QString::fromLatin1(keySalt.toBase64()), QString::fromLatin1(encHmacKey.toBase64()),
                     QString::fromLatin1(encHmacValue.toBase64()), QString::number(params.spinCount),
                     QString::fromLatin1(pwSalt.toBase64()), QString::fromLatin1(encInput.toBase64()),
                     QString::fromLatin1(encValue.toBase64()), QString::fromLatin1(encKey.toBase64()));
        info = QByteArray::fromHex("04000400") + le32(0x40) + xml.toUtf8();
    } else {
        const int keyBytes = params.keyBits / 8;
        if (!aes(keyBytes, false))
            return failed(MessageId::EncryptUnknownKeySize);
        const QByteArray salt = randomBytes(16);
        const QByteArray key = standardKey(salt, password, keyBytes);
        const QByteArray verifier = randomBytes(16);
        const QByteArray encVerifier = crypt(true, false, key, {}, verifier);
        const QByteArray encHash = crypt(true, false, key, {}, padded(hashOf(EVP_sha1(), verifier), 16));
        QByteArray data(body.size(), '\0');
        if (encVerifier.isEmpty() || encHash.isEmpty()
            || !crypt(true, false, key, {}, body.constData(), body.size(), data.data()))
            return failed(MessageId::EncryptContentFailed);
        stream += data;
        const quint32 algId = keyBytes == 16 ? 0x660E : keyBytes == 24 ? 0x660F : 0x6610;
        QByteArray csp;
        for (QChar c : QStringLiteral("Microsoft Enhanced RSA and AES Cryptographic Provider")) {
            csp.append(char(c.unicode()));
            csp.append('\0');
        }
        csp.append(2, '\0');
        const QByteArray header = le32(0x24) + le32(0) + le32(algId) + le32(0x8004) + le32(quint32(params.keyBits))
            + le32(0x18) + le32(0) + le32(0) + csp;
        info = QByteArray::fromHex("03000200") + le32(0x24) + le32(quint32(header.size())) + header + le32(16) + salt
            + encVerifier + le32(20) + encHash;
    }

    initGsf();
    GPtr<GsfOutput> memory(gsf_output_memory_new());
    GPtr<GsfOutfile> root(gsf_outfile_msole_new(memory.get()));
    if (!root)
        return failed(MessageId::ContainerNotCreated);
    Ole source;
    bool ok = true;
    if (openOle(original, &source))
        ok = copyTree(source.root.get(), root.get(), true);
    ok = ok && writeStream(root.get(), "EncryptionInfo", info) && writeStream(root.get(), "EncryptedPackage", stream);
    ok = gsf_output_close(GSF_OUTPUT(root.get())) && ok;
    // Closing the container closes its sink as well.
    if (!gsf_output_is_closed(memory.get()))
        ok = gsf_output_close(memory.get()) && ok;
    if (!ok)
        return failed(MessageId::ContainerNotWritten);
    const guint8 *bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory.get()));
    const gsf_off_t size = gsf_output_size(memory.get());
    *file = QByteArray(reinterpret_cast<const char *>(bytes), qsizetype(size));
    return true;
}

} // namespace wb
