// Turns an error of a device library into a client result code.
#pragma once

// Vendor families of the device libraries.
enum SdkFamily {
    SDK_FAMILY_MAKER = 0, // also accepted as 8 and 9
    SDK_FAMILY_ONVIF = 1,
    SDK_FAMILY_HIKVISION = 2,
    SDK_FAMILY_DAHUA = 3,
};

// 1 success, a negative client code, or 0 for an error the table does not know.
int translateSdkError(int sdkCode, int family);

// The maker's SDK code that translateSdkError turns into this negative client
// code; other values come back as they are. The configuration library takes
// the maker's SDK codes from every device: what another family's adapter
// answered (a client code already) goes to it this way, and translates back
// to itself instead of reading as an unknown error.
int makerSdkCodeOf(int clientCode);
