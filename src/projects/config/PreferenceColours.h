#pragma once

#include <QStringView>
#include <QtGlobal>

#include <array>

// The thirteen colour preferences, in the order of their lines in the preferences and
// colour-scheme files (which is also the order in which defaults are applied).
enum PreferenceColour : int {
    pcBoxFill, // tool keys, focus
    pcBoxStroke, // tool keys, border
    pcCellBg, // normal cells
    pcCellFg,
    pcUniqueBg, // unique-code column
    pcUniqueFg,
    pcGroupColumnBg, // grouping column
    pcGroupColumnFg,
    pcImageFg, // image columns (text only)
    pcGroupRowsBg, // grouping rows
    pcGroupRowsFg,
    pcSelectionBg, // selection
    pcSelectionFg,
    PreferenceColourCount
};

using PreferenceColourSet = std::array<quint32, PreferenceColourCount>;

namespace PreferenceColours {

// The file key of a colour ("PRG_BTNFILL", ...).
const char *key(PreferenceColour c);
// The colour whose key is exactly `key` (letter case counts), or -1.
int fromKey(QStringView key);
// The program's default colours (ARGB).
const PreferenceColourSet &defaults();

// The key of the selection's bold setting, written after the colours.
constexpr const char *BoldKey = "PRG_COLORSELEBL";
constexpr bool BoldDefault = true;

} // namespace PreferenceColours
