// The workbook engine's messages: every one in Italian and in English with its
// values in place, and the errors of real opens and saves told in both languages,
// reasons inside their frames.

#include "ScratchFolder.h"
#include "SystemReason.h"
#include "Workbook.h"
#include "WorkbookMessage.h"
#include "ZipReason.h"

#include <zip.h>
#include <zlib.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>

#include <locale.h>

#include <unistd.h>

using namespace wb;

namespace {

const QString kFixtures = QStringLiteral(QUINDRO_TEST_FIXTURES);

// The placeholders of a text, sorted, without their digit-grouping mark: "%L2 %1"
// gives {"%1", "%2"}.
QStringList placeholders(const QString &text)
{
    QStringList found;
    // One digit follows the percent sign and the optional L is dropped, so "%L2" and "%2" count as
    // the same value. Duplicates are kept: "%1 or %1" gives {"%1", "%1"}, so both languages must
    // use each value as many times.
    static const QRegularExpression marker(QStringLiteral("%L?(\\d)"));
    for (const QRegularExpressionMatch &m : marker.globalMatch(text))
        found << u'%' + m.captured(1);
    found.sort();
    return found;
}

// English words that have no place in an Italian sentence (names and reasons the
// system gives, in quotes or in brackets, are taken out before looking).
const QSet<QString> &englishWords()
{
    // Built once, on the first call, by a lambda that is called at once. A word listed twice, such
    // as "written", is stored once. All entries are lowercase because englishIn lowers each token
    // before looking it up.
    static const QSet<QString> words = [] {
        QSet<QString> w;
        for (const char *word : { "the", "is", "are", "was", "were", "not", "cannot", "can", "of", "and",
                 "or", "which", "its", "it", "has", "have", "holds", "hold", "sheet", "sheets", "workbook",
                 "cell", "cells", "row", "rows", "column", "columns", "part", "damaged", "saved", "opened",
                 "read", "written", "too", "large", "with", "this", "program", "than", "more", "be", "by",
                 "since", "another", "changed", "missing", "broken", "error", "value", "text", "start",
                 "ends", "inside", "lies", "beyond", "save", "edit", "here", "first", "then", "only", "to",
                 "an", "as", "for", "from", "into", "unknown", "malformed", "table", "stream", "entry",
                 "entries", "encrypted", "encryption", "decryption", "given", "correct", "wrong", "there",
                 "enough", "memory", "open", "show", "shows", "would", "take", "once", "unpacked", "written",
                 "copied", "compressed", "failed", "supported", "spreadsheet", "document", "directory" })
            w.insert(QString::fromLatin1(word));
        return w;
    }();
    return words;
}

// The English words of an Italian message, outside its quoted names (and, with
// reasons, outside brackets, where the system's own reason stands).
QStringList englishIn(QString italian, bool reasons = false)
{
    // Quoted names go first, so a sheet or file name such as "edited text" never counts as
    // English. With reasons, every span from an opening bracket to the next closing one goes too.
    static const QRegularExpression quoted(QStringLiteral("\"[^\"]*\""));
    static const QRegularExpression bracketed(QStringLiteral("\\([^)]*\\)"));
    italian.remove(quoted);
    if (reasons)
        italian.remove(bracketed);
    QStringList found;
    // The apostrophe belongs to the token, so an elided Italian form such as "l'archivio" stays
    // one token and matches no listed word. Matching is by whole token after lowering, so "Sheet"
    // is found as "sheet".
    static const QRegularExpression word(QStringLiteral("[A-Za-z']+"));
    for (const QRegularExpressionMatch &m : word.globalMatch(italian)) {
        const QString w = m.captured().toLower();
        if (englishWords().contains(w))
            found << w;
    }
    return found;
}

// A message's frame: whether it starts a sentence and whether it ends one.
QString edges(const QString &text)
{
    // A capital starts a sentence; one of a name ("RC4") does not.
    const bool capital
        = text.size() > 1 && text.at(0).isUpper() && !text.at(1).isUpper() && !text.at(1).isDigit();
    // An empty text gives a null QChar, which is no stop mark, so it reads as "aw"; a
    // one-character text never counts as a capital start.
    const QChar last = text.isEmpty() ? QChar() : text.back();
    const bool stop = last == u'.' || last == u':' || last == u';';
    // Two characters: 'A' or 'a' for a sentence start or not, then the closing mark itself or 'w'
    // for none. The text The file "x" is damaged. gives "A.", and "not a zip archive" gives "aw".
    return QString(capital ? u'A' : u'a') + (stop ? last : u'w');
}

// The system's own Italian text of errnum: empty where the machine lacks the Italian
// locale or its translations of the system's messages.
QString systemsItalian(int errnum)
{
    // The first name that newlocale accepts decides. Only messages and character type are set, the
    // latter so strerror_l writes its text in UTF-8. A locale installed without the system's
    // translations gives the untranslated text, which systemReasons detects by comparing it with
    // the English.
    for (const char *name : { "it_IT.UTF-8", "it_IT.utf8", "it_CH.UTF-8", "it_CH.utf8" }) {
        // newlocale returns a null handle when the name is not installed, and then the next name
        // is tried.
        if (const locale_t italian = newlocale(LC_MESSAGES_MASK | LC_CTYPE_MASK, name, locale_t(nullptr))) {
            // The text is copied into a QString before freelocale, since the pointer strerror_l
            // returns need not stay valid once its locale is freed.
            const QString text = QString::fromUtf8(strerror_l(errnum, italian));
            freelocale(italian);
            return text;
        }
    }
    // No Italian locale at all: systemReasons then expects the engine's own Italian words.
    return QString();
}

// Checks an error of a real open or save: the English text must equal Error::message, and the
// Italian one must hold no listed English word outside quotes and brackets, where the system's own
// reason may stand.
void checkBothLanguages(const Error &error, const QString &italian, const QString &english)
{
    QCOMPARE(error.text(ProgramTextLanguage::English), english);
    QCOMPARE(error.message, english); // what tools and logs print
    QCOMPARE(error.text(ProgramTextLanguage::Italian), italian);
    // englishIn runs a second time only to put the offending words into the failure text.
    QVERIFY2(englishIn(italian, true).isEmpty(), qPrintable(englishIn(italian, true).join(u' ')));
}

} // namespace

