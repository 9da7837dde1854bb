// wbdump: prints the sheets of a workbook and the displayed text of every cell.
//
//   wbdump [--password PW] [--sheet N] [--locale NAME] FILE
//
// The texts are shown as a spreadsheet shows them on a system of the locale NAME
// ("it_IT", "en_GB", ...; default "C", which writes en-US texts).
// Output (UTF-8): "file", "sheets", "active" lines, then for each sheet a line
// "sheet<TAB>index<TAB>name<TAB>rows<TAB>cols" followed by its rows as TSV
// (tab, newline, carriage return and backslash escaped as \t \n \r \\).
// Exit code 0 on success, 1 with the error on stderr when the file cannot be read,
// a sheet is too large to show or the memory runs out. What a user should know of a
// file that opened (texts cut to what a cell holds) goes to stderr as a note.

#include "SheetTexts.h"
#include "Workbook.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <new>

namespace {
// Writes text with tab, newline, carriage return and backslash escaped; a text
// that holds none of them (most do) goes out as it is.
void writeEscaped(QTextStream &out, QStringView text);

QString escaped(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case '\t':
            out += QLatin1String("\\t");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\\':
            out += QLatin1String("\\\\");
            break;
        default:
            out += c;
        }
    }
    return out;
}

void writeEscaped(QTextStream &out, QStringView text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\t' || u == '\n' || u == '\r' || u == '\\') {
            out << escaped(text);
            return;
        }
    }
    out << text;
}
} // namespace

static int dump(const QCommandLineParser &parser, const QCommandLineOption &password, const QCommandLineOption &sheetOption,
                const QCommandLineOption &localeOption);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Prints a workbook's sheets and displayed cell texts as TSV."));
    parser.addHelpOption();
    const QCommandLineOption password(QStringLiteral("password"), QStringLiteral("Password of a protected workbook."),
                                      QStringLiteral("password"));
    const QCommandLineOption sheetOption(QStringLiteral("sheet"), QStringLiteral("Print only this sheet (1-based)."),
                                         QStringLiteral("n"));
    const QCommandLineOption localeOption(QStringLiteral("locale"),
                                          QStringLiteral("Show the texts as on a system of this locale (default C: en-US)."),
                                          QStringLiteral("name"), QStringLiteral("C"));
    parser.addOption(password);
    parser.addOption(sheetOption);
    parser.addOption(localeOption);
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The workbook."));
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);
    try {
        return dump(parser, password, sheetOption, localeOption);
    } catch (const std::bad_alloc &) {
        std::fflush(stdout);
        std::fprintf(stderr, "wbdump: %s\n",
                     qPrintable(wb::Workbook::notEnoughMemory(parser.positionalArguments().first()).english()));
        return 1;
    }
}

static int dump(const QCommandLineParser &parser, const QCommandLineOption &password, const QCommandLineOption &sheetOption,
                const QCommandLineOption &localeOption)
{
    const QString localeName = parser.value(localeOption);
    const QLocale locale(localeName);
    if (locale.language() == QLocale::C && localeName != QLatin1String("C") && !localeName.startsWith(QLatin1String("C."))
        && localeName != QLatin1String("POSIX")) {
        std::fprintf(stderr, "wbdump: unknown locale \"%s\"\n", qPrintable(localeName));
        return 2;
    }
    wb::Workbook book;
    book.setDisplayConventions(wb::DisplayConventions::fromLocale(locale));
    bool asked = false;
    book.setPasswordProvider([&](QString *pw) {
        if (asked || !parser.isSet(password))
            return false; // one try: a wrong password ends the run
        asked = true;
        *pw = parser.value(password);
        return true;
    });
    wb::Error error;
    if (!book.open(parser.positionalArguments().first(), &error)) {
        std::fprintf(stderr, "wbdump: %s\n", qPrintable(error.message));
        return 1;
    }
    if (!book.note().isEmpty())
        std::fprintf(stderr, "wbdump: note: %s\n", qPrintable(book.note()));
    QTextStream out(stdout);
    out.setEncoding(QStringConverter::Utf8);
    out << "file\t" << book.fileName() << '\n';
    out << "sheets\t" << book.sheetCount() << '\n';
    out << "active\t" << book.fileActiveSheet() << '\n';
    const int only = parser.isSet(sheetOption) ? parser.value(sheetOption).toInt() : 0;
    for (int s = 1; s <= book.sheetCount(); ++s) {
        if (only && s != only)
            continue;
        SheetTexts texts;
        if (!book.fillTexts(s, texts, &error)) {
            out.flush();
            std::fprintf(stderr, "wbdump: %s\n", qPrintable(error.message));
            return 1;
        }
        out << "sheet\t" << s << '\t' << escaped(book.sheetName(s)) << '\t' << texts.rowCount() << '\t'
            << texts.columnCount() << '\n';
        for (int r = 0; r < texts.rowCount(); ++r) {
            for (int c = 0; c < texts.columnCount(); ++c) {
                if (c)
                    out << '\t';
                writeEscaped(out, texts.text(r, c));
            }
            out << '\n';
        }
    }
    return 0;
}
