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
// The adapter is shared: hold the pointer for as long as you use it. A release
// forgets the family's adapter (the maker's, the ONVIF and the Dahua one; the
// Hikvision adapter stays); it goes, and its SDK is cleaned up, when its last
// holder lets go, and the next request creates a new one. Since the vendor
// SDKs are process-wide, release only when nothing uses the adapter any more
// (the dispatcher does at shut-down). Creation is guarded, so any thread may
// ask first.
#pragma once

#include <memory>

class ISocketInterFace;

// The adapter of the vendor type's family, created on the first request.
std::shared_ptr<ISocketInterFace> getSocketInterface(int deviceType, int vendorType);
// Forgets the family's adapter.
void releaseSocketInterface(int deviceType, int vendorType);
// Puts `adapter` in place of the family's adapter for every later request
// (null goes back to the family's own); tests drive the library with
// adapters of their own this way. A release does not forget it.
void replaceSocketInterface(int vendorType, std::shared_ptr<ISocketInterFace> adapter);
