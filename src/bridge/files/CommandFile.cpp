#include "CommandFile.h"

#include "BridgeFiles.h"
#include "BridgeText.h"
#include "CommandLineStore.h"
#include "LineListFile.h"
#include "XmlInput.h"

QString CommandFile::modeWord(int mode)
{
    switch (mode) {
    case Insert: return QStringLiteral("insert");
    case UpdateSelection:
    case UpdateReadBack: return QStringLiteral("update");
    case DeleteSelection:
    case DeleteReadBack: return QStringLiteral("delete");
    case DeleteAllTags: return QStringLiteral("deletealltags");
    case ReadAllTags: return QStringLiteral("readalltags");
    case ReadTagsFromSelection: return QStringLiteral("readtagsfromselection");
    case ShowReadBack: return QString();
    default: return QStringLiteral("insert");
    }
}

bool CommandFile::isSelectionMode(int mode)
{
    return mode == Insert || mode == UpdateSelection || mode == DeleteSelection;
}

void CommandFile::addHeader(QStringList &lines, int mode)
{
    lines.append(QStringLiteral("<?xml version=\"1.0\"?>"));
    lines.append(QStringLiteral("<data>"));
    lines.append(QLatin1String("  <mode>") + modeWord(mode) + QLatin1String("</mode>"));
    if (mode == ReadAllTags || mode == ReadTagsFromSelection)
        lines.append(QLatin1String("  <filename>") + BridgeFiles::tagListName() + QLatin1String("</filename>"));
}

void CommandFile::addFooter(QStringList &lines)
{
    lines.append(QStringLiteral("</data>"));
}

void CommandFile::openItem(QStringList &lines)
{
    lines.append(QStringLiteral("  <item>"));
}

void CommandFile::closeItem(QStringList &lines)
{
    lines.append(QStringLiteral("  </item>"));
}

void CommandFile::addRectangle(QStringList &lines, int col, int row)
{
    lines.append(QLatin1String("    <col>") + QString::number(col) + QLatin1String("</col>"));
    lines.append(QLatin1String("    <row>") + QString::number(row) + QLatin1String("</row>"));
}

void CommandFile::addType(QStringList &lines, const QString &type)
{
    lines.append(QLatin1String("    <type>") + BridgeText::xmlEscape(type) + QLatin1String("</type>"));
}

namespace {

// An element line built in one allocation: a long command holds hundreds of
// thousands of them.
QString elementLine(QLatin1String open, QStringView text, QLatin1String close, CommandLineStore *store)
{
    if (store)
        return store->line(open, text, close);
    QString line;
    line.reserve(open.size() + text.size() + close.size());
    line.append(open);
    BridgeText::appendXmlEscaped(line, text);
    line.append(close);
    return line;
}

} // namespace

void CommandFile::addTag(QStringList &lines, QStringView tag, CommandLineStore *store)
{
    lines.append(elementLine(QLatin1String("    <tag>"), tag, QLatin1String("</tag>"), store));
}

void CommandFile::addValue(QStringList &lines, QStringView value, CommandLineStore *store)
{
    lines.append(elementLine(QLatin1String("    <value>"), value, QLatin1String("</value>"), store));
}

void CommandFile::addItem(QStringList &lines, const CommandItem &item)
{
    openItem(lines);
    if (item.col > 0 && item.row > 0)
        addRectangle(lines, item.col, item.row);
    if (!item.type.isEmpty())
        addType(lines, item.type);
    if (item.tag)
        addTag(lines, *item.tag);
    if (item.value)
        addValue(lines, *item.value);
    closeItem(lines);
}

bool CommandFile::save(const QString &path, const QStringList &lines, QString *error)
{
    // XML: a line feed inside a value is text of the value.
    return LineListFile::save(path, lines, error, LineListFile::LineBreaks::Kept);
}

bool CommandFile::read(const QString &path, CommandData *data, QString *error)
{
    QByteArray bytes;
    if (!XmlInput::loadFile(path, &bytes, error))
        return false;
    return parse(bytes, data, error);
}

bool CommandFile::parse(const QByteArray &bytes, CommandData *data, QString *error)
{
    CommandData out;
    bool sawMode = false;
    QString fault;
    const auto onStart = [&](const QString &path) {
        if (path == QLatin1String("data/item"))
            out.items.append(CommandItem());
    };
    const auto onText = [&](const QString &path, const QString &text) {
        if (path == QLatin1String("data/mode")) {
            out.mode = text.trimmed();
            sawMode = true;
            return;
        }
        if (path == QLatin1String("data/filename")) {
            out.fileName = text.trimmed();
            return;
        }
        if (!path.startsWith(QLatin1String("data/item/")) || out.items.isEmpty())
            return;
        CommandItem &item = out.items.last();
        const QStringView field = QStringView(path).sliced(10);
        if (field == QLatin1String("type")) {
            item.type = text.trimmed();
        } else if (field == QLatin1String("tag")) {
            item.tag = text;
        } else if (field == QLatin1String("value")) {
            item.value = text;
        } else if (field == QLatin1String("col") || field == QLatin1String("row")) {
            bool ok = false;
            const int n = text.trimmed().toInt(&ok);
            if (!ok || n < 1) {
                if (fault.isEmpty())
                    fault = QStringLiteral("item %1: %2 \"%3\" is not a positive number")
                                .arg(out.items.size()).arg(field.toString(), text);
                return;
            }
            (field == QLatin1String("col") ? item.col : item.row) = n;
        }
    };
    if (!XmlInput::read(bytes, BridgeFiles::dataInName(), onStart, onText, error))
        return false;
    if (fault.isEmpty() && !sawMode)
        fault = QStringLiteral("no mode line");
    static const QStringList known = {
        QStringLiteral("insert"), QStringLiteral("update"), QStringLiteral("delete"),
        QStringLiteral("deletealltags"), QStringLiteral("readalltags"),
        QStringLiteral("readtagsfromselection")};
    if (fault.isEmpty() && !known.contains(out.mode))
        fault = QStringLiteral("unknown mode \"%1\"").arg(out.mode);
    if (!fault.isEmpty()) {
        if (error)
            *error = BridgeFiles::dataInName() + QLatin1String(": ") + fault;
        return false;
    }
    if (data)
        *data = std::move(out);
    return true;
}
