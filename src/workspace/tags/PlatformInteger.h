#pragma once

#include <QStringView>

#include <optional>

// Reads text as a 32-bit integer the way the program's string-to-integer
// conversion always has, so that column numbers and selection-string numbers
// written by hand keep their meaning:
//   - leading blanks (U+0020 only) are skipped; nothing may follow the number;
//   - an optional "+" or "-";
//   - then either decimal digits, or a hexadecimal prefix ("$", "x", "X", "0x"
//     or "0X") followed by hexadecimal digits in either case;
//   - decimal values must lie in -2147483648 .. 2147483647; hexadecimal ones
//     may reach $FFFFFFFF and are taken as the 32-bit two's complement pattern
//     ("$FFFFFFFF" is -1), the sign applied afterwards.
// Returns nothing for any other text, the empty text included.
std::optional<int> ParsePlatformInteger(QStringView text);
