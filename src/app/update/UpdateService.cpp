#include "UpdateService.h"

#include "ProgramText.h"
#include "Scramble.h"
#include "Universal.h"

#include <QRegularExpression>
#include <QUrlQuery>

namespace {

// The defaults, scrambled (each with a key of its own).
constexpr qint32 kQueryKey = 37;
constexpr char kQueryAddress[]
    = "142155156153157101091092163159148146166152098164168173157165104164176108175180169175"
      "166181179116188172186188179186186";
constexpr qint32 kDownloadKey = 41;
constexpr char kDownloadBase[]
    = "146159160157161105095096167163152150170156102168172177161169108168180112179184173179"
      "170185183120174186195187186190177181129";
constexpr qint32 kUserAgentKey = 53;
constexpr char kUserAgent[] = "135172161167158173171146174163161181167114117115119117120";

const QLatin1String kMarker("QUINDRO_UPDATE:1");

bool isWebAddress(const QUrl &url)
{
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
        && !url.host().isEmpty();
}

} // namespace

UpdateSettings UpdateSettings::defaults()
{
    UpdateSettings s;
    s.queryAddress = QUrl(Descramble(kQueryKey, QLatin1String(kQueryAddress)));
    s.downloadBase = QUrl(Descramble(kDownloadKey, QLatin1String(kDownloadBase)));
    s.userAgent = Descramble(kUserAgentKey, QLatin1String(kUserAgent));
    return s;
}

bool UpdateSettings::fromEnvironment(UpdateSettings *settings, QString *error)
{
    UpdateSettings s = defaults();
    const QString agent = qEnvironmentVariable("QUINDRO_UPDATE_USER_AGENT").trimmed();
    if (!agent.isEmpty())
        s.userAgent = agent;
    const QString service = qEnvironmentVariable("QUINDRO_UPDATE_SERVICE").trimmed();
    if (service.compare(QLatin1String("off"), Qt::CaseInsensitive) == 0) {
        s.enabled = false;
        s.queryAddress.clear();
        s.downloadBase.clear();
    } else if (!service.isEmpty()) {
        const QUrl base(Slash(service));
        if (!isWebAddress(base) || base.hasQuery() || base.hasFragment()) {
            if (error)
                *error = ProgramText(ProgramTextId::UpdateServiceAddress, service);
            return false;
        }
        s.queryAddress = base.resolved(QUrl(QStringLiteral("version")));
        s.downloadBase = base.resolved(QUrl(QStringLiteral("download/")));
    }
    *settings = s;
    return true;
}

namespace UpdateService {

QUrl queryUrl(const UpdateSettings &settings, const QString &runningVersion)
{
    QUrl url = settings.queryAddress;
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("program"), QStringLiteral("Quindro"));
    query.addQueryItem(QStringLiteral("version"), runningVersion);
    url.setQuery(query);
    return url;
}

bool parseAnswer(const QByteArray &body, UpdateAnswer *answer, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = ProgramText(ProgramTextId::UpdateAnswerNotUnderstood, why);
        return false;
    };
    if (body.size() > kMaxAnswerBytes)
        return fail(ProgramText(ProgramTextId::UpdateAnswerTooLong, kMaxAnswerBytes));
    QByteArray text = body;
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    for (const char c : std::as_const(text)) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\n' && c != '\r' && c != '\t') || u >= 0x7F)
            return fail(ProgramText(ProgramTextId::UpdateAnswerNotText));
    }
    bool marked = false;
    QString version;
    for (const QByteArray &raw : text.split('\n')) {
        const QString line = QString::fromLatin1(raw).trimmed();
        if (line.isEmpty())
            continue;
        if (!marked) {
            if (line != kMarker)
                return fail(ProgramText(ProgramTextId::UpdateAnswerNoMarker, kMarker));
            marked = true;
            continue;
        }
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon > 0 && line.left(colon) == QLatin1String("VERSION"))
            version = line.mid(colon + 1).trimmed();
    }
    if (!marked)
        return fail(ProgramText(ProgramTextId::UpdateAnswerEmpty));
    if (version.isNull())
        return fail(ProgramText(ProgramTextId::UpdateAnswerNoVersion));
    static const QRegularExpression form(QStringLiteral("^(\\d{1,4})\\.(\\d{1,4})\\.(\\d{1,4})$"));
    const QRegularExpressionMatch m = form.match(version);
    if (!m.hasMatch())
        return fail(ProgramText(ProgramTextId::UpdateAnswerBadVersion, version));
    // Numbers are written without leading zeros, so the archive name is unique.
    const QString normal = QStringLiteral("%1.%2.%3")
                               .arg(m.captured(1).toInt())
                               .arg(m.captured(2).toInt())
                               .arg(m.captured(3).toInt());
    answer->versionText = normal;
    answer->n = m.captured(1).toInt();
    return true;
}

QString archiveName(const QString &versionText)
{
    return QStringLiteral("SetupQuindro_Mac_") + versionText + QStringLiteral(".zip");
}

QUrl downloadUrl(const UpdateSettings &settings, const QString &majorVersion, const QString &archiveName)
{
    return settings.downloadBase.resolved(QUrl(majorVersion + QLatin1Char('/') + archiveName));
}

} // namespace UpdateService
