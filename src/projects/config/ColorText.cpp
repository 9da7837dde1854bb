#include "ColorText.h"

#include <QColor>
#include <QHash>
#include <QStringList>

#include <map>

namespace ColorText {

namespace {

struct Tables
{
    std::map<quint32, QString> nameOf; // value -> capitalised name (alphabetically first)
    QHash<QString, quint32> valueOf;   // lower-case name -> value
};

const Tables &tables()
{
    static const Tables t = [] {
        Tables t;
        QStringList names = QColor::colorNames(); // the CSS / SVG colour keywords
        names.sort();
        for (const QString &name : names) {
            if (name == QLatin1String("transparent"))
                continue;
            const quint32 value = QColor::fromString(name).rgba();
            QString capital = name.toLower();
            capital[0] = capital[0].toUpper();
            t.nameOf.emplace(value, capital); // keeps the first, alphabetically
            t.valueOf.insert(name.toLower(), value);
        }
        t.valueOf.insert(QStringLiteral("null"), 0u);
        return t;
    }();
    return t;
}

} // namespace

QString toText(quint32 argb)
{
    if (argb == 0)
        return QStringLiteral("Null");
    const auto &names = tables().nameOf;
    if (auto it = names.find(argb); it != names.end())
        return it->second;
    return QStringLiteral("#%1").arg(argb, 8, 16, QLatin1Char('0')).toUpper();
}

bool fromText(const QString &text, quint32 *argb)
{
    QString t = text;
    if (t.startsWith(QLatin1Char('#')) || t.startsWith(QLatin1Char('x')))
        t[0] = QLatin1Char('$');
    QString lower = t.toLower();
    if (lower.startsWith(QLatin1String("cla")) && tables().valueOf.contains(lower.mid(3))) {
        *argb = tables().valueOf.value(lower.mid(3));
        return true;
    }
    if (tables().valueOf.contains(lower)) {
        *argb = tables().valueOf.value(lower);
        return true;
    }
    bool ok = false;
    qint64 value = 0;
    if (t.startsWith(QLatin1Char('$')))
        value = t.mid(1).toLongLong(&ok, 16);
    else if (lower.startsWith(QLatin1String("0x")))
        value = t.mid(2).toLongLong(&ok, 16);
    else if (lower.startsWith(QLatin1String("-0x")))
        value = -t.mid(3).toLongLong(&ok, 16);
    else
        value = t.toLongLong(&ok, 10);
    if (!ok)
        return false;
    *argb = quint32(quint64(value) & 0xFFFFFFFFu);
    return true;
}

} // namespace ColorText
