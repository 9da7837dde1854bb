#include "DesktopTexts.h"
#include "Language.h"
#include "LanguageTable.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTest>

#include <map>

namespace {

using Texts = std::map<int, QString>;
using Loader = void (*)();

struct LanguageCase {
    const char *code;
    Loader load;
    std::span<const LanguageEntry> table;
    const char *warningWord;
};

const LanguageCase languages[] = {
    {"IT", LoadLanguageIT, TextsIT, "Attenzione"},
    {"EN", LoadLanguageEN, TextsEN, "Warning"},
    {"FR", LoadLanguageFR, TextsFR, "Avertissement"},
    {"SP", LoadLanguageSP, TextsSP, "Advertencia"},
    {"DE", LoadLanguageDE, TextsDE, "Warnung"},
    {"PR", LoadLanguagePR, TextsPR, "Aviso"},
    {"GR", LoadLanguageGR, TextsGR, "Προειδοποίηση"},
    {"RU", LoadLanguageRU, TextsRU, "Предупреждение"},
};

const LanguageCase &languageOf(const QString &code)
{
    for (const LanguageCase &l : languages) {
        if (code == QLatin1String(l.code))
            return l;
    }
    qFatal("no language %s", qPrintable(code));
}

QString sentinel(int slot)
{
    return u"\x01" + QString::number(slot);
}

void fillWithSentinels()
{
    for (int slot = 0; slot < UITextCount; ++slot)
        UIText[slot] = sentinel(slot);
}

QSet<int> writtenSlots()
{
    QSet<int> written;
    for (int slot = 0; slot < UITextCount; ++slot) {
        if (UIText[slot] != sentinel(slot))
            written.insert(slot);
    }
    return written;
}

QString describe(const QSet<int> &ids)
{
    QList<int> sorted(ids.begin(), ids.end());
    std::sort(sorted.begin(), sorted.end());
    QStringList parts;
    for (int slot : sorted)
        parts << QString::number(slot);
    return parts.join(u' ');
}

} // namespace

class TestLanguage : public QObject {
    Q_OBJECT

private:
    Texts m_italian, m_english, m_names;
    QSet<int> m_otherSlots, m_greekSlots;
    std::array<QString, UITextCount> m_atStart;

    // The state right after program start: the language names and the Italian texts.
    void restoreStart() { UIText = m_atStart; }
    QSet<int> expectedSlots(const QString &code) const;
    void compareWith(const Texts &expected, const QSet<int> &only, const char *what);

private slots:
    void initTestCase();
    void italianAtStart();
    void tableTexts_data();
    void tableTexts();
    void textsWrittenOut_data();
    void textsWrittenOut();
    void slotSets_data();
    void slotSets();
    void tablesSortedAndKindsAsItalian_data();
    void tablesSortedAndKindsAsItalian();
    void composedTexts_data();
    void composedTexts();
    void codes_data();
    void codes();
    void startThenFrenchKeepsItalian();
    void englishThenFrenchKeepsEnglish();
    void frenchThenItalianRestoresItalian();
    void languageNamesNeverChange();
    void editHintAfterSwitch_data();
    void editHintAfterSwitch();
    void methodDescriptionsDiffer_data();
    void methodDescriptionsDiffer();
    void fileManagerNamedOffMac_data();
    void fileManagerNamedOffMac();
};

void TestLanguage::initTestCase()
{
    m_atStart = UIText; // before any test loads a language

    QFile file(QStringLiteral(EXPECTED_TEXTS_FILE));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    QJsonParseError error;
    const QJsonObject root = QJsonDocument::fromJson(file.readAll(), &error).object();
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
    const auto readTexts = [&root](const char *key) {
        Texts texts;
        const QJsonObject object = root.value(QLatin1String(key)).toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            texts[it.key().toInt()] = it.value().toString();
        return texts;
    };
    const auto readSlots = [&root](const char *key) {
        QSet<int> ids;
        for (const QJsonValue &v : root.value(QLatin1String(key)).toArray())
            ids.insert(v.toInt());
        return ids;
    };
    m_italian = readTexts("IT");
    m_english = readTexts("EN");
    m_names = readTexts("languageNames");
    m_otherSlots = readSlots("slotsFR");
    m_greekSlots = readSlots("slotsGR");
    QVERIFY(m_italian.size() > 300);
    QCOMPARE(m_english.size(), m_italian.size());
    QCOMPARE(m_names.size(), 8u);
    QVERIFY(!m_otherSlots.isEmpty() && !m_greekSlots.isEmpty());
}

