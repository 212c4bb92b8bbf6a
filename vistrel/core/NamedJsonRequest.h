// The request record of a named JSON exchange (configuration command 362), as
// the client library reads it: the JSON text, the answer buffer, both sizes,
// the message code and the configuration name. Pointers are pointer-sized, so
// the record is 92 bytes here (84 on a 32-bit build); pass sizeof.
//
// The library reads the record and its buffers on its own thread until it
// raises the answer (deviceJsonConfigSaved, which hands the record's address
// back), so the sender keeps all three alive until then and frees them with
// destroy().
#pragma once

#include <cstddef>
#include <cstdint>

// Packed as the library packs it: no tail padding after the name.
#pragma pack(push, 1)
struct NamedJsonRequest
{
    static constexpr int kTextSize = 256;
    static constexpr int kAnswerSize = 65536;

    const char *Request;
    char *Answer;
    int32_t RequestLength;
    int32_t AnswerSize;
    int32_t CommandId;
    char Name[64];

    // A zeroed record with a 256-byte text buffer holding text (cut to 255
    // bytes), a zeroed 64 KiB answer buffer and name (cut to 63 bytes).
    static NamedJsonRequest *create(const char *name, const char *text, int messageCode);
    // Frees the record made by create() and both its buffers.
    static void destroy(const NamedJsonRequest *request);
    // The configuration name of a record (at most 64 bytes, NUL-padded).
    static bool hasName(const void *record, const char *name);
};
#pragma pack(pop)

static_assert(offsetof(NamedJsonRequest, RequestLength) == 2 * sizeof(void *), "sizes after the two pointers");
static_assert(offsetof(NamedJsonRequest, Name) == 2 * sizeof(void *) + 12, "name after the message code");
static_assert(sizeof(NamedJsonRequest) == 2 * sizeof(void *) + 76, "84 bytes on 32-bit, 92 on 64-bit");