// QTest runs each private slot as a test, in declared order. A slot ending in _data fills the rows
// of the slot of the same name, which then runs once per row.
class TestWorkbookMessages : public QObject
{
    Q_OBJECT

private slots:
    void everyMessageInBothLanguages();
    void openErrors_data();
    void openErrors();
    void saveErrors();
    void zipReasons_data();
    void zipReasons();
    void everyZipReasonIsTheEngines();
    void systemReasons_data();
    void systemReasons();
    void readOnlyFileIsSaidInItalian();
};

void TestWorkbookMessages::everyMessageInBothLanguages()
{
    const auto table = messageTable();
    // The table must hold one entry for every id below MessageId::Count.
    QCOMPARE(qsizetype(table.size()), qsizetype(MessageId::Count));
    // Entry 0 is skipped. Every later entry must sit at the index equal to its own id, so that
    // position and id agree throughout the table.
    for (size_t i = 1; i < table.size(); ++i) {
        const MessageEntry &e = table[i];
        QCOMPARE(size_t(e.id), i);
        const QString italianPattern = QString::fromUtf16(e.italian);
        const QString englishPattern = QString::fromUtf16(e.english);
        // The failure text names the index and the English pattern, which is enough to find the
        // entry.
        const QByteArray where = QByteArray::number(qulonglong(i)) + ": " + englishPattern.toUtf8();
        QVERIFY2(!italianPattern.isEmpty() && !englishPattern.isEmpty(), where.constData());
        // Both texts take the same values; a text of words is translated.
        const QStringList values = placeholders(englishPattern);
        QVERIFY2(placeholders(italianPattern) == values, where.constData());
        // Three lowercase letters in a row mean the pattern holds words and must be translated. A
        // pattern of only placeholders and marks, such as "%1: %2", may read the same in both
        // languages.
        if (englishPattern.contains(QRegularExpression(QStringLiteral("[a-z]{3}"))))
            QVERIFY2(italianPattern != englishPattern, where.constData());

        // Every value filled: a name in quotes, or a number where the text groups
        // digits; nothing of a placeholder is left.
        Message message;
        {
            std::vector<MessageArg> args;
            // Values are made from %1 upwards and stop at the first number the English pattern
            // lacks. A pattern with %1 and %3 but no %2 gets one value and fails the size check
            // below. A grouped use (%L2) takes the integer 1234567; a plain one takes the text
            // "V2".
            for (int n = 1; n <= 9; ++n) {
                if (englishPattern.contains(QStringLiteral("%L%1").arg(n)))
                    args.emplace_back(qint64(1234567));
                else if (englishPattern.contains(QStringLiteral("%%1").arg(n)))
                    args.emplace_back(QStringLiteral("V%1").arg(n));
                else
                    break;
            }
            // The values made must match the placeholders found, duplicates included, so numbering
            // gaps and repeated placeholders both show up here.
            QCOMPARE(args.size(), size_t(values.size()));
            // Message takes its values as a braced list, so each count up to six is written out. A
            // pattern with more values fails with its index and text.
            switch (args.size()) {
            case 0:
                message = Message(e.id);
                break;
            case 1:
                message = Message(e.id, { args[0] });
                break;
            case 2:
                message = Message(e.id, { args[0], args[1] });
                break;
            case 3:
                message = Message(e.id, { args[0], args[1], args[2] });
                break;
            case 4:
                message = Message(e.id, { args[0], args[1], args[2], args[3] });
                break;
            case 5:
                message = Message(e.id, { args[0], args[1], args[2], args[3], args[4] });
                break;
            case 6:
                message = Message(e.id, { args[0], args[1], args[2], args[3], args[4], args[5] });
                break;
            default:
                QFAIL(where.constData());
            }
        }
        const QString italian = message.text(ProgramTextLanguage::Italian);
        const QString english = message.text(ProgramTextLanguage::English);
        for (const QString &text : { italian, english }) {
            // No placeholder, grouped or plain, may survive substitution in either language.
            QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("%L?\\d"))), qPrintable(text));
            for (int n = 1; n <= values.size(); ++n) {
                // Plain values are looked for by their text "V1", "V2"; a grouped number is
                // checked below by its formatted digits instead.
                if (!englishPattern.contains(QStringLiteral("%L%1").arg(n)))
                    QVERIFY2(text.contains(QStringLiteral("V%1").arg(n)), qPrintable(text));
            }
        }
        if (englishPattern.contains(QStringLiteral("%L"))) {
            // English groups digits with commas and Italian with dots: 1234567 is shown as
            // 1,234,567 and 1.234.567.
            QVERIFY2(english.contains(QStringLiteral("1,234,567")), qPrintable(english));
            QVERIFY2(italian.contains(QStringLiteral("1.234.567")), qPrintable(italian));
        }
        // The same kind of sentence, or of part of one, in both languages.
        if (!englishPattern.startsWith(u'%'))
            QVERIFY2(edges(italianPattern) == edges(englishPattern), where.constData());
        // The values V1, V2… hold no listed word, so any English word found here comes from the
        // Italian pattern itself.
        QVERIFY2(englishIn(italian).isEmpty(),
            qPrintable(italian + QStringLiteral(" | ") + englishIn(italian).join(u' ')));
    }
}

