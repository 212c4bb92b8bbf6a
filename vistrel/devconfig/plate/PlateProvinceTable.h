// The built-in table of Chinese plate prefixes: 42 rows of a province word
// (abbreviation), its name and its cities keyed by the plate letter. Rows 0
// to 30 are provinces, municipalities and autonomous regions; rows 31 to 41
// are special prefixes with one entry each (letter A, the row's own name).
// A city's slot is the position of its letter in kPlateLetters (I and O are
// absent), so cities keep their letter, not their place in the row's list.
// Texts are NUL-terminated UTF-8.
#pragma once

#include <cstdint>

struct PlateCityInfo
{
    int32_t index; // slot 0-23 in kPlateLetters
    char letter;
    char name[131];
};

struct PlateProvinceInfo
{
    int32_t index; // row
    char abbreviation[16];
    char name[128];
    int32_t cityCount; // 0-24
    PlateCityInfo cities[24];
};

namespace PlateProvinceTable {

constexpr int kRows = 42;
constexpr int kProvinceRows = 31; // the rows a province list offers
constexpr int kSlots = 24;
constexpr const char *kPlateLetters = "ABCDEFGHJKLMNPQRSTUVWXYZ";

// Fills all 42 rows (the caller zero-fills them first).
void build(PlateProvinceInfo *rows);

} // namespace PlateProvinceTable
