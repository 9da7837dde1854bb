#pragma once

#include <QString>
#include <QStringView>

// How a text that comes from outside the program (a cell, a column title, a sheet,
// file or project name, a path, a link tag, a reason the system gave) is put into
// each kind of place the window shows text in, so that it shows exactly as it is
// written: only the program's own formatting is formatting.
//
// - A label or list shows it in plain text (Qt::PlainText); a label left to guess
//   (Qt::AutoText) takes "<b>x</b>" for markup.
// - Rich text (a message box, an HTML line) takes it through Html.
// - A menu item, a tab or a key takes it through Caption.
// - A window title takes it through WindowTitle.
// - A tool tip, which Qt shows as rich text whenever its text looks like markup,
//   takes it through ToolTip.
namespace ShownText {

// "<", ">" and "&" escaped; nothing else changes (quotes need no escaping between
// tags).
QString Html(QStringView text);

// Every "&" doubled, so that none is taken for a keyboard accelerator and dropped.
QString Caption(QStringView text);

// Every "[*]" doubled, so that none is taken for the modified-document mark and
// dropped.
QString WindowTitle(QStringView text);

// Rich text that shows text as written, its line breaks and runs of blanks kept;
// empty for an empty text (no tool tip).
QString ToolTip(QStringView text);

} // namespace ShownText
