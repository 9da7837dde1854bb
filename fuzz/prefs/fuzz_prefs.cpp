// Feeds arbitrary bytes to the three readers of the preferences ("Conf.cfg", colour
// schemes, "History.cfg") and to the colour-text parser. Beyond not crashing, what
// reads must write lines that read back to the same values.
#include "ColorText.h"
#include "ColourScheme.h"
#include "HistoryList.h"
#include "KeyValueLine.h"
#include "LineListFile.h"
#include "PreferencesFile.h"

#include <cstdint>
#include <cstdlib>

namespace {

void checkColourText(const QString &text)
{
    quint32 argb = 0;
    if (ColorText::fromText(text, &argb)) {
        quint32 again = ~argb;
        if (!ColorText::fromText(ColorText::toText(argb), &again) || again != argb)
            abort();
    }
    quint32 tail = 0;
    if (ColorText::fromCodeTail(text, &tail) && ColorText::toText(tail).isEmpty())
        abort();
}

void checkPreferences(const QStringList &lines)
{
    Preferences p;
    QStringList problems;
    PreferencesFile::parse(lines, QStringLiteral("/fuzz/Conf.cfg"), p, &problems);
    if (problems.size() > PreferencesFile::MaxProblems + 1)
        abort();
    const QStringList written = PreferencesFile::lines(p);
    if (written.size() != 23)
        abort();
    Preferences again;
    QStringList none;
    PreferencesFile::parse(written, QStringLiteral("/fuzz/again.cfg"), again, &none);
    // The language is written upper-cased, as it is read.
    if (!none.isEmpty() || !(again == p))
        abort();
}

void checkScheme(const QStringList &lines)
{
    ColourScheme scheme;
    QString error;
    if (!ColourScheme::parse(lines, QStringLiteral("/fuzz/s.qns"), scheme, &error)) {
        // Two refusals exist: a line whose value is not a colour (the message names the
        // line) and a file of which no line names a colour or the bold key.
        const bool badLine = error.startsWith(QStringLiteral("Line "));
        const bool noScheme = error.contains(QStringLiteral("holds no colour scheme"));
        if (badLine == noScheme)
            abort();
        return;
    }
    PreferenceColourSet colours = PreferenceColours::defaults();
    for (size_t c = 0; c < colours.size(); ++c)
        colours[c] = scheme.colours[c].value_or(colours[c]);
    const bool bold = scheme.selectionBold.value_or(true);
    ColourScheme again;
    if (!ColourScheme::parse(
            ColourScheme::lines(colours, bold), QStringLiteral("/fuzz/again.qns"), again, &error))
        abort();
    for (size_t c = 0; c < colours.size(); ++c) {
        if (again.colours[c] != colours[c])
            abort();
    }
    if (again.selectionBold != bold)
        abort();
}

void checkHistory(const QStringList &lines)
{
    HistoryList list = HistoryList::fromLines(lines);
    if (list.lines().size() > HistoryList::MaxItems || HistoryList::fromLines(list.lines()) != list)
        abort();
    // Every line opened in turn, from an empty list: at most ten, each path once.
    HistoryList opened;
    for (const QString &line : lines) {
        opened.manage(line);
        const QStringList now = opened.lines();
        if (now.size() > HistoryList::MaxItems
            || (!line.isEmpty() && (now.value(0) != line || now.count(line) != 1)))
            abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList lines = LineListFile::splitLines(LineListFile::decode(bytes));
    for (const QString &line : lines) {
        checkColourText(line);
        checkColourText(KeyValueLine(line).value.toString());
    }
    checkPreferences(lines);
    checkScheme(lines);
    checkHistory(lines);
    return 0;
}
