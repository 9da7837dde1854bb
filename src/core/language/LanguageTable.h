#pragma once

#include <span>

// How a loader turns one table entry into the text of its slot.
enum class TextKind {
    Plain,       // the literal as it stands
    Warning,     // "<br><br><b>" + the loader's warning word (slot 259) + "</b>: " + the literal
    WarningWord, // the loader's warning word (slot 259) + the literal
};

// One interface text of one language: the slot it goes into and its literal.
struct LanguageEntry {
    int slot;
    TextKind kind;
    const char16_t *text;
};

// The slot holding the word for "Warning" that composed texts carry.
constexpr int WarningWordSlot = 259;
// The hint of the grid-editing key, and the text every loader copies into it.
constexpr int EditHintSlot = 230;
constexpr int EditHintSourceSlot = 231;
// The eight language names, written once at program start and never by a loader.
constexpr int LanguageNamesFirstSlot = 32;
constexpr int LanguageNamesLastSlot = 39;

// The text tables, one per language, in ascending slot order (the warning word comes
// before every text composed with it).
extern const std::span<const LanguageEntry> TextsIT;
extern const std::span<const LanguageEntry> TextsEN;
extern const std::span<const LanguageEntry> TextsFR;
extern const std::span<const LanguageEntry> TextsSP;
extern const std::span<const LanguageEntry> TextsDE;
extern const std::span<const LanguageEntry> TextsPR;
extern const std::span<const LanguageEntry> TextsGR;
extern const std::span<const LanguageEntry> TextsRU;

// Writes the entries of table into UIText in order, composing the warning texts, then
// copies slot 231 into slot 230. Slots the table does not hold keep their texts.
void ApplyLanguageTable(std::span<const LanguageEntry> table);
