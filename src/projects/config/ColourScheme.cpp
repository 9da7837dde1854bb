#include "ColourScheme.h"

#include "ColorText.h"
#include "KeyValueLine.h"
#include "LineListFile.h"
#include "ProgramText.h"

#include <algorithm>

QStringList ColourScheme::lines(const PreferenceColourSet &colours, bool selectionBold)
{
    QStringList out;
    out.reserve(PreferenceColourCount + 1);
    for (int c = 0; c < PreferenceColourCount; ++c)
        out << QLatin1String(PreferenceColours::key(PreferenceColour(c))) + QLatin1Char(':')
                + ColorText::toText(colours[size_t(c)]);
    out << QLatin1String(PreferenceColours::BoldKey)
            + (selectionBold ? QStringLiteral(":1") : QStringLiteral(":0"));
    return out;
}

bool ColourScheme::parse(const QStringList &lines, const QString &path, ColourScheme &scheme, QString *error)
{
    ColourScheme read;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const KeyValueLine kv(lines[i]);
        if (kv.key == QLatin1String(PreferenceColours::BoldKey)) {
            read.selectionBold = kv.value == QLatin1String("1");
            continue;
        }
        const int c = PreferenceColours::fromKey(kv.key);
        if (c < 0)
            continue;
        quint32 argb = 0;
        if (!ColorText::fromText(kv.value.toString(), &argb)) {
            if (error)
                *error = ProgramText(
                    ProgramTextId::SchemeNotAColour, LineLocation(path, i), QuotedValue(kv.value));
            return false;
        }
        read.colours[size_t(c)] = argb;
    }
    const bool anyColour = std::any_of(read.colours.begin(), read.colours.end(), [](const auto &c) { return c.has_value(); });
    if (!anyColour && !read.selectionBold) {
        if (error)
            *error = ProgramText(ProgramTextId::SchemeHoldsNoColour, path);
        return false;
    }
    scheme = read;
    return true;
}

bool ColourScheme::read(const QString &path, ColourScheme &scheme, QString *error)
{
    QStringList fileLines;
    if (!LineListFile::load(path, fileLines, error, LineListFile::SettingsFileLimit))
        return false;
    return parse(fileLines, path, scheme, error);
}