QSet<int> TestLanguage::expectedSlots(const QString &code) const
{
    if (code == u"GR")
        return m_greekSlots;
    if (code != u"IT" && code != u"EN")
        return m_otherSlots;
    QSet<int> ids;
    for (const auto &[slot, text] : m_italian) {
        if (!m_names.count(slot))
            ids.insert(slot);
    }
    return ids;
}

void TestLanguage::compareWith(const Texts &expected, const QSet<int> &only, const char *what)
{
    for (const auto &[slot, text] : expected) {
        if (!only.isEmpty() && !only.contains(slot))
            continue;
        if (UIText[slot] != text) {
            QFAIL(qPrintable(QStringLiteral("%1, slot %2:\n  actual   %3\n  expected %4")
                                 .arg(QLatin1String(what)).arg(slot)
                                 .arg(UIText[slot], text)));
        }
    }
}

void TestLanguage::italianAtStart()
{
    UIText = m_atStart;
    compareWith(m_italian, {}, "at start");
    for (int slot = 0; slot < UITextCount; ++slot) {
        if (!m_italian.count(slot))
            QVERIFY2(UIText[slot].isEmpty(), qPrintable(QString::number(slot)));
    }
}

void TestLanguage::tableTexts_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("before");
    QTest::newRow("IT after start") << "IT" << "";
    QTest::newRow("EN after start") << "EN" << "";
    QTest::newRow("IT after EN") << "IT" << "EN";
    QTest::newRow("EN after FR") << "EN" << "FR";
    QTest::newRow("EN after GR") << "EN" << "GR";
}

// Every Italian and English text, character for character, composed ones included.
void TestLanguage::tableTexts()
{
    QFETCH(QString, code);
    QFETCH(QString, before);
    restoreStart();
    if (!before.isEmpty())
        LoadLanguage(before);
    LoadLanguage(code);
    compareWith(code == u"IT" ? m_italian : m_english, {}, qPrintable(code));
}

void TestLanguage::textsWrittenOut_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("text");
    QTest::newRow("IT quotes") << "IT" << 67
        << "<br>Dopo il download del file di aggiornamento, chiudere Quindro e sovrascrivere il "
           "file \"Quindro.app\" nella cartella delle applicazioni.";
    QTest::newRow("EN trailing blank") << "EN" << 79 << "A new version is available: ";
    QTest::newRow("EN half without bold") << "EN" << 338 << "<br><br><b>Warning</b>: Sheet";
    QTest::newRow("IT half with bold") << "IT" << 338 << "<br><br><b>Attenzione</b>: Il foglio <b>";
    QTest::newRow("EN unclosed bold") << "EN" << 377
        << "<br><br><b>Warning</b>: The set InDesign version is not available. <b>";
    QTest::newRow("IT warning word") << "IT" << 391
        << QString::fromUtf8("Attenzione: Questo elemento è già stato inserito.");
    QTest::newRow("EN warning word") << "EN" << 391 << "Warning: This item has already been added.";
    QTest::newRow("EN line feeds") << "EN" << 399
        << "The search for fields on the database takes place on all the sheets of all the files of the project.\n"
           "The searched fields should have unique names.\n"
           "In case there are two fields with the same name, the first one will be used.";
    QTest::newRow("IT line feed") << "IT" << 405
        << QString::fromUtf8("Il Tag una volta impostato non può essere modificato\n"
                             "per assicurare l'integrità dell'aggiornamento");
    QTest::newRow("EN pieces joined") << "EN" << 358
        << "<br><br><b>Warning</b>: The database has been modified but not saved.<br>"
           "Would you like to save it before closing the project?";
    QTest::newRow("EN hint copy") << "EN" << 230 << "Enable database changes";
    QTest::newRow("IT name") << "IT" << 38 << QString::fromUtf8("ελληνικά");
}

