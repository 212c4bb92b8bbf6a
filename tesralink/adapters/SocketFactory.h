// The vendor factory: hands out the adapter singleton of a vendor type.
//
// Vendor types and the adapter they share:
//   0, 8, 9, 10  the maker's adapter (the maker's own devices and its brands)
//   1            the ONVIF adapter
//   2            the Hikvision adapter
//   3            the Dahua adapter
//   anything else: no adapter (null); callers skip the operation.
// The device type is accepted for the callers' sake and not used.
//
// Traps: the pointer stays valid only until releaseSocketInterface for the
// same family, so nobody keeps it across a release. Release deletes the maker's,
// the ONVIF and the Dahua adapter; it leaves the Hikvision adapter alone.
// Creation is guarded, so any thread may ask first.
#pragma once

class ISocketInterFace;

// The adapter of the vendor type's family, created on the first request.
ISocketInterFace *getSocketInterface(int deviceType, int vendorType);
// Deletes the family's adapter (and with it its SDK); the next request creates a new one.
void releaseSocketInterface(int deviceType, int vendorType);
