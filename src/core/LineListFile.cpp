#include "LineListFile.h"

#include "LargePageAllocator.h"
#include "ProgramText.h"
#include "ReadFile.h"
#include "SaveFile.h"
#include "SystemReason.h"
#include "Universal.h"
#include "Utf8Text.h"

#include <QFile>
#include <QStringConverter>

namespace LineListFile {

bool holdsLineBreak(QStringView value)
{
    for (const QChar c : value) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            return true;
    }
    return false;
}

qsizetype lineWithBreak(const QStringList &lines)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (holdsLineBreak(lines[i]))
            return i + 1;
    }
    return 0;
}

bool save(const QString &path, const QStringList &lines, QString *error, LineBreaks breaks)
{
    if (breaks == LineBreaks::Refused) {
        if (const qsizetype line = lineWithBreak(lines)) {
            if (error)
                *error = ProgramText(ProgramTextId::CannotWriteFile, ClipForMessage(path, MessagePathLimit),
                    ProgramText(ProgramTextId::LineHoldsLineBreak, line));
            return false;
        }
    }
    // One pass of UTF-8 encoding into a buffer sized for the worst case (three bytes
    // per UTF-16 code unit), instead of one conversion per line.
    qsizetype units = 0;
    for (const QString &line : lines)
        units += line.size() + 1;
    QByteArray bytes(3 + units * 3, Qt::Uninitialized);
    // A command file of a whole column runs to megabytes, written once: its pages are
    // taken in large steps, not touched in by one.
    LargePageAllocator<char>::advise(bytes.data(), size_t(bytes.size()));
    bytes[0] = char(0xEF);
    bytes[1] = char(0xBB);
    bytes[2] = char(0xBF);
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    char *out = bytes.data() + 3;
    for (const QString &line : lines) {
        out = encoder.appendToBuffer(out, line);
        *out++ = '\n';
    }
    bytes.truncate(out - bytes.constData());
    QString why;
    if (!saveFileAtomically(path, bytes, &why)) {
        if (error)
            *error = ProgramText(ProgramTextId::CannotWriteFile, ClipForMessage(path, MessagePathLimit), why);
        return false;
    }
    return true;
}

QString decode(const QByteArray &bytes)
{
    // The file's own mark is skipped; a line may begin with a U+FEFF of its own (a
    // cell's value), which is kept.
    QByteArrayView view(bytes);
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);
    return Utf8Text(view.data(), view.size());
}

QStringList splitLines(const QString &text)
{
    QStringList lines;
    if (text.isEmpty())
        return lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            lines.append(text.mid(start, i - start));
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

bool load(const QString &path, QStringList &lines, QString *error, qint64 maxBytes)
{
    lines.clear();
    QFile file;
    if (!ReadFile::open(file, path, error))
        return false;
    // Read one byte past the limit: a file that grows meanwhile is caught too.
    const QByteArray bytes = maxBytes < 0 ? file.readAll() : file.read(maxBytes + 1);
    if (maxBytes >= 0 && bytes.size() > maxBytes) {
        if (error)
            *error
                = ProgramText(ProgramTextId::FileTooLarge, ClipForMessage(path, MessagePathLimit), maxBytes);
        return false;
    }
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = ProgramText(
                ProgramTextId::CannotReadFile, ClipForMessage(path, MessagePathLimit), FileErrorText(file));
        return false;
    }
    lines = splitLines(decode(bytes));
    return true;
}

} // namespace LineListFile
