#pragma once

#include <QStringList>

class QTextStream;

// "osascript --standin COMMAND ...": inspects and drives the simulated documents
// (folder: QUINDRO_STANDIN_DIR, else StandinStore::defaultFolder()).
//
//   list                      the active document as JSON (exit 1 when none)
//   documents                 one line per known document: "*" active, "+" open, "-" closed
//   open DOC                  opens DOC (created empty when new) and makes it active
//   close [DOC]               closes DOC, or the active document
//   select TAG...             selects the elements carrying the tags (none: clears)
//   select-ids ID...          selects elements by id
//   place KIND TAG VALUE      places an element in the active document, prints its id
//   reset                     forgets every document
//   install ROOT KEY...       creates the application folders of the version keys
//                             ("2021": ROOT/Adobe InDesign 2021/Adobe InDesign 2021.app)
//                             that the scan for installed versions looks for
namespace StandinCommandLine {

int run(const QStringList &arguments, QTextStream &out, QTextStream &err);

} // namespace StandinCommandLine
