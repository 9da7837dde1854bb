#include "InDesignVersion.h"

#include <array>

namespace InDesignVersion {

namespace {

struct Entry
{
    const char *key;
    const char *application;
    const char *status;
};

constexpr std::array<Entry, 9> table = {{
    {"CS6", "Adobe InDesign CS6", " CS6 "},
    {"CC", "Adobe InDesign CC", " CC "},
    {"CC2014", "Adobe InDesign CC 2014", " CC 2014 "},
    {"CC2015", "Adobe InDesign CC 2015", " CC 2015 "},
    {"CC2017", "Adobe InDesign CC 2017", " CC 2017 "},
    {"CC2018", "Adobe InDesign CC 2018", " CC 2018 "},
    {"CC2019", "Adobe InDesign CC 2019", " CC 2019 "},
    {"2020", "Adobe InDesign 2020", " 2020 "},
    {"2021", "Adobe InDesign 2021", " 2021 "},
}};

const Entry *find(const QString &key)
{
    for (const Entry &e : table) {
        if (key == QLatin1String(e.key))
            return &e;
    }
    return nullptr;
}

} // namespace

QStringList keys()
{
    QStringList out;
    for (const Entry &e : table)
        out.append(QLatin1String(e.key));
    return out;
}

QString applicationName(const QString &key)
{
    const Entry *e = find(key);
    return e ? QLatin1String(e->application) : QString();
}

QString statusName(const QString &key)
{
    const Entry *e = find(key);
    return e ? QLatin1String(e->status) : QString();
}

QString keyOfApplication(const QString &name)
{
    for (const Entry &e : table) {
        if (name == QLatin1String(e.application))
            return QLatin1String(e.key);
    }
    return {};
}

} // namespace InDesignVersion
