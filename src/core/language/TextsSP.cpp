#include "LanguageTable.h"

constinit const std::span<const LanguageEntry> TextsSP{};
