// Hands the results of device uploads (ping replies, traffic samples) from
// the library's thread to the page that started the upload. The library is
// given a token as the callback's user value, never the page's address: a
// result that comes after the page has left (or for a token never issued) is
// dropped instead of reaching freed memory.
//
// A page adds itself before it starts an upload and removes itself before it
// dies; remove() waits for a delivery to that page that is under way, so
// once it returns no call reaches the page.
#pragma once

#include <cstdint>

class CUploadTokenRegistry
{
public:
    class Sink
    {
    public:
        virtual ~Sink() = default;
        // On the library's thread; keeps to the page's own mutex and queued
        // signals.
        virtual void onUploadData(const char *json) = 0;
    };

    static intptr_t add(Sink *sink);
    static void remove(intptr_t token);
    // False for an unknown token.
    static bool deliver(intptr_t token, const char *json);
    // The library's upload callback.
    static void uploadCallback(int deviceId, int kind, const char *json, int length, intptr_t user);
};
