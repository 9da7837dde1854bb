#include "DecimalDigits.h"
#include "NumberFormat.h"
#include "NumberFormatCache.h"

#include <QFile>
#include <QTest>

#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <limits>

using wb::NumberFormat;

class TestNumberFormat : public QObject
{
    Q_OBJECT

private slots:
    void spreadsheetTexts_data();
    void spreadsheetTexts();
    void general_data();
    void general();
    void builtinCodes_data();
    void builtinCodes();
    void builtinCodesRender_data();
    void builtinCodesRender();
    void localeNames_data();
    void localeNames();
    void datesOutsideTheCalendar_data();
    void datesOutsideTheCalendar();
    void isDateTime_data();
    void isDateTime();
    void hostileCodes_data();
    void hostileCodes();
    void cacheParsesOnce();
    void decimalDigitsAreTheShortest_data();
    void decimalDigitsAreTheShortest();
};

// Cases from tests/fixtures/numfmt/cases.tsv: the texts Excel shows for each
// code and value, taken from LibreOffice where the two agree and written in by
// hand where they do not (scripts/fixtures/numfmt/make_cases.py made them).
void TestNumberFormat::spreadsheetTexts_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QChar>("kind");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("date1904");
    QTest::addColumn<QString>("expected");

    QFile file(QStringLiteral(NUMFMT_FIXTURES "/cases.tsv"));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    const QList<QByteArray> lines = file.readAll().split('\n');
    int rows = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        const QStringList f = QString::fromUtf8(lines[i]).split(u'\t');
        QVERIFY2(f.size() == 6, qPrintable(QStringLiteral("line %1 has %2 fields").arg(i + 1).arg(f.size())));
        const QByteArray name = QStringLiteral("line %1: %2 | %3").arg(i + 1).arg(f[0], f[2]).toUtf8();
        QTest::newRow(name.constData()) << f[0] << f[1].front() << f[2] << (f[3] == u"1") << f[4];
        ++rows;
    }
    QVERIFY(rows > 0);
}

void TestNumberFormat::spreadsheetTexts()
{
    QFETCH(QString, code);
    QFETCH(QChar, kind);
    QFETCH(QString, value);
    QFETCH(bool, date1904);
    QFETCH(QString, expected);

    // Kind 'b': the code column holds a built-in format id.
    const NumberFormat format(kind == u'b' ? NumberFormat::builtinCode(code.toInt()) : code);
    QString actual;
    if (kind == u't') {
        actual = format.formatText(value);
    } else {
        bool ok = false;
        const double v = value.toDouble(&ok);
        QVERIFY(ok);
        actual = format.format(v, date1904);
    }
    if (code.contains(QLatin1StringView("[DBNum"), Qt::CaseInsensitive))
        QEXPECT_FAIL("", "East Asian numerals ([DBNum1]) are shown as Western digits", Continue);
    QCOMPARE(actual, expected);
}

// "General" in a cell of normal width: eleven characters at most.
void TestNumberFormat::general_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("negative zero") << -0.0 << "0";
    QTest::newRow("eleven digits") << 12345678901.0 << "12345678901";
    QTest::newRow("twelve digits") << 123456789012.0 << "1.23457E+11";
    QTest::newRow("negative eleven digits") << -12345678901.0 << "-12345678901";
    QTest::newRow("decimals cut to fit") << 1234567.8912 << "1234567.891";
    QTest::newRow("rounds to more digits") << 99999999999.5 << "1E+11";
    QTest::newRow("third") << 1.0 / 3 << "0.333333333";
    QTest::newRow("binary noise") << 0.1 + 0.2 << "0.3";
    QTest::newRow("computed price") << 1.19 * 12 << "14.28";
    QTest::newRow("small fits") << 0.0001 << "0.0001";
    QTest::newRow("small scientific") << 1.23456e-7 << "1.23456E-07";
    QTest::newRow("tiny") << 1e-100 << "1E-100";
    QTest::newRow("huge") << 1.7976931348623157e308 << "1.7977E+308";
    QTest::newRow("smallest") << 5e-324 << "5E-324";
    QTest::newRow("negative small") << -0.000001 << "-0.000001";
}

void TestNumberFormat::general()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(wb::formatGeneral(value), expected);
    QCOMPARE(NumberFormat(QStringLiteral("General")).format(value), expected);
}

