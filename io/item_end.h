#pragma once

namespace feldo {

// What follows a printed item: blanks up to the next 14-column print zone,
// or the end of the line (the next row on the screen, CR LF in a file).
enum class ItemEnd { zoneSeparator, lineEnd };

// Print zones are this many columns wide.
constexpr int kZoneWidth = 14;

}  // namespace feldo
