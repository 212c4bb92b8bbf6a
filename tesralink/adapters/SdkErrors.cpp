/*
 * Maps error codes of the device libraries to client codes through one constant table per family.
 * translateSdkError chooses the table and adapts the code to its form before the search;
 * makerSdkCodeOf walks the maker's table the other way. Codes missing from the maker's or the
 * ONVIF table are also printed, while the other families return 0 silently.
 */
#include "SdkErrors.h"

#include <cstdint>
#include <cstdio>

namespace {

struct CodeMap
{
    int sdk;
    int client;
};

// Row order matters to makerSdkCodeOf, which takes the first row with a given client code: -25
// goes back to -1014 and -41 to -1005. Moving rows changes those answers.
const CodeMap kMaker[] = {
    { 0, 1 },
    { 1, 1 },
    { -124, -7 },
    { -128, -128 },
    { -1005, -41 },
    // The device's user and group refusals keep their own codes: the user
    // dialogs name each of them.
    { -1006, -1006 },
    { -1007, -1007 },
    { -1008, -1008 },
    { -1009, -1009 },
    { -1010, -1010 },
    { -1011, -1011 },
    { -1012, -41 },
    { -1013, -1013 },
    { -1014, -25 },
    { -10000, -25 },
    { -10001, -11 },
    { -10002, -1 },
    { -10005, -4 },
    { -10007, -2 },
    { -11000, -25 },
    { -11001, -25 },
    { -11200, -10 },
    { -11202, -10 },
    { -11201, -21 },
    { -11300, -15 },
    { -11301, -7 },
    { -11314, -7 },
    { -11315, -7 },
    { -11318, -7 },
    { -11302, -8 },
    { -11303, -27 },
    { -11304, -28 },
    { -11306, -3 },
    { -11307, -3 },
    { -11400, -100 },
    { -11401, -100 },
    { -11404, -40 },
    { -11405, -41 },
    { -11613, -4 },
    { -12001, -4 },
    { -11700, -42 },
    { -12003, -43 },
};

// Kept apart from the maker's table because equal numbers translate differently: -10000 gives -11
// here and -25 there, and the results of -11404 and -11405 are swapped.
const CodeMap kOnvif[] = {
    { -10000, -11 },
    { -10002, -1 },
    { -10005, -4 },
    { -10006, -17 },
    { -10012, -3 },
    { -10013, -10 },
    { -10015, -18 },
    { -10016, -18 },
    { -11300, -15 },
    { -11301, -7 },
    { -11314, -7 },
    { -11315, -7 },
    { -11302, -8 },
    { -11303, -27 },
    { -11304, -28 },
    { -11401, -100 },
    { -11402, -100 },
    { -11404, -41 },
    { -11405, -40 },
};

const CodeMap kHikvision[] = { { 1, -7 }, { 2, -15 }, { 3, -11 }, { 7, -5 }, { 14, -4 }, { 17, -1 }, { 47, -8 } };

// Dahua error words are 0x80000000 + n; the table is by n.
const CodeMap kDahua[] = {
    { 1, 1 },
    { 3, -25 },
    { 79, -25 },
    { 4, -1 },
    { 7, -1 },
    { 5, -10 },
    { 8, -11 },
    { 29, -11 },
    { 25, -15 },
    { 148, -15 },
    { 379, -15 },
    { 100, -7 },
    { 150, -7 },
    { 151, -7 },
    { 101, -8 },
    { 147, -8 },
    { 104, -27 },
    { 105, -28 },
    { 107, -3 },
    { 108, -3 },
};

// Leaves *client untouched when no row matches, so callers must look at the return value.
template <size_t N> bool Lookup(const CodeMap (&table)[N], int code, int *client)
{
    for (const CodeMap &m : table) {
        if (m.sdk == code) {
            *client = m.client;
            return true;
        }
    }
    return false;
}

} // namespace

int translateSdkError(int code, int family)
{
    int client = 0;
    switch (family) {
    case 0:
    case 8:
    case 9:
        // Any positive code counts as success and is folded into the table's row for 1.
        if (code > 0)
            code = 1;
        if (Lookup(kMaker, code, &client))
            return client;
        std::printf("sdk untreased error = %d\n", code);
        return 0;
    case SDK_FAMILY_ONVIF:
        if (Lookup(kOnvif, code, &client))
            return client;
        std::printf("onvif sdk untreased error = %d\n", code);
        return 0;
    case SDK_FAMILY_HIKVISION:
        return Lookup(kHikvision, code, &client) ? client : 0;
    case SDK_FAMILY_DAHUA: {
        if (code == 0)
            return 1;
        // Dahua words have the top bit set and so are negative as int; unsigned, they can be
        // compared and reduced. 0x80000064 gives n = 100, which the table turns into -7.
        const uint32_t word = static_cast<uint32_t>(code);
        if (word < 0x80000000u)
            return 0;
        const int n = static_cast<int>(word - 0x80000000u);
        return Lookup(kDahua, n, &client) ? client : 0;
    }
    default:
        return 0;
    }
}

int makerSdkCodeOf(int clientCode)
{
    // Success must not enter the search: 1 would match the row { 0, 1 } first and come back as 0.
    if (clientCode >= 0)
        return clientCode;
    for (const CodeMap &m : kMaker) {
        if (m.client == clientCode)
            return m.sdk;
    }
    return clientCode;
}