// A few texts written out by hand, as a check on the generated tables and fixture.
void TestLanguage::textsWrittenOut()
{
    QFETCH(QString, code);
    QFETCH(int, slot);
    QFETCH(QString, text);
    restoreStart();
    LoadLanguage(code);
    QCOMPARE(UIText[slot], text);
}

void TestLanguage::slotSets_data()
{
    QTest::addColumn<QString>("code");
    for (const LanguageCase &l : languages)
        QTest::newRow(l.code) << QString::fromLatin1(l.code);
}

void TestLanguage::slotSets()
{
    QFETCH(QString, code);
    fillWithSentinels();
    languageOf(code).load();
    const QSet<int> written = writtenSlots();
    const QSet<int> expected = expectedSlots(code);
    QVERIFY2(written == expected,
             qPrintable(u"written but not expected: " + describe(written - expected)
                        + u"\nexpected but not written: " + describe(expected - written)));
    for (int slot : written)
        QVERIFY2(!UIText[slot].isEmpty(), qPrintable(QString::number(slot)));
}

void TestLanguage::tablesSortedAndKindsAsItalian_data()
{
    slotSets_data();
}

// Each slot is composed the same way in every language, and each table is in slot order.
void TestLanguage::tablesSortedAndKindsAsItalian()
{
    QFETCH(QString, code);
    std::map<int, TextKind> italianKinds;
    for (const LanguageEntry &e : TextsIT)
        italianKinds[e.slot] = e.kind;
    int previous = -1;
    for (const LanguageEntry &e : languageOf(code).table) {
        QVERIFY2(e.slot > previous, qPrintable(QString::number(e.slot)));
        previous = e.slot;
        QVERIFY2(italianKinds.count(e.slot), qPrintable(QString::number(e.slot)));
        QVERIFY2(italianKinds[e.slot] == e.kind, qPrintable(QString::number(e.slot)));
    }
}

void TestLanguage::composedTexts_data()
{
    slotSets_data();
}

void TestLanguage::composedTexts()
{
    QFETCH(QString, code);
    const LanguageCase &language = languageOf(code);
    // Start from another language so that a text composed before the word is written shows.
    restoreStart();
    LoadLanguageEN();
    if (code == u"EN")
        LoadLanguageIT();
    language.load();

    const QString word = QString::fromUtf8(language.warningWord);
    QCOMPARE(UIText[WarningWordSlot], word);
    const QString prefix = u"<br><br><b>" + word + u"</b>: ";
    int composed = 0;
    for (const LanguageEntry &e : language.table) {
        const QString literal = QString::fromUtf16(e.text);
        switch (e.kind) {
        case TextKind::Plain:
            QCOMPARE(UIText[e.slot], literal);
            break;
        case TextKind::Warning:
            QCOMPARE(UIText[e.slot], prefix + literal);
            QVERIFY(!literal.isEmpty());
            ++composed;
            break;
        case TextKind::WarningWord:
            QCOMPARE(UIText[e.slot], word + literal);
            QVERIFY(literal.startsWith(u": "));
            ++composed;
            break;
        }
    }
    QVERIFY(composed > 0);
    QCOMPARE(UIText[391].left(word.size() + 2), word + u": ");
    QVERIFY(!UIText[391].contains(u'<'));
    QCOMPARE(UIText[EditHintSlot], UIText[EditHintSourceSlot]);
    QVERIFY(!UIText[EditHintSlot].isEmpty());
}

