#pragma once

// A test that expects Qt's own texts (its dialogs' keys and labels) in a language
// needs Qt's translation of it: a machine without it fails the test with the Debian
// package to install, instead of comparing Qt's English texts.

#include "QtTranslations.h"

#include <QLibraryInfo>
#include <QString>
#include <QTranslator>

// Empty when Qt's translation for the interface language code ("IT", "FR" ...) is
// installed, or not needed (Qt's own texts are English); else what to install.
inline QString missingQtTranslation(const QString &code)
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    QTranslator translator;
    if (QtTranslationName(code) == QLatin1String("qtbase_en") || translator.load(QtTranslationName(code), folder))
        return QString();
    return QStringLiteral("Qt's translation %1 is not in %2: install the Debian package qt6-translations-l10n "
                          "(bash scripts/deps.sh installs what the tests need)")
        .arg(QtTranslationName(code), folder);
}