void TestNumberFormat::builtinCodes_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("code");

    QTest::newRow("0") << 0 << "General";
    QTest::newRow("4") << 4 << "#,##0.00";
    QTest::newRow("9") << 9 << "0%";
    QTest::newRow("13") << 13 << "# ?\?/?\?";
    QTest::newRow("14") << 14 << "m/d/yyyy";
    QTest::newRow("22") << 22 << "m/d/yyyy h:mm";
    QTest::newRow("23") << 23 << "General";
    QTest::newRow("36") << 36 << "m/d/yyyy";
    QTest::newRow("44") << 44 << "_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"?\?_);_(@_)";
    QTest::newRow("46") << 46 << "[h]:mm:ss";
    QTest::newRow("49") << 49 << "@";
    QTest::newRow("50 none") << 50 << "";
    QTest::newRow("negative") << -1 << "";
}

void TestNumberFormat::builtinCodes()
{
    QFETCH(int, id);
    QFETCH(QString, code);
    QCOMPARE(NumberFormat::builtinCode(id), code);
}

void TestNumberFormat::builtinCodesRender_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("5 negative") << 5 << -1234.5 << "($1,235)";
    QTest::newRow("8 positive") << 8 << 1234.5 << "$1,234.50 ";
    QTest::newRow("14 date") << 14 << 45000.0 << "3/15/2023";
    QTest::newRow("18 time") << 18 << 0.75 << "6:00 PM";
    QTest::newRow("22 date time") << 22 << 45000.25 << "3/15/2023 6:00";
    QTest::newRow("41 zero") << 41 << 0.0 << " - ";
    QTest::newRow("43 negative") << 43 << -1234.5 << " (1,234.50)";
    QTest::newRow("47") << 47 << 0.0123456 << "17:46.7";
}

void TestNumberFormat::builtinCodesRender()
{
    QFETCH(int, id);
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(NumberFormat(NumberFormat::builtinCode(id)).format(value), expected);
}

// Days before the first day of the 1900 system and after 31 December 9999 have no
// date: the cell shows hashes. The 1904 system shows negative times with a sign.
// A locale tag names months and days in its language; without one, or with an
// English one, they are English.
void TestNumberFormat::localeNames_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("long date, Italian") << "[$-410]d mmmm yyyy" << 45000.0 << "15 marzo 2023";
    QTest::newRow("weekday, Italian") << "[$-410]dddd d mmmm yyyy" << 45000.0 << QString::fromUtf8("mercoledì 15 marzo 2023");
    QTest::newRow("short names, Italian") << "[$-410]ddd d mmm yy" << 45112.0 << "mer 5 lug 23";
    QTest::newRow("first letter, Italian") << "[$-410]mmmmm" << 45170.0 << "s";
    QTest::newRow("Swiss Italian") << "[$-810]d mmmm yyyy;@" << 45000.0 << "15 marzo 2023";
    QTest::newRow("with a currency") << "[$\u20AC-410] #,##0.00" << 1234.5 << "\u20AC 1,234.50";
    QTest::newRow("English") << "[$-409]d mmmm yyyy" << 45000.0 << "15 March 2023";
    QTest::newRow("no tag") << "dddd d mmmm yyyy" << 45000.0 << "Wednesday 15 March 2023";
}

void TestNumberFormat::localeNames()
{
    QFETCH(QString, code);
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(NumberFormat(code).format(value), expected);
}

void TestNumberFormat::datesOutsideTheCalendar_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("date1904");
    QTest::addColumn<QString>("expected");
    QTest::newRow("last day") << "m/d/yyyy" << 2958465.0 << false << "12/31/9999";
    QTest::newRow("last second") << "m/d/yyyy h:mm:ss" << 2958465.99998 << false << "12/31/9999 23:59:58";
    QTest::newRow("past the last day") << "m/d/yyyy" << 2958466.0 << false << "###";
    QTest::newRow("last day, 1904") << "m/d/yyyy" << 2957003.0 << true << "12/31/9999";
    QTest::newRow("past the last day, 1904") << "m/d/yyyy" << 2957004.0 << true << "###";
    QTest::newRow("negative time") << "h:mm" << -0.5 << false << "###";
    // An elapsed count alone is a number of units: a negative one shows its minus
    // sign, or the size alone in a section of its own, in both date systems. An
    // elapsed time of more units is a time: hashes below zero in the 1900 system.
    QTest::newRow("negative elapsed count") << "[h]" << -0.5 << false << "-12";
    QTest::newRow("negative elapsed count in its own section") << "[h];-[h]\" ago\"" << -0.5 << false
                                                              << "-12 ago";
    QTest::newRow("negative elapsed count past the calendar") << "[h]" << -2958466.0 << false << "###";
    QTest::newRow("negative elapsed time") << "[h]:mm" << -0.5 << false << "###";
    QTest::newRow("negative elapsed time in its own section") << "[h]:mm;-[h]:mm\" ago\"" << -0.5 << false
                                                             << "###";
    QTest::newRow("negative in its own section") << "h:mm;-h:mm" << -0.5 << false << "###";
    QTest::newRow("negative in a number section") << "h:mm;-0.00" << -0.5 << false << "-0.50";
    QTest::newRow("first day") << "m/d/yyyy" << 1.0 << false << "1/1/1900";
    QTest::newRow("negative time, 1904") << "h:mm" << -0.5 << true << "-12:00";
    QTest::newRow("negative time past a day, 1904") << "h:mm" << -1.25 << true << "-6:00";
    QTest::newRow("negative elapsed time, 1904") << "[h]:mm" << -1.25 << true << "-30:00";
    QTest::newRow("negative in its own section, 1904") << "h:mm;-h:mm" << -1.25 << true << "-6:00";
    QTest::newRow("negative date, 1904") << "m/d/yyyy" << -1.0 << true << "-1/2/1904";
}

