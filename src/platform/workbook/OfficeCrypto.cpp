#include "OfficeCrypto.h"

namespace wb {

OfficeCrypto::Container OfficeCrypto::containerKind(const QByteArray &)
{
    return Container::Other;
}

bool OfficeCrypto::decrypt(const QByteArray &, const QString &, QByteArray *, Scheme *, const QString &, Error *error)
{
    return fail(error, ErrorCode::UnsupportedFormat, QStringLiteral("Not yet."));
}

bool OfficeCrypto::decryptWithPrompt(const QByteArray &, const std::function<bool(QString *)> &, QByteArray *,
                                     QString *, Scheme *, const QString &, Error *error)
{
    return fail(error, ErrorCode::UnsupportedFormat, QStringLiteral("Not yet."));
}

bool OfficeCrypto::encrypt(const QByteArray &, const QString &, Scheme, QByteArray *, Error *error)
{
    return fail(error, ErrorCode::WriteFailed, QStringLiteral("Not yet."));
}

} // namespace wb