void TestLanguage::codes_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("file"); // slot 172, the File menu title
    QTest::addColumn<QString>("newProject"); // slot 173
    QTest::newRow("IT") << "IT" << "File" << "Nuovo progetto";
    QTest::newRow("EN") << "EN" << "File" << "New project";
    QTest::newRow("FR") << "FR" << "Fichier" << "";
    QTest::newRow("SP") << "SP" << "Archivo" << "";
    QTest::newRow("DE") << "DE" << "Datei" << "";
    QTest::newRow("PR") << "PR" << "Arquivo" << "";
    QTest::newRow("GR") << "GR" << "Αρχείο" << "";
    QTest::newRow("RU") << "RU" << "Файл" << "";
    QTest::newRow("lower case") << "it" << "File" << "New project";
    QTest::newRow("lower case french") << "fr" << "File" << "New project";
    QTest::newRow("region suffix") << "IT-IT" << "File" << "New project";
    QTest::newRow("underscore region") << "DE_CH" << "File" << "New project";
    QTest::newRow("empty") << "" << "File" << "New project";
    QTest::newRow("blank") << " " << "File" << "New project";
    QTest::newRow("leading blank") << " IT" << "File" << "New project";
    QTest::newRow("unknown") << "XX" << "File" << "New project";
    QTest::newRow("spanish iso code") << "ES" << "File" << "New project";
}

void TestLanguage::codes()
{
    QFETCH(QString, code);
    QFETCH(QString, file);
    QFETCH(QString, newProject);
    restoreStart();
    LoadLanguage(code);
    QCOMPARE(UIText[172], file);
    if (!newProject.isEmpty())
        QCOMPARE(UIText[173], newProject);
    else
        QVERIFY(UIText[173] != m_italian.at(173) && UIText[173] != m_english.at(173));
}

void TestLanguage::startThenFrenchKeepsItalian()
{
    restoreStart();
    LoadLanguage(QStringLiteral("FR"));
    QSet<int> missing;
    for (const auto &[slot, text] : m_italian) {
        if (!m_otherSlots.contains(slot))
            missing.insert(slot);
    }
    QVERIFY(missing.contains(0) && missing.contains(80) && missing.contains(263));
    compareWith(m_italian, missing, "Italian kept under French");
    QCOMPARE(UIText[0], QStringLiteral("Controllo InDesign in corso..."));
    QVERIFY(UIText[172] != m_italian.at(172));
}

void TestLanguage::englishThenFrenchKeepsEnglish()
{
    restoreStart();
    LoadLanguage(QStringLiteral("EN"));
    LoadLanguage(QStringLiteral("FR"));
    QSet<int> missing;
    for (const auto &[slot, text] : m_english) {
        if (!m_otherSlots.contains(slot))
            missing.insert(slot);
    }
    compareWith(m_english, missing, "English kept under French");
    QCOMPARE(UIText[80], QStringLiteral("The program is updated to the latest version"));
    for (int slot = 416; slot <= 428; ++slot)
        QCOMPARE(UIText[slot], m_english.at(slot));
}

void TestLanguage::frenchThenItalianRestoresItalian()
{
    restoreStart();
    LoadLanguage(QStringLiteral("EN"));
    LoadLanguage(QStringLiteral("FR"));
    LoadLanguage(QStringLiteral("IT"));
    compareWith(m_italian, {}, "Italian after French");
}

void TestLanguage::languageNamesNeverChange()
{
    restoreStart();
    compareWith(m_names, {}, "names at start");
    for (const LanguageCase &l : languages) {
        l.load();
        compareWith(m_names, {}, l.code);
    }
    LoadLanguage(QStringLiteral("xx"));
    compareWith(m_names, {}, "fallback");
    QCOMPARE(UIText[33], QStringLiteral("Italiano"));
}

void TestLanguage::editHintAfterSwitch_data()
{
    slotSets_data();
}