void TestNumberFormat::datesOutsideTheCalendar()
{
    QFETCH(QString, code);
    QFETCH(double, value);
    QFETCH(bool, date1904);
    QFETCH(QString, expected);
    QCOMPARE(NumberFormat(code).format(value, date1904), expected);
}

void TestNumberFormat::isDateTime_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("dateTime");

    QTest::newRow("General") << "General" << false;
    QTest::newRow("number") << "#,##0.00" << false;
    QTest::newRow("date") << "d-mmm-yy" << true;
    QTest::newRow("time") << "h:mm AM/PM" << true;
    QTest::newRow("elapsed") << "[h]:mm:ss" << true;
    QTest::newRow("quoted letters") << "0 \"days\"" << false;
    QTest::newRow("escaped d") << "0\\d" << false;
    QTest::newRow("locale tag") << "[$-409]mmmm d, yyyy;@" << true;
    QTest::newRow("colour") << "[Red]0.00" << false;
    QTest::newRow("text") << "@" << false;
    QTest::newRow("scientific") << "0.00E+00" << false;
}

void TestNumberFormat::isDateTime()
{
    QFETCH(QString, code);
    QFETCH(bool, dateTime);
    QCOMPARE(NumberFormat(code).isDateTime(), dateTime);
}

// Codes from broken or hostile files: parsing and rendering them must neither
// crash nor hang, and the text stays bounded by the code's size.
void TestNumberFormat::hostileCodes_data()
{
    QTest::addColumn<QString>("code");

    QTest::newRow("empty") << QString();
    QTest::newRow("semicolons") << QString(50, u';');
    QTest::newRow("unbalanced quote") << "0.00\"abc";
    QTest::newRow("lone quote") << "\"";
    QTest::newRow("unbalanced bracket") << "[Red0.00";
    QTest::newRow("lone bracket") << "[";
    QTest::newRow("closing bracket") << "]0]";
    QTest::newRow("empty bracket") << "[]0";
    QTest::newRow("bad condition") << "[>abc]0;0";
    QTest::newRow("huge condition") << "[>1e999]0;0";
    QTest::newRow("trailing backslash") << "0\\";
    QTest::newRow("trailing underscore") << "0_";
    QTest::newRow("trailing star") << "0*";
    QTest::newRow("slash only") << "/";
    QTest::newRow("fraction no denominator") << "# ?/";
    QTest::newRow("zero fixed denominator") << "# ?/0";
    QTest::newRow("huge fixed denominator") << "# ?/99999999999999999999";
    QTest::newRow("exponent only") << "E+";
    QTest::newRow("exponent no digits") << "0E+";
    QTest::newRow("two exponents") << "0E+0E+0";
    QTest::newRow("two points") << "0.0.0";
    QTest::newRow("commas only") << ",,,,";
    QTest::newRow("percents") << QString(400, u'%');
    QTest::newRow("scaling commas") << "0" + QString(400, u',');
    QTest::newRow("many sections") << "0;0;0;@;0;0";
    QTest::newRow("binary junk") << QString::fromLatin1("\x01\x02\xff\x7f[$\x01-]");
    QTest::newRow("surrogates") << QString(QChar(0xd800)) + u"0" + QChar(0xdfff);
    QTest::newRow("10000 zeros") << QString(10000, u'0');
    QTest::newRow("10000 decimals") << "0." + QString(10000, u'0');
    QTest::newRow("10000 hashes and commas") << QString(5000, u'#') + QString(5000, u',');
    QTest::newRow("10000 question marks") << "# " + QString(5000, u'?') + "/" + QString(5000, u'?');
    QTest::newRow("10000 exponent digits") << "0E+" + QString(10000, u'0');
    QTest::newRow("10000 brackets") << QString(10000, u'[');
    QTest::newRow("10000 quotes") << QString(10000, u'"');
    QTest::newRow("10000 date letters") << QString(10000, u'y');
    QTest::newRow("10000 elapsed") << "[" + QString(9998, u'h') + "]";
    QTest::newRow("10000 sub-seconds") << "ss." + QString(9997, u'0');
    QTest::newRow("10000 mixed") << QString("0.#,?/E+@[\"\\_*;hmsdy%").repeated(500);
    QTest::newRow("am pm soup") << "AM/PMA/Pam/pmA/" + QString(100, u'A');
    QTest::newRow("system formats") << "[$-F800][$-F400]0";
}

