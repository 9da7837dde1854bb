#include "XmlInput.h"

#include "ReadFile.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QXmlStreamReader>

#include <cstring>

namespace XmlInput {

bool read(const QByteArray &bytes, const QString &source, const StartHandler &onStart,
          const TextHandler &onText, QString *error)
{
    QXmlStreamReader xml(bytes);
    struct Open {
        QString path;
        QString text;
        bool hasChild = false;
    };
    QList<Open> stack;
    QString refused;
    bool sawRoot = false;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            refused = QStringLiteral("a document type declaration is not allowed");
            break;
        case QXmlStreamReader::EntityReference:
            refused = QStringLiteral("unresolved entity \"%1\"").arg(xml.name().toString());
            break;
        case QXmlStreamReader::StartElement: {
            if (stack.isEmpty() && sawRoot) {
                refused = QStringLiteral("more than one root element");
                break;
            }
            sawRoot = true;
            if (!stack.isEmpty())
                stack.last().hasChild = true;
            const QString name = xml.name().toString();
            Open open;
            open.path = stack.isEmpty() ? name : stack.last().path + QLatin1Char('/') + name;
            stack.append(open);
            if (onStart)
                onStart(stack.last().path);
            break;
        }
        case QXmlStreamReader::Characters:
            if (!stack.isEmpty())
                stack.last().text += xml.text();
            break;
        case QXmlStreamReader::EndElement:
            if (!stack.isEmpty()) {
                const Open done = stack.takeLast();
                if (!done.hasChild && onText)
                    onText(done.path, done.text);
            }
            break;
        default:
            break;
        }
        if (!refused.isEmpty())
            break;
    }
    if (refused.isEmpty() && !xml.hasError() && !sawRoot)
        refused = QStringLiteral("no root element");
    if (refused.isEmpty() && !xml.hasError())
        return true;
    if (error) {
        *error = QStringLiteral("%1, line %2, column %3: %4")
                     .arg(source, QString::number(xml.lineNumber()), QString::number(xml.columnNumber()),
                          refused.isEmpty() ? xml.errorString() : refused);
    }
    return false;
}

bool loadFile(const QString &path, QByteArray *bytes, QString *error, qint64 maxBytes)
{
    QFile file;
    ReadFile::Kind kind = ReadFile::Kind::File;
    int errnum = 0;
    if (!ReadFile::openFile(file, path, &kind, &errnum)) {
        if (error)
            *error = QStringLiteral("Cannot open \"%1\": %2")
                         .arg(path, errnum != 0 ? QString::fromLocal8Bit(std::strerror(errnum))
                                                : QStringLiteral("not a regular file"));
        return false;
    }
    if (file.size() > maxBytes) {
        if (error)
            *error = QStringLiteral("\"%1\" is too large (%2 bytes)").arg(path, QString::number(file.size()));
        return false;
    }
    *bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = QStringLiteral("Cannot read \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

bool readFile(const QString &path, const StartHandler &onStart, const TextHandler &onText, QString *error)
{
    QByteArray bytes;
    if (!loadFile(path, &bytes, error))
        return false;
    return read(bytes, QFileInfo(path).fileName(), onStart, onText, error);
}

} // namespace XmlInput
