#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Reads the small XML exchange files as a stream. It refuses what none of them
// holds: a document type declaration (and with it every entity of one's own) and
// unresolved entity references; malformed input gives an error with its line and
// column.
namespace XmlInput {

// Called for every start element with its path from the root ("data/item").
using StartHandler = std::function<void(const QString &path)>;
// Called for every element that holds no child element, with its text.
using TextHandler = std::function<void(const QString &path, const QString &text)>;

// Parses bytes; source names the file in the error text ("DataIn.xml, line 3,
// column 9: ..."). Returns false with *error set on malformed or refused input.
bool read(const QByteArray &bytes, const QString &source, const StartHandler &onStart,
          const TextHandler &onText, QString *error);

// loadFile() and then read() on its bytes; the file's name is the source.
bool readFile(const QString &path, const StartHandler &onStart, const TextHandler &onText, QString *error);

// Reads a whole file (at most maxBytes) into *bytes; false with *error set when it
// cannot be opened or is larger.
bool loadFile(const QString &path, QByteArray *bytes, QString *error,
              qint64 maxBytes = qint64(1) << 30);

} // namespace XmlInput
