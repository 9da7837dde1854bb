#include "PreferenceColours.h"

#include <QString>

namespace PreferenceColours {

namespace {

constexpr const char *kKeys[PreferenceColourCount] = {
    "PRG_BTNFILL",
    "PRG_BTNSTROKE",
    "PRG_COLORCELLBG",
    "PRG_COLORCELLFG",
    "PRG_COLORUNIQBG",
    "PRG_COLORUNIQFG",
    "PRG_COLORCOLRBG",
    "PRG_COLORCOLRFG",
    "PRG_COLORCOLIFG",
    "PRG_COLORRAGRBG",
    "PRG_COLORRAGRFG",
    "PRG_COLORSELEBG",
    "PRG_COLORSELEFG",
};

constexpr PreferenceColourSet kDefaults = {
    0x0A00FF00, // tool keys, focus
    0xFF000000, // tool keys, border
    0xFFF9FFF8, 0xFF000000, // normal cells
    0xFF66CC99, 0xFF000000, // unique-code column
    0xFFACE1FC, 0xFF000000, // grouping column
    0xFF0000FF, // image columns
    0xFFDAF7D8, 0xFF000000, // grouping rows
    0x93FFFF66, 0xFF000000, // selection
};

} // namespace

const char *key(PreferenceColour c)
{
    return kKeys[c];
}

int fromKey(QStringView key)
{
    for (int i = 0; i < PreferenceColourCount; ++i) {
        if (key == QLatin1String(kKeys[i]))
            return i;
    }
    return -1;
}

const PreferenceColourSet &defaults()
{
    return kDefaults;
}

} // namespace PreferenceColours
