// One row a configuration code: the function button whose page reads or
// saves it, the page names of its read-failure and save-result toasts, and
// whether the window takes only answers of the record's length. The length
// itself is the shared table's (tesraconfig::length), so a code and its
// length come from one place. The page base takes its toast names here,
// the window its answer check; a code without a row has neither.
#pragma once

#include "tesralink/TesraConfigRecords.h"

#include <cstddef>

namespace configpages {

// How the window takes an answer of the code.
enum class Answer : unsigned char {
    Unset, // no row given: refused by the table's check
    RecordLength, // only an answer of the record's length reaches the pages
    AnyLength,
};

// How the toast names read.
enum class Names : unsigned char {
    Unset,
    Translated,
    Verbatim, // shown as written, never translated
};

// Codes of the export and import requests without a shared record.
constexpr int kExportConfigFile = 359;
constexpr int kImportConfigFile = 360;
// The human motion record's toast names; no page of its own reads it.
constexpr int kHumanMotionDetect = 303;

struct Row
{
    int code;
    // The function button whose page holds the code's page; 0 for a code of
    // the window's or the panel's own.
    int function;
    // The page names of a failed read and of a save result; "" for none.
    const char *readName;
    const char *saveName;
    Names names;
    Answer answer;
};

// A table's rows, for a range-for.
template <typename T> struct RowSpan
{
    const T *first;
    std::size_t count;
    const T *begin() const { return first; }
    const T *end() const { return first + count; }
};

// Every row, by code.
using RowList = RowSpan<Row>;
RowList rows();

// The row of a code; null without one.
const Row *rowOf(int code);

} // namespace configpages
