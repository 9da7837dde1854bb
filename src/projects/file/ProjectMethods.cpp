#include "ProjectMethods.h"

#include "Language.h"

#include <array>

namespace {

constexpr std::array<ProjectMethods::Method, 4> kTagMethods { {
    { "CR", 201, "rbCoordinateRelative", 128, 400 },
    { "CREF", 202, "rbCoordinateRelativeEtichettaFoglio", 129, 401 },
    { "CA", 203, "rbCoordinateAssolute", 130, 402 },
    { "CAEF", 204, "rbCoordinateAssoluteEtichettaFoglio", 131, 403 },
} };

constexpr std::array<ProjectMethods::Method, 3> kUpdateMethods { {
    { "FAFA", 101, "rbFileAttivoFoglioAttivo", 133, 397 },
    { "TFFA", 102, "rbTuttiFogliFileAttivo", 134, 398 },
    { "TFTF", 103, "rbTuttiFogliTuttiFile", 135, 399 },
} };

int codeOf(std::span<const ProjectMethods::Method> table, const QString &key)
{
    for (const ProjectMethods::Method &m : table) {
        if (key == QLatin1String(m.key))
            return m.code;
    }
    return 0;
}

const ProjectMethods::Method *find(std::span<const ProjectMethods::Method> table, int code)
{
    for (const ProjectMethods::Method &m : table) {
        if (m.code == code)
            return &m;
    }
    return nullptr;
}

} // namespace

std::span<const ProjectMethods::Method> ProjectMethods::tagMethods()
{
    return kTagMethods;
}

std::span<const ProjectMethods::Method> ProjectMethods::updateMethods()
{
    return kUpdateMethods;
}

int ProjectMethods::tagCode(const QString &key)
{
    return codeOf(kTagMethods, key);
}

int ProjectMethods::methodCode(const QString &key)
{
    return codeOf(kUpdateMethods, key);
}

QString ProjectMethods::tagKey(int code)
{
    const Method *m = find(kTagMethods, code);
    return m ? QString::fromLatin1(m->key) : QString();
}

QString ProjectMethods::methodKey(int code)
{
    const Method *m = find(kUpdateMethods, code);
    return m ? QString::fromLatin1(m->key) : QString();
}

QString ProjectMethods::TAGDescription(int code)
{
    const Method *m = find(kTagMethods, code);
    return m ? UIText[m->descriptionSlot] : QString();
}

QString ProjectMethods::MethodDescription(int code)
{
    const Method *m = find(kUpdateMethods, code);
    return m ? UIText[m->descriptionSlot] : QString();
}
