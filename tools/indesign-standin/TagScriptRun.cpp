#include "TagScriptRun.h"

#include "BridgeFiles.h"
#include "DoneFile.h"
#include "StatusCodes.h"
#include "TagList.h"
#include "TagScriptConfig.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTextStream>
#include <QThread>

namespace {

bool knownType(const QString &type)
{
    return type == QLatin1String("text") || type == QLatin1String("media");
}

// The status of a media item's image path: empty when the file can be placed.
QString checkImage(const CommandItem &item)
{
    if (!item.value || item.value->isEmpty())
        return StatusCodes::imageNotFound();
    const QFileInfo info(*item.value);
    if (!info.exists())
        return StatusCodes::imageNotFound();
    if (!info.isFile() || !info.isReadable())
        return StatusCodes::imageNotInserted();
    return {};
}

} // namespace

TagScriptRun::TagScriptRun(const QString &scriptFolder)
    : m_scriptFolder(scriptFolder)
{
    bool ok = false;
    const int delay = qEnvironmentVariableIntValue("QUINDRO_STANDIN_DELAY_MS", &ok);
    m_delayMs = ok ? std::clamp(delay, 0, 60000) : 0;
}

int TagScriptRun::run(QTextStream &err)
{
    TagScriptSettings settings;
    QString error;
    if (!TagScriptConfig::read(m_scriptFolder + QLatin1Char('/') + BridgeFiles::tagConfigName(), &settings, &error)) {
        err << "QVTag: " << error << Qt::endl;
        return finish(m_scriptFolder + QLatin1Char('/') + BridgeFiles::doneName(),
                      StatusCodes::inputFileError(), err);
    }
    const QString work = settings.datainPath;
    const QString donePath = work + QLatin1Char('/') + BridgeFiles::doneName();

    StandinStore store(StandinStore::folderFromEnvironment(work + QLatin1String("/InDesign-standin")));
    if (!store.load(&error)) {
        err << "QVTag: " << error << Qt::endl;
        return 1;
    }

    m_log.setFileName(work + QLatin1Char('/') + BridgeFiles::logName());
    if (m_log.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_log.write("QVTag stand-in: start\n");
        m_log.flush();
    }

    const QString forced = qEnvironmentVariable("QUINDRO_STANDIN_STATUS");
    if (!forced.isEmpty())
        return finish(donePath, forced, err);

    CommandData command;
    if (!CommandFile::read(work + QLatin1Char('/') + BridgeFiles::dataInName(), &command, &error)) {
        err << "QVTag: " << error << Qt::endl;
        return finish(donePath, StatusCodes::inputFileError(), err);
    }
    m_store = &store;
    StandinDocument *document = store.active();
    if (!document)
        return finish(donePath, StatusCodes::noActiveDocument(), err);

    bool changed = false;
    QString status = execute(*document, command, &changed);
    if (changed && !store.save(&error)) {
        err << "QVTag: " << error << Qt::endl;
        status = error;
    }
    if (m_writeTags && status.isEmpty() && !TagList::write(settings.tagListPath, m_tags, &error)) {
        err << "QVTag: " << error << Qt::endl;
        status = error;
    }
    return finish(donePath, status.isEmpty() ? QStringLiteral("OK") : status, err);
}

QString TagScriptRun::execute(StandinDocument &document, const CommandData &command, bool *changed)
{
    const QString &mode = command.mode;
    if (mode == QLatin1String("readalltags") || mode == QLatin1String("readtagsfromselection"))
        return readTags(document, mode == QLatin1String("readtagsfromselection"));
    *changed = true;
    if (mode == QLatin1String("insert"))
        return insert(document, command);
    if (mode == QLatin1String("update"))
        return update(document, command);
    if (mode == QLatin1String("delete"))
        return remove(document, command);
    if (mode == QLatin1String("deletealltags"))
        return removeAllTags(document);
    *changed = false;
    return StatusCodes::inputFileError();
}

