#pragma once

#include "CommandFile.h"
#include "StandinStore.h"

#include <QFile>
#include <QString>
#include <QStringList>

class QTextStream;

// One run of the stand-in tag script. It reads "QVTag_const.xml" beside the
// script, then "DataIn.xml" in the folder named there, carries the command out on
// the active simulated document, writes "log.txt" (a first line, then one "info"
// line per item), "tags.txt" for the read modes, and "QVTag.done" last: "OK" or a
// status code.
//
// Environment: QUINDRO_STANDIN_DIR (the documents' folder; default
// "InDesign-standin" inside the work folder), QUINDRO_STANDIN_DELAY_MS (a pause per
// item, so that progress can be watched; each item is then in the document before
// it is logged, as in the layout program, so a run ended part way leaves the items
// it has logged), QUINDRO_STANDIN_STATUS (ends every run with this completion line
// instead of carrying the command out).
class TagScriptRun
{
public:
    explicit TagScriptRun(const QString &scriptFolder);
    // Returns the exit code of the run; problems that the tag script reports go
    // into "QVTag.done", the others (an unreadable documents file) to err.
    int run(QTextStream &err);

private:
    QString execute(StandinDocument &document, const CommandData &command, bool *changed);
    QString insert(StandinDocument &document, const CommandData &command);
    QString update(StandinDocument &document, const CommandData &command);
    QString remove(StandinDocument &document, const CommandData &command);
    QString removeAllTags(StandinDocument &document);
    QString readTags(StandinDocument &document, bool fromSelection);
    // Logs one item done, after the configured pause (and, with a pause, once the
    // document holding it is saved).
    void step(const QString &what);
    int finish(const QString &donePath, const QString &status, QTextStream &err);

    QString m_scriptFolder;
    QFile m_log;
    StandinStore *m_store = nullptr;
    int m_done = 0;
    int m_delayMs = 0;
    QStringList m_tags;
    bool m_writeTags = false;
};