// Each row names a fixture relative to the fixture root, the password the prompt returns, and the
// exact texts expected in each language.
void TestWorkbookMessages::openErrors_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("password"); // empty: the prompt is cancelled
    QTest::addColumn<QString>("italian");
    QTest::addColumn<QString>("english");

    QTest::newRow("xlsx wrong password")
        << "workbook/encrypted_agile.xlsx"
        << "wrong"
        << u"Il file \"encrypted_agile.xlsx\" non può essere aperto: la password non è corretta."_qs
        << u"The file \"encrypted_agile.xlsx\" cannot be opened: the password is not correct."_qs;
    QTest::newRow("xlsx password cancelled")
        << "workbook/encrypted_agile.xlsx"
        << ""
        << u"L'apertura di \"encrypted_agile.xlsx\" è stata annullata: il file richiede una password."_qs
        << u"Opening \"encrypted_agile.xlsx\" was cancelled: it needs a password."_qs;
    QTest::newRow("xls wrong password")
        << "xls/encrypted_rc4.xls"
        << "wrong" << u"Il file \"encrypted_rc4.xls\" non può essere aperto: la password non è corretta."_qs
        << u"The file \"encrypted_rc4.xls\" cannot be opened: the password is not correct."_qs;
    QTest::newRow("xls password cancelled")
        << "xls/encrypted_rc4.xls"
        << "" << u"Il file \"encrypted_rc4.xls\": la password non è stata inserita."_qs
        << u"The file \"encrypted_rc4.xls\": the password was not given."_qs;
    QTest::newRow("xlsx sheet damaged") << "workbook/bad_number.xlsx"
                                        << ""
                                        << u"Il file \"bad_number.xlsx\" è danneggiato: foglio \"S\", byte "
                                           u"176: la cella A1 contiene \"12abc\", "
                                           u"che non è un numero"_qs
                                        << u"The file \"bad_number.xlsx\" is damaged: sheet \"S\", byte 176: "
                                           u"cell A1 holds \"12abc\", which is not "
                                           u"a number"_qs;
    QTest::newRow("xls sheet damaged")
        << "workbook/xls_bad_sst_index.xls"
        << ""
        << u"Il file \"xls_bad_sst_index.xls\" è danneggiato: foglio \"Data\": la cella alla riga 1, colonna "
           u"1 "
           u"rimanda alla stringa condivisa 5000, ma la tabella ne contiene 27."_qs
        << u"The file \"xls_bad_sst_index.xls\" is damaged: sheet \"Data\": the cell in row 1, column 1 "
           u"refers to "
           u"shared string 5000, but the table holds 27."_qs;
    QTest::newRow("part too large") << "workbook/bomb.xlsx"
                                    << ""
                                    << u"Il file \"bomb.xlsx\" è troppo grande: la parte "
                                       u"\"xl/worksheets/sheet1.xml\" occuperebbe 2047 MB una "
                                       u"volta decompressa, più di quanto questo programma accetti"_qs
                                    << u"The file \"bomb.xlsx\" is too large: the part "
                                       u"\"xl/worksheets/sheet1.xml\" would take 2047 MB once "
                                       u"unpacked, more than this program accepts"_qs;
    // The library's own reason stays as it gives it.
    QTest::newRow("zip unreadable")
        << "workbook/truncated.xlsx"
        << ""
        << u"Il file \"truncated.xlsx\" è danneggiato: la sua struttura zip non può essere letta (non è un archivio zip)"_qs
        << u"The file \"truncated.xlsx\" is damaged: its zip structure cannot be read (not a zip archive)"_qs;
    // The same count is written with dots in the Italian text and with commas in the English one.
    QTest::newRow("encryption count")
        << "workbook/encrypted_spin_over.xlsx"
        << ""
        << u"Il file \"encrypted_spin_over.xlsx\" è danneggiato: la sua cifratura chiede più di 10.000.000 "
           u"passaggi di hash della password, che il formato non ammette."_qs
        << u"The file \"encrypted_spin_over.xlsx\" is damaged: its encryption asks for more than 10,000,000 "
           u"rounds "
           u"of password hashing, which the format does not allow."_qs;
    QTest::newRow("OpenDocument")
        << "workbook/spreadsheet.ods"
        << ""
        << u"Il file \"spreadsheet.ods\" è un foglio di calcolo OpenDocument (.ods), formato non supportato; "
           u"salvarlo prima come .xlsx nel foglio di calcolo"_qs
        << u"The file \"spreadsheet.ods\" is an OpenDocument spreadsheet (.ods), which is not supported; "
           u"save it "
           u"as .xlsx in the spreadsheet program first"_qs;
}

