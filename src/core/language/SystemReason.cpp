#include "SystemReason.h"

#include <QFileDevice>

#include <cerrno>
#include <cstring>
#include <iterator>

#include <locale.h>

namespace {

struct OwnReason
{
    int errnum;
    const char16_t *italian;
    const char16_t *english;
};

// The reasons a user meets when a file cannot be read or written.
constexpr OwnReason ownReasons[] = {
    { EPERM, u"Operazione non consentita", u"Operation not permitted" },
    { ENOENT, u"File o cartella inesistente", u"No such file or directory" },
    { EIO, u"Errore di lettura o scrittura sul dispositivo", u"Input/output error" },
    { ENXIO, u"Dispositivo o indirizzo inesistente", u"No such device or address" },
    { ENOMEM, u"Memoria insufficiente", u"Cannot allocate memory" },
    { EACCES, u"Permesso negato", u"Permission denied" },
    { EBUSY, u"Dispositivo o risorsa occupati", u"Device or resource busy" },
    { EEXIST, u"Il file esiste già", u"File exists" },
    { EXDEV, u"Collegamento tra dispositivi diversi non valido", u"Invalid cross-device link" },
    { ENOTDIR, u"Non è una cartella", u"Not a directory" },
    { EISDIR, u"È una cartella", u"Is a directory" },
    { EINVAL, u"Argomento non valido", u"Invalid argument" },
    { ENFILE, u"Troppi file aperti nel sistema", u"Too many open files in system" },
    { EMFILE, u"Troppi file aperti", u"Too many open files" },
    { ETXTBSY, u"File di testo occupato", u"Text file busy" },
    { EFBIG, u"File troppo grande", u"File too large" },
    { ENOSPC, u"Spazio esaurito sul dispositivo", u"No space left on device" },
    { EROFS, u"File system di sola lettura", u"Read-only file system" },
    { ENAMETOOLONG, u"Nome di file troppo lungo", u"File name too long" },
    { ELOOP, u"Troppi livelli di collegamenti simbolici", u"Too many levels of symbolic links" },
    { EDQUOT, u"Quota disco superata", u"Disk quota exceeded" },
    { ESTALE, u"Riferimento a file di rete non più valido", u"Stale file handle" },
    { ETIMEDOUT, u"Tempo scaduto per la connessione", u"Connection timed out" },
};

// The system's text of errnum under the locale, decoded as UTF-8.
QString strerrorIn(int errnum, locale_t locale)
{
    return QString::fromUtf8(strerror_l(errnum, locale));
}

locale_t cLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return c;
}

// The system's Italian messages, when its translations and the Italian locale are
// installed (the texts are UTF-8 whatever the program's own locale).
locale_t italianLocale()
{
    static const locale_t italian = [] {
        for (const char *name : { "it_IT.UTF-8", "it_IT.utf8", "it_CH.UTF-8", "it_CH.utf8" }) {
            if (const locale_t l = newlocale(LC_MESSAGES_MASK | LC_CTYPE_MASK, name, locale_t(nullptr)))
                return l;
        }
        return locale_t(nullptr);
    }();
    return italian;
}

} // namespace

QString OwnSystemErrorText(int errnum, ProgramTextLanguage language)
{
    for (const OwnReason &r : ownReasons) {
        if (r.errnum == errnum)
            return QString::fromUtf16(language == ProgramTextLanguage::Italian ? r.italian : r.english);
    }
    return QString();
}

QString SystemErrorText(int errnum, ProgramTextLanguage language)
{
    const QString english
        = cLocale() ? strerrorIn(errnum, cLocale()) : QString::fromUtf8(std::strerror(errnum));
    if (language == ProgramTextLanguage::English)
        return english;
    // A system without the Italian translations (or with LANGUAGE naming another
    // language) answers in English: then the program's own words.
    if (const locale_t italian = italianLocale()) {
        const QString translated = strerrorIn(errnum, italian);
        if (!translated.isEmpty() && translated != english)
            return translated;
    }
    const QString own = OwnSystemErrorText(errnum, language);
    return own.isEmpty() ? english : own;
}

QString SystemErrorText(int errnum)
{
    return SystemErrorText(errnum, CurrentProgramTextLanguage());
}

int ErrnoOfQtReason(const QString &qtReason)
{
    if (qtReason.isEmpty())
        return 0;
    // Qt's text of an errno is the system's (or, for a few, its own English one),
    // in the program's locale: the same call gives the same text again.
    for (int e = 1; e < 200; ++e) {
        if (qt_error_string(e) == qtReason)
            return e;
    }
    return 0;
}

QString FileErrorText(const QFileDevice &file)
{
    const QString qt = file.errorString();
    if (const int e = ErrnoOfQtReason(qt))
        return SystemErrorText(e);
    if (CurrentProgramTextLanguage() == ProgramTextLanguage::English && !qt.isEmpty())
        return qt;
    using enum ProgramTextId;
    switch (file.error()) {
    case QFileDevice::ReadError:
        return ProgramText(DeviceReadError);
    case QFileDevice::WriteError:
        return ProgramText(DeviceWriteError);
    case QFileDevice::ResourceError:
        return ProgramText(DeviceResourceError);
    case QFileDevice::PermissionsError:
        return ProgramText(DevicePermissionsError);
    case QFileDevice::AbortError:
        return ProgramText(DeviceAbortError);
    case QFileDevice::OpenError:
        return ProgramText(DeviceOpenError);
    default:
        return ProgramText(DeviceOtherError);
    }
}

QString DeviceErrorText(const QString &qtReason)
{
    if (const int e = ErrnoOfQtReason(qtReason))
        return SystemErrorText(e);
    return qtReason;
}
