#include "QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

#include <memory>

QString QtTranslationName(const QString &code)
{
    struct Language
    {
        const char16_t *code;
        const char *qt;
    };
    static constexpr Language languages[] = {
        { u"IT", "it" },
        { u"EN", "en" },
        { u"FR", "fr" },
        { u"SP", "es" },
        { u"DE", "de" },
        { u"PR", "pt" },
        { u"GR", "el" },
        { u"RU", "ru" },
    };
    for (const Language &l : languages) {
        if (code == QStringView(l.code))
            return QStringLiteral("qtbase_") + QLatin1String(l.qt);
    }
    return QStringLiteral("qtbase_en");
}

bool UseQtTranslations(const QString &code)
{
    // Owned by the application, so that it goes with it.
    static QPointer<QTranslator> installed;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
    auto translator = std::make_unique<QTranslator>(QCoreApplication::instance());
    if (!translator->load(QtTranslationName(code), QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        || !QCoreApplication::installTranslator(translator.get()))
        return false;
    installed = translator.release();
    return true;
}