void TestWorkbookMessages::openErrors()
{
    QFETCH(QString, file);
    QFETCH(QString, password);
    QFETCH(QString, italian);
    QFETCH(QString, english);
    // Fixture paths use forward slashes, which QFile accepts on every platform Qt supports.
    const QString path = kFixtures + u'/' + file;
    // A missing fixture fails here rather than passing as the expected open error.
    QVERIFY2(QFile::exists(path), qPrintable(path));
    Workbook book;
    // The prompt writes the row's password and returns false when it is empty, which the engine
    // takes as a cancelled prompt.
    book.setPasswordProvider([password](QString *given) {
        *given = password;
        return !password.isEmpty();
    });
    Error error;
    // Every row describes a failure, so open must return false and fill error.
    QVERIFY(!book.open(path, &error));
    checkBothLanguages(error, italian, english);
}

void TestWorkbookMessages::saveErrors()
{
    // The copy lives in a temporary folder removed when the test ends, so the fixture itself is
    // never changed.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("edit.xlsx"));
    QVERIFY(QFile::copy(kFixtures + QStringLiteral("/workbook/edit.xlsx"), path));
    Workbook book;
    Error error;
    QVERIFY2(book.open(path, &error), qPrintable(error.message));
    // The expected texts name the active sheet, whose name comes from the fixture.
    const QString sheet = book.sheetName(book.activeSheet());

    // A reason a save would give, told as the value is typed, in the frame that
    // names the file.
    QVERIFY(!book.setCellFromText(3, 2, QString(40000, u'x'), &error));
    checkBothLanguages(error,
        u"Il file \"edit.xlsx\": foglio \"%1\", riga 3, colonna 2: il testo supera i 32.767 caratteri che "
        u"una "
        u"cella può contenere."_qs.arg(sheet),
        u"The file \"edit.xlsx\": sheet \"%1\", row 3, column 2: the text is longer than the 32,767 "
        u"characters "
        u"a cell can hold."_qs.arg(sheet));

    // Another program's change is kept.
    QVERIFY(book.setCellFromText(3, 2, QStringLiteral("short"), &error));
    {
        // Appending to the file after it was opened changes it on disk; the following save must
        // notice this and leave the file alone.
        QFile file(path);
        QVERIFY(file.open(QIODevice::Append));
        QVERIFY(file.write("changed elsewhere") > 0);
    }
    // The earlier valid edit leaves the book modified, so save has something to write and must
    // refuse it.
    QVERIFY(!book.save(&error));
    checkBothLanguages(error,
        u"Il file \"edit.xlsx\" è stato modificato o sostituito da un altro programma dopo essere stato "
        u"aperto; "
        u"non è stato salvato, per non perdere quella modifica."_qs,
        u"The file \"edit.xlsx\" was changed or replaced by another program since it was opened; it was not "
        u"saved, to keep that change."_qs);
}