QString TagScriptRun::insert(StandinDocument &document, const CommandData &command)
{
    for (const CommandItem &item : command.items) {
        if (!item.tag)
            return StatusCodes::inputFileError();
        if (!knownType(item.type))
            return StatusCodes::unexpectedTagType();
        if (item.type == QLatin1String("media")) {
            const QString status = checkImage(item);
            if (!status.isEmpty())
                return status;
        }
        document.place(item.type, *item.tag, item.value.value_or(QString()), item.col, item.row);
        step(*item.tag);
    }
    return {};
}

QString TagScriptRun::update(StandinDocument &document, const CommandData &command)
{
    QHash<QString, QList<qsizetype>> byTag;
    for (qsizetype i = 0; i < document.elements.size(); ++i) {
        if (!document.elements.at(i).tag.isEmpty())
            byTag[document.elements.at(i).tag].append(i);
    }
    for (const CommandItem &item : command.items) {
        if (!item.tag)
            return StatusCodes::inputFileError();
        if (!knownType(item.type))
            return StatusCodes::unexpectedTagType();
        const auto found = byTag.constFind(*item.tag);
        if (found == byTag.constEnd())
            return StatusCodes::tagNotPresent();
        if (item.type == QLatin1String("media")) {
            const QString status = checkImage(item);
            if (!status.isEmpty())
                return status;
        }
        for (qsizetype at : *found) {
            StandinElement &element = document.elements[at];
            if (element.kind != item.type)
                return StatusCodes::unexpectedTagType();
            if (item.value)
                element.value = *item.value;
        }
        step(*item.tag);
    }
    return {};
}

QString TagScriptRun::remove(StandinDocument &document, const CommandData &command)
{
    QSet<QString> tags;
    QString status;
    QSet<int> removed;
    const auto removeTagged = [&] {
        document.elements.removeIf([&](const StandinElement &e) {
            if (e.tag.isEmpty() || !tags.contains(e.tag))
                return false;
            removed.insert(e.id);
            return true;
        });
        document.selection.removeIf([&](int id) { return removed.contains(id); });
    };
    for (const CommandItem &item : command.items) {
        if (!item.tag) {
            status = StatusCodes::inputFileError();
            break;
        }
        tags.insert(*item.tag);
        // Watched item by item, each is gone before it is logged.
        if (m_delayMs > 0) {
            removeTagged();
            tags.clear();
        }
        step(*item.tag);
    }
    removeTagged();
    return status;
}

QString TagScriptRun::removeAllTags(StandinDocument &document)
{
    for (StandinElement &e : document.elements) {
        if (e.tag.isEmpty())
            continue;
        step(e.tag);
        e.tag.clear();
    }
    return {};
}

QString TagScriptRun::readTags(StandinDocument &document, bool fromSelection)
{
    m_tags.clear();
    if (!fromSelection) {
        for (const StandinElement &e : document.elements) {
            if (!e.tag.isEmpty())
                m_tags.append(e.tag);
        }
        m_writeTags = true;
        return {};
    }
    if (document.selection.isEmpty())
        return StatusCodes::noSelection();
    QHash<int, qsizetype> byId;
    for (qsizetype i = 0; i < document.elements.size(); ++i)
        byId.insert(document.elements.at(i).id, i);
    for (int id : document.selection) {
        const auto at = byId.constFind(id);
        if (at != byId.constEnd() && !document.elements.at(*at).tag.isEmpty())
            m_tags.append(document.elements.at(*at).tag);
    }
    if (m_tags.isEmpty())
        return StatusCodes::selectionNotTagged();
    m_writeTags = true;
    return {};
}

void TagScriptRun::step(const QString &what)
{
    if (m_delayMs > 0) {
        QThread::msleep(static_cast<unsigned long>(m_delayMs));
        if (m_store)
            m_store->save(nullptr);
    }
    ++m_done;
    if (m_log.isOpen()) {
        m_log.write(QStringLiteral("info %1 %2\n").arg(m_done).arg(what).toUtf8());
        m_log.flush();
    }
}

int TagScriptRun::finish(const QString &donePath, const QString &status, QTextStream &err)
{
    m_log.close();
    QString error;
    if (!DoneFile::write(donePath, status, &error)) {
        err << "QVTag: " << error << Qt::endl;
        return 1;
    }
    return 0;
}