void TestNumberFormat::hostileCodes()
{
    QFETCH(QString, code);
    const NumberFormat format(code);
    const double values[] = {0.0, -1.5, 0.333, 45000.75, 1e15, -1e300,
                             1.7976931348623157e308, 5e-324,
                             std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity()};
    const qsizetype bound = 5 * code.size() + 1000;
    for (double v : values) {
        QVERIFY(format.format(v).size() <= bound);
        QVERIFY(format.format(v, true).size() <= bound);
    }
    QVERIFY(format.formatText(QStringLiteral("text")).size() <= bound);
    format.isDateTime();
}

void TestNumberFormat::cacheParsesOnce()
{
    wb::NumberFormatCache cache;
    const NumberFormat &a = cache.get(QStringLiteral("0.00"));
    const NumberFormat &b = cache.get(QStringLiteral("#,##0"));
    QCOMPARE(&cache.get(QStringLiteral("0.00")), &a);
    QCOMPARE(&cache.get(QStringLiteral("#,##0")), &b);
    // References stay valid while the cache grows.
    for (int i = 0; i < 1000; ++i)
        cache.get(QStringLiteral("0.%1").arg(QString(i % 50 + 1, u'0')) + QString::number(i));
    QCOMPARE(&cache.get(QStringLiteral("0.00")), &a);
    QCOMPARE(a.format(1.005), QStringLiteral("1.01"));
    QCOMPARE(b.format(-1234.5), QStringLiteral("-1,235"));
}

void TestNumberFormat::decimalDigitsAreTheShortest_data()
{
    QTest::addColumn<int>("family");
    QTest::newRow("few decimals") << 0;
    QTest::newRow("products that miss a few decimals") << 1;
    QTest::newRow("next to a few decimals") << 2;
    QTest::newRow("any double") << 3;
}

void TestNumberFormat::decimalDigitsAreTheShortest()
{
    // The digits of a value are the shortest text that reads back as it, the one
    // the float printer gives, however they are found.
    QFETCH(int, family);
    std::mt19937_64 random(20261215 + family);
    const double powers[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    int wrong = 0;
    for (int i = 0; i < 300000 && wrong < 5; ++i) {
        const int k = 1 + int(random() % 9);
        const quint64 n = random() % (i % 3 == 0 ? 1000ull : i % 3 == 1 ? 100000000ull : 10000000000000000ull);
        double value = 0;
        switch (family) {
        case 0:
            value = double(n) / powers[k];
            break;
        case 1:
            value = i % 2 ? double(n) * 0.1 * double(k) : double(n % 100000) * 1.25 + double(k) * 0.07;
            break;
        case 2:
            value = std::nextafter(double(n) / powers[k], i % 2 ? 1e300 : 0.0);
            break;
        default: {
            quint64 bits = (random() & 0x000FFFFFFFFFFFFFull) | ((0x3E0ull + random() % 0x90) << 52);
            std::memcpy(&value, &bits, sizeof value);
        }
        }
        if (!(value > 0))
            continue;
        char text[64];
        const auto printed = std::to_chars(text, text + sizeof text - 1, value, std::chars_format::scientific);
        *printed.ptr = 0;
        QByteArray digits;
        const char *p = text;
        for (; *p && *p != 'e'; ++p) {
            if (*p != '.')
                digits += *p;
        }
        while (digits.endsWith('0'))
            digits.chop(1);
        const int exponent = std::atoi(p + 1) + 1;
        const wb::DecimalDigits dd(value);
        QByteArray got;
        for (int d = 0; d < dd.count(); ++d)
            got += dd.digit(d);
        if (got != digits || dd.exponent() != exponent) {
            qWarning("%.17g: digits %s e%d, printed %s e%d", value, got.constData(), dd.exponent(), digits.constData(),
                     exponent);
            ++wrong;
        }
    }
    QCOMPARE(wrong, 0);
}

QTEST_GUILESS_MAIN(TestNumberFormat)
#include "tst_numfmt.moc"