// Switching language while grid editing is on brings back the enable text.
void TestLanguage::editHintAfterSwitch()
{
    QFETCH(QString, code);
    restoreStart();
    UIText[EditHintSlot] = UIText[232]; // editing switched on
    QCOMPARE(UIText[EditHintSlot], m_italian.at(232));
    LoadLanguage(code);
    QCOMPARE(UIText[EditHintSlot], UIText[EditHintSourceSlot]);
    QVERIFY(UIText[EditHintSlot] != UIText[232]);
    UIText[EditHintSlot] = UIText[232]; // and on again in the new language
    QCOMPARE(UIText[EditHintSlot], UIText[232]);
    if (code == u"EN")
        QCOMPARE(UIText[EditHintSlot], QStringLiteral("Disable database changes"));
}

void TestLanguage::methodDescriptionsDiffer_data()
{
    QTest::addColumn<QString>("code");
    for (const LanguageCase &l : languages)
        QTest::newRow(l.code) << QString::fromLatin1(l.code);
}

// The project form shows the description of the chosen update and tag method: each of
// the seven methods needs a text of its own in every language.
void TestLanguage::methodDescriptionsDiffer()
{
    QFETCH(QString, code);
    restoreStart();
    LoadLanguage(code);
    QSet<QString> seen;
    for (int slot = 397; slot <= 403; ++slot) {
        QVERIFY2(!UIText[slot].isEmpty(), qPrintable(QString::number(slot)));
        QVERIFY2(!seen.contains(UIText[slot]), qPrintable(QStringLiteral("slot %1 repeats a description").arg(slot)));
        seen.insert(UIText[slot]);
    }
}

QTEST_GUILESS_MAIN(TestLanguage)
// The commands that show a file in the file manager keep the table's Finder texts
// (macOS); elsewhere they name the file manager, in the language of the slot's text:
// Greek has no text for the image command, which keeps the language before it.
void TestLanguage::fileManagerNamedOffMac_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("elsewhere");
    QTest::newRow("IT database") << "" << "IT" << 195 << "Mostra database nel gestore dei file";
    QTest::newRow("IT image") << "" << "IT" << 203 << "Rivela immagine nel gestore dei file";
    QTest::newRow("EN database") << "" << "EN" << 195 << "Show database in file manager";
    QTest::newRow("EN image") << "" << "EN" << 203 << "Show image in file manager";
    QTest::newRow("FR image") << "" << "FR" << 203 << "Afficher l'image dans le gestionnaire de fichiers";
    QTest::newRow("SP database") << "" << "SP" << 195 << "Mostrar la base de datos en el gestor de archivos";
    QTest::newRow("DE image") << "" << "DE" << 203 << "Bild im Dateimanager zeigen";
    QTest::newRow("PR database") << "" << "PR" << 195 << "Mostrar o banco de dados no gerenciador de arquivos";
    QTest::newRow("GR database") << "" << "GR" << 195
                                 << QString::fromUtf8("Εμφάνιση της βάσης δεδομένων στη διαχείριση αρχείων");
    QTest::newRow("GR image after EN") << "EN" << "GR" << 203 << "Show image in file manager";
    QTest::newRow("RU image") << "" << "RU" << 203
                              << QString::fromUtf8("Показать изображение в файловом менеджере");
}

void TestLanguage::fileManagerNamedOffMac()
{
    QFETCH(QString, before);
    QFETCH(QString, code);
    QFETCH(int, slot);
    QFETCH(QString, elsewhere);
    restoreStart();
    if (!before.isEmpty())
        LoadLanguage(before);
    LoadLanguage(code);
    // Every language's table has its Finder text, which the mapping knows.
    QVERIFY2(UIText[slot].contains(QStringLiteral("finder"), Qt::CaseInsensitive), qPrintable(UIText[slot]));
    QCOMPARE(WithoutFinder(UIText[slot]), elsewhere);
#ifdef Q_OS_MACOS
    QCOMPARE(DesktopText(slot), UIText[slot]);
#else
    QCOMPARE(DesktopText(slot), elsewhere);
#endif
    // Any other text passes as it is.
    QCOMPARE(WithoutFinder(UIText[196]), UIText[196]);
}

#include "tst_language.moc"