// The zip library's reasons are the engine's own, in both languages; what lies
// behind one (the system's reason, zlib's) follows a colon.
void TestWorkbookMessages::zipReasons_data()
{
    // Each row gives a zip error code and, where the library records one, the kind and code of the
    // system or zlib error behind it.
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("systemType");
    QTest::addColumn<int>("systemCode");
    QTest::addColumn<QString>("italian");
    QTest::addColumn<QString>("english");
    QTest::newRow("not a zip archive") << ZIP_ER_NOZIP << ZIP_ET_NONE << 0 << u"non è un archivio zip"_qs
                                       << u"not a zip archive"_qs;
    QTest::newRow("inconsistent") << ZIP_ER_INCONS << ZIP_ET_NONE << 0 << u"l'archivio zip è incoerente"_qs
                                  << u"zip archive inconsistent"_qs;
    QTest::newRow("CRC") << ZIP_ER_CRC << ZIP_ET_NONE << 0
                         << u"errore di CRC: i dati non corrispondono alla loro somma di controllo"_qs << u"CRC error"_qs;
    QTest::newRow("early end") << ZIP_ER_EOF << ZIP_ET_NONE << 0 << u"il file finisce prima del previsto"_qs
                               << u"premature end of file"_qs;
    QTest::newRow("compression") << ZIP_ER_COMPNOTSUPP << ZIP_ET_NONE << 0
                                 << u"il metodo di compressione non è supportato"_qs
                                 << u"compression method not supported"_qs;
    // The Italian text is built from SystemErrorText, so the row holds whether or not the machine
    // has the system's Italian reasons.
    QTest::newRow("read, with the system's reason")
        << ZIP_ER_READ << ZIP_ET_SYS << EACCES
        << u"errore di lettura: "_qs + SystemErrorText(EACCES, ProgramTextLanguage::Italian)
        << u"read error: Permission denied"_qs;
    QTest::newRow("zlib, data") << ZIP_ER_ZLIB << ZIP_ET_ZLIB << Z_DATA_ERROR
                                << u"errore di decompressione: dati compressi danneggiati"_qs
                                << u"zlib error: data error"_qs;
    // A code the engine has no text for is reported with its number in both languages.
    QTest::newRow("a code of a later library") << 99 << ZIP_ET_NONE << 0
                                               << u"errore sconosciuto 99 della libreria zip"_qs
                                               << u"unknown error 99"_qs;
}

