#include "StandinCommandLine.h"

#include "InDesignVersion.h"
#include "StandinStore.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSet>
#include <QTextStream>

namespace StandinCommandLine {

namespace {

void usage(QTextStream &err)
{
    err << "usage: osascript --standin list | documents | alerts | open DOC | close [DOC] | select TAG... |"
           " select-ids ID... | place KIND TAG VALUE | reset | install ROOT KEY..."
        << Qt::endl;
}

int saveOrFail(StandinStore &store, QTextStream &err)
{
    QString error;
    if (store.save(&error))
        return 0;
    err << error << Qt::endl;
    return 1;
}

// Selects the elements of the active document for which pick() holds; every
// argument must pick at least one element.
int select(StandinStore &store, const QStringList &arguments, bool byId, QTextStream &err)
{
    StandinDocument *document = store.active();
    if (!document) {
        err << "no active document" << Qt::endl;
        return 1;
    }
    QSet<QString> wanted(arguments.cbegin(), arguments.cend());
    QSet<QString> matched;
    document->selection.clear();
    for (const StandinElement &e : document->elements) {
        const QString key = byId ? QString::number(e.id) : e.tag;
        if ((byId || !key.isEmpty()) && wanted.contains(key)) {
            document->selection.append(e.id);
            matched.insert(key);
        }
    }
    int result = saveOrFail(store, err);
    for (const QString &a : arguments) {
        if (!matched.contains(a)) {
            err << "not in the document: " << a << Qt::endl;
            result = 1;
        }
    }
    return result;
}

int install(const QStringList &arguments, QTextStream &err)
{
    const QString root = arguments.first();
    for (const QString &key : arguments.mid(1)) {
        const QString application = InDesignVersion::applicationName(key);
        if (application.isEmpty()) {
            err << "unknown version key: " << key << Qt::endl;
            return 1;
        }
        const QString bundle = root + QLatin1Char('/') + application + QLatin1Char('/') + application + QLatin1String(".app");
        if (!QDir().mkpath(bundle)) {
            err << "cannot create " << bundle << Qt::endl;
            return 1;
        }
    }
    return 0;
}

} // namespace

int run(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    if (arguments.isEmpty()) {
        usage(err);
        return 1;
    }
    const QString command = arguments.first();
    const QStringList rest = arguments.mid(1);
    if (command == QLatin1String("install") && !rest.isEmpty())
        return install(rest, err);
    StandinStore store(StandinStore::folderFromEnvironment(StandinStore::defaultFolder()));
    QString error;
    if (command == QLatin1String("reset")) {
        if (QFile::exists(store.filePath()) && !QFile::remove(store.filePath())) {
            err << "cannot remove " << store.filePath() << Qt::endl;
            return 1;
        }
        return 0;
    }
    if (!store.load(&error)) {
        err << error << Qt::endl;
        return 1;
    }
    if (command == QLatin1String("list")) {
        StandinDocument *document = store.active();
        if (!document) {
            err << "no active document" << Qt::endl;
            return 1;
        }
        out << QString::fromUtf8(QJsonDocument(document->toJson()).toJson(QJsonDocument::Indented));
        return 0;
    }
    if (command == QLatin1String("documents")) {
        const StandinDocument *active = store.active();
        for (const StandinDocument &d : store.documents())
            out << (&d == active ? "* " : d.isOpen ? "+ " : "- ") << d.name << Qt::endl;
        return 0;
    }
    if (command == QLatin1String("alerts")) {
        for (const QString &text : store.alerts())
            out << text << Qt::endl;
        return 0;
    }
    if (command == QLatin1String("open") && rest.size() == 1) {
        store.open(rest.first());
        return saveOrFail(store, err);
    }
    if (command == QLatin1String("close") && rest.size() <= 1) {
        if (!store.close(rest.value(0))) {
            err << "not open: " << (rest.isEmpty() ? QStringLiteral("(no active document)") : rest.first())
                << Qt::endl;
            return 1;
        }
        return saveOrFail(store, err);
    }
    if (command == QLatin1String("select"))
        return select(store, rest, false, err);
    if (command == QLatin1String("select-ids"))
        return select(store, rest, true, err);
    if (command == QLatin1String("place") && rest.size() == 3) {
        StandinDocument *document = store.active();
        if (!document) {
            err << "no active document" << Qt::endl;
            return 1;
        }
        const int id = document->place(rest.at(0), rest.at(1), rest.at(2));
        if (saveOrFail(store, err) != 0)
            return 1;
        out << id << Qt::endl;
        return 0;
    }
    usage(err);
    return 1;
}

} // namespace StandinCommandLine
