#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// One element placed in a simulated document.
struct StandinElement
{
    int id = 0;
    QString kind;  // "text" or "media"
    QString tag;   // the link tag; empty once the tag was removed
    QString value; // the text, or the image file's path
    int col = 0;   // column and row inside a rectangle selection, 0 when not given
    int row = 0;
};

// A simulated layout document: its placed elements and current selection.
struct StandinDocument
{
    QString name;
    QList<StandinElement> elements;
    QList<int> selection; // element ids
    int nextId = 1;
    bool isOpen = true;   // a closed document keeps its elements for the next open

    // Places a new element and returns its id.
    int place(const QString &kind, const QString &tag, const QString &value, int col = 0, int row = 0);
    QJsonObject toJson() const;
    static bool fromJson(const QJsonObject &object, StandinDocument *document, QString *error);
};

// The simulated layout program's state: the open documents and the active one, and
// the messages it has shown, kept in "documents.json" inside a folder. Saving is
// atomic.
class StandinStore
{
public:
    // The folder named by QUINDRO_STANDIN_DIR, else fallback.
    static QString folderFromEnvironment(const QString &fallback);
    // The fallback of the command line: the folder "InDesign-standin" in the
    // program's work folder of the current user.
    static QString defaultFolder();

    explicit StandinStore(const QString &folder);

    QString folder() const { return m_folder; }
    QString filePath() const;

    // Loads the state; a missing file is an empty state. False with *error on a
    // file that is not the stand-in's JSON.
    bool load(QString *error);
    bool save(QString *error);

    QList<StandinDocument> &documents() { return m_documents; }
    // The active document, nullptr when none is open.
    StandinDocument *active();
    StandinDocument *find(const QString &name);
    // Opens the document (created empty when new) and makes it the active one.
    StandinDocument &open(const QString &name);
    // Closes the named document (the active one when name is empty); it keeps its
    // elements, and the last document still open becomes the active one. False
    // when it is not open.
    bool close(const QString &name);

    // The messages the layout program has shown (its alert boxes), oldest first.
    const QStringList &alerts() const { return m_alerts; }
    void alert(const QString &text) { m_alerts.append(text); }

private:
    QString m_folder;
    QList<StandinDocument> m_documents;
    QString m_active;
    QStringList m_alerts;
};
