#include "DesktopTexts.h"

#include "Language.h"

namespace {

struct Renamed
{
    const char16_t *finder;
    const char16_t *fileManager;
};

// Slot 195 (show the database) and slot 203 (show the image) of each language.
constexpr Renamed renamed[] = {
    { u"Mostra database in finder", u"Mostra database nel gestore dei file" },
    { u"Rivela immagine in finder", u"Rivela immagine nel gestore dei file" },
    { u"Show database in finder", u"Show database in file manager" },
    { u"Show image in finder", u"Show image in file manager" },
    { u"Afficher la base de données dans le Finder",
        u"Afficher la base de données dans le gestionnaire de fichiers" },
    { u"Afficher l'image dans le Finder", u"Afficher l'image dans le gestionnaire de fichiers" },
    { u"Mostrar la base de datos en el Finder", u"Mostrar la base de datos en el gestor de archivos" },
    { u"Mostrar la imagen en el Finder", u"Mostrar la imagen en el gestor de archivos" },
    { u"Datenbank im Finder zeigen", u"Datenbank im Dateimanager zeigen" },
    { u"Bild im Finder zeigen", u"Bild im Dateimanager zeigen" },
    { u"Mostrar o banco de dados no Finder", u"Mostrar o banco de dados no gerenciador de arquivos" },
    { u"Mostrar a imagem no Finder", u"Mostrar a imagem no gerenciador de arquivos" },
    { u"Εμφάνιση της βάσης δεδομένων στο Finder", u"Εμφάνιση της βάσης δεδομένων στη διαχείριση αρχείων" },
    { u"Показать базу данных в Finder", u"Показать базу данных в файловом менеджере" },
    { u"Показать изображение в Finder", u"Показать изображение в файловом менеджере" },
};

} // namespace

QString WithoutFinder(const QString &text)
{
    for (const Renamed &r : renamed) {
        if (text == QStringView(r.finder))
            return QString::fromUtf16(r.fileManager);
    }
    return text;
}

QString DesktopText(int slot)
{
    if (slot < 0 || slot >= UITextCount)
        return QString();
#ifdef Q_OS_MACOS
    return UIText[slot];
#else
    return WithoutFinder(UIText[slot]);
#endif
}