void TestWorkbookMessages::zipReasons()
{
    QFETCH(int, code);
    QFETCH(int, systemType);
    QFETCH(int, systemCode);
    QFETCH(QString, italian);
    QFETCH(QString, english);
    // Only the Italian and English texts of the resulting Message are compared; its id is not
    // checked.
    const Message reason = zipReason(code, systemType, systemCode);
    QCOMPARE(reason.text(ProgramTextLanguage::Italian), italian);
    QCOMPARE(reason.text(ProgramTextLanguage::English), english);
    // Inside the frame of a damaged file.
    const Message damaged(MessageId::ZipStructureUnreadable, { reason });
    QVERIFY2(englishIn(damaged.text(ProgramTextLanguage::Italian)).isEmpty(),
        qPrintable(damaged.text(ProgramTextLanguage::Italian)));
}

// Every code the library has is a message of the engine's, never the library's
// English sentence inside an Italian message.
void TestWorkbookMessages::everyZipReasonIsTheEngines()
{
    // Every code from 1 up to ZIP_ER_COMPRESSED_DATA is tried, not only those with a row in
    // zipReasons_data.
    for (int code = 1; code <= ZIP_ER_COMPRESSED_DATA; ++code) {
        zip_error_t e;
        // The library's own English sentence for the code; zip_error_fini releases what init set
        // up before the text is used again.
        zip_error_init_with_code(&e, code);
        const QString library = QString::fromUtf8(zip_error_strerror(&e));
        zip_error_fini(&e);
        const QString italian = zipReason(code).text(ProgramTextLanguage::Italian);
        const QString where = QString::number(code) + u": " + italian;
        // The Italian text must exist and must not be the library's sentence, even when that
        // sentence differs only in case.
        QVERIFY2(!italian.isEmpty() && italian.compare(library, Qt::CaseInsensitive) != 0, qPrintable(where));
        QVERIFY2(!italian.contains(QStringLiteral("zip library error")), qPrintable(where));
        QVERIFY2(englishIn(italian).isEmpty(), qPrintable(where));
        // The English text must not be the numbered fallback that the code 99 row shows, so every
        // code in the range has a text of its own.
        QVERIFY2(!zipReason(code).text(ProgramTextLanguage::English).startsWith(QStringLiteral("unknown")),
            qPrintable(where));
    }
}

void TestWorkbookMessages::systemReasons_data()
{
    // Only English is listed per row, because the Italian expected depends on the machine and is
    // worked out in systemReasons.
    QTest::addColumn<int>("errnum");
    QTest::addColumn<QString>("english");
    QTest::newRow("missing") << ENOENT << u"No such file or directory"_qs;
    QTest::newRow("permission") << EACCES << u"Permission denied"_qs;
    QTest::newRow("full disk") << ENOSPC << u"No space left on device"_qs;
    QTest::newRow("read-only file system") << EROFS << u"Read-only file system"_qs;
    QTest::newRow("too large") << EFBIG << u"File too large"_qs;
}

