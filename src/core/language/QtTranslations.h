#pragma once

#include <QString>

// Qt's own texts (the keys of its file dialogs and message boxes, "Look in", "File
// name", "Cancel" ...) in the interface language: Qt's translation of the language of
// code ("IT", "EN", "FR", "SP", "DE", "PR", "GR", "RU"; any other code English) from
// the folder Qt's translations are installed in, replacing the one installed before.
// False when the language has no translation there: Qt's texts are then English.
bool UseQtTranslations(const QString &code);

// The name of Qt's translation for code ("qtbase_it"), without folder or extension.
QString QtTranslationName(const QString &code);
