#include "KeyValueLine.h"

#include "ProgramText.h"

KeyValueLine::KeyValueLine(const QString &line)
{
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    hasColon = colon >= 0;
    key = hasColon ? QStringView(line).left(colon) : QStringView(line);
    value = hasColon ? QStringView(line).sliced(colon + 1) : QStringView();
}

QString LineLocation(const QString &path, qsizetype lineIndex)
{
    return ProgramText(ProgramTextId::LineOfFileLead, lineIndex + 1, path);
}

QString QuotedValue(QStringView value)
{
    constexpr qsizetype longest = 40;
    if (value.size() <= longest)
        return QLatin1Char('"') + value.toString() + QLatin1Char('"');
    return QLatin1Char('"') + value.first(longest).toString() + QStringLiteral("...\"");
}