// The system's reason in the interface's language, whatever the program's own locale:
// the system's own Italian text as it is where the machine has it (its translations
// and an Italian locale), else the program's own words.
void TestWorkbookMessages::systemReasons()
{
    QFETCH(int, errnum);
    QFETCH(QString, english);
    QCOMPARE(SystemErrorText(errnum, ProgramTextLanguage::English), english);
    const QString italian = SystemErrorText(errnum, ProgramTextLanguage::Italian);
    // Whatever source it comes from, the Italian text must exist and differ from the English.
    QVERIFY2(!italian.isEmpty() && italian != english, qPrintable(italian));
    const QString own = OwnSystemErrorText(errnum, ProgramTextLanguage::Italian);
    // The engine's own words must hold no listed English word, since they stand in where the
    // system has no Italian text.
    QVERIFY2(!own.isEmpty() && englishIn(own).isEmpty(), qPrintable(own));
    const QString system = systemsItalian(errnum);
    // Expected: the system's Italian text where systemsItalian finds one that differs from the
    // English, else the engine's own words.
    QCOMPARE(italian, system.isEmpty() || system == english ? own : system);
    // Told when the message is shown, in that language.
    const Message inside(MessageId::FileCannotBeRead, { u"x.xlsx"_qs, Message(MessageId::SystemError, { errnum }) });
    QVERIFY(inside.text(ProgramTextLanguage::Italian).endsWith(italian));
    QVERIFY(inside.text(ProgramTextLanguage::English).endsWith(english));
}

// Saving over a file that may not be written says so in Italian, with no English
// sentence of Qt's inside.
void TestWorkbookMessages::readOnlyFileIsSaidInItalian()
{
    ScratchFolder folder;
    // problem() explains why the scratch folder could not be set up.
    QVERIFY2(folder.ready(), qPrintable(folder.problem()));
    // Root is not stopped by a file's permission bits, so as root the folder's own read-only
    // switch is used instead.
    const bool root = ScratchFolder::asRoot();
    const QString path = folder.filePath(QStringLiteral("Listino.xlsx"));
    QVERIFY(QFile::copy(kFixtures + QStringLiteral("/workbook/edit.xlsx"), path));
    Workbook book;
    Error error;
    QVERIFY2(book.open(path, &error), qPrintable(error.message));
    QVERIFY(book.setCellFromText(3, 2, QStringLiteral("nuovo"), &error));
    // The save runs under the interface's language, which gives the system's reason.
    SetProgramTextLanguage(ProgramTextLanguage::Italian);
    // The guard puts English back on every exit, including a failed QVERIFY, which returns from
    // the slot early.
    const auto english = qScopeGuard([] { SetProgramTextLanguage(ProgramTextLanguage::English); });
    if (root)
        QVERIFY(folder.setReadOnly(true));
    else
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
    // Both the in-memory edit and the read-only file are in place, so this save has to fail.
    QVERIFY(!book.save(&error));
    // The folder is made writable again so that it can be removed afterwards.
    if (root)
        folder.setReadOnly(false);
    // The check reads the Italian text directly, since the language set above affects only the
    // system's reason inside the message.
    const QString italian = error.text(ProgramTextLanguage::Italian);
    QVERIFY2(italian.startsWith(u"Il file \""_qs), qPrintable(italian));
    QVERIFY2(italian.contains(QStringLiteral("non è scrivibile")), qPrintable(italian));
    QVERIFY2(!italian.contains(QStringLiteral("Existing file")), qPrintable(italian));
    // The system's reason in brackets is its own text, taken as it is.
    QVERIFY2(englishIn(italian, true).isEmpty(), qPrintable(italian + u" | " + englishIn(italian, true).join(u' ')));
}

QTEST_GUILESS_MAIN(TestWorkbookMessages)
#include "tst_workbook_messages.moc"
