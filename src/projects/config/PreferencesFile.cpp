#include "PreferencesFile.h"

#include "ColorText.h"
#include "ColourScheme.h"
#include "KeyValueLine.h"
#include "LanguageCodes.h"
#include "LineListFile.h"
#include "ProgramText.h"

namespace {

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

QString line(const char *key, const QString &value)
{
    return QLatin1String(key) + QLatin1Char(':') + value;
}

} // namespace

QString AsciiUpper(QStringView text)
{
    QString upper = text.toString();
    for (QChar &c : upper) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    }
    return upper;
}

QString FirstRunLanguage(QStringView systemLanguage)
{
    // The language part ends at the region or script part, or at an encoding.
    qsizetype end = 0;
    while (end < systemLanguage.size() && systemLanguage[end].isLetter() && systemLanguage[end].unicode() < 128)
        ++end;
    return AsciiUpper(systemLanguage.left(end)) == QLatin1String("IT") ? QStringLiteral("IT") : QStringLiteral("EN");
}

QStringList PreferencesFile::lines(const Preferences &p)
{
    QStringList out;
    out.reserve(23);
    out << line("PRG_VER", p.version) << line("PRG_VOCALMSG", p.vocalMessages)
        << line("PRG_ACTIVELANGUAGE", AsciiUpper(p.language)) << line("PRG_DFCELLWIDTH", p.defaultCellWidth);
    // The colour block is a colour scheme's lines as they stand.
    out << ColourScheme::lines(p.colours, p.selectionBold)
        << line("PRG_TOOLPANELOPEN", flag(p.toolsPanelOpen)) << line("PRG_SHOWTAG", flag(p.showTag))
        << line("PRG_SHOWNEWPRJWIZ", flag(p.showNewProjectTips))
        << line("PRG_SHOWUPDATEWIZ", flag(p.showUpdateTips))
        << line("PRG_CHECKNEWVER", flag(p.checkNewVersion));
    return out;
}

void PreferencesFile::parse(const QStringList &lines, const QString &path, Preferences &p, QStringList *problems,
    QStringView systemLanguage)
{
    struct TextKey
    {
        const char *key;
        QString Preferences::*field;
    };
    static const TextKey texts[]
        = { { "PRG_VER", &Preferences::version }, { "PRG_VOCALMSG", &Preferences::vocalMessages },
              { "PRG_DFCELLWIDTH", &Preferences::defaultCellWidth } };
    struct FlagKey
    {
        const char *key;
        bool Preferences::*field;
    };
    static const FlagKey flags[] = { { PreferenceColours::BoldKey, &Preferences::selectionBold },
        { "PRG_TOOLPANELOPEN", &Preferences::toolsPanelOpen }, { "PRG_SHOWTAG", &Preferences::showTag },
        { "PRG_SHOWNEWPRJWIZ", &Preferences::showNewProjectTips },
        { "PRG_SHOWUPDATEWIZ", &Preferences::showUpdateTips },
        { "PRG_CHECKNEWVER", &Preferences::checkNewVersion } };

    qsizetype refused = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const KeyValueLine kv(lines[i]);
        if (kv.key == QLatin1String("PRG_ACTIVELANGUAGE")) {
            const QString code = AsciiUpper(kv.value);
            if (IsInterfaceLanguage(code)) {
                p.language = code;
                continue;
            }
            // A code no loader knows would show English to everyone and be written
            // back by the next save.
            if (!systemLanguage.isEmpty())
                p.language = FirstRunLanguage(systemLanguage);
            if (problems && ++refused <= MaxProblems)
                problems->append(ProgramText(
                    ProgramTextId::PreferencesNotALanguage, LineLocation(path, i), QuotedValue(kv.value)));
            continue;
        }
        if (const int c = PreferenceColours::fromKey(kv.key); c >= 0) {
            quint32 argb = 0;
            if (ColorText::fromText(kv.value.toString(), &argb))
                p.colours[size_t(c)] = argb;
            else if (problems && ++refused <= MaxProblems)
                problems->append(ProgramText(
                    ProgramTextId::PreferencesNotAColour, LineLocation(path, i), QuotedValue(kv.value)));
            continue;
        }
        bool known = false;
        for (const TextKey &t : texts) {
            if (kv.key == QLatin1String(t.key)) {
                p.*t.field = kv.value.toString();
                known = true;
                break;
            }
        }
        if (known)
            continue;
        for (const FlagKey &f : flags) {
            if (kv.key == QLatin1String(f.key)) {
                p.*f.field = kv.value == QLatin1String("1");
                break;
            }
        }
    }
    if (problems && refused > MaxProblems)
        problems->append(ProgramText(ProgramTextId::PreferencesMoreLines, refused - MaxProblems, path));
}

bool PreferencesFile::read(const QString &path, Preferences &preferences, QStringList *problems, QString *error,
    QStringView systemLanguage)
{
    QStringList fileLines;
    if (!LineListFile::load(path, fileLines, error, LineListFile::SettingsFileLimit))
        return false;
    parse(fileLines, path, preferences, problems, systemLanguage);
    return true;
}
