/*
 * Writes a camera stream into an AVI file as the frames arrive. Open reserves room for the header,
 * WriteFrame appends one chunk per audio or video frame and notes it in an index, and Close adds
 * the index and the final header. Index entries collect in memory and spill to a side file when
 * the block is full. The first failed write sets m_failed, which stops further frames and makes
 * Close rebuild the file through AviRepair.
 */
#include "CAviWriter.h"

#include "Trobble.h"
#include "platform/G711.h"
#include "platform/PathBytes.h"
#include "util/AviRepair.h"
#include "util/LogCategories.h"

#include <QDebug>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <new>

#include <unistd.h>

namespace {

constexpr uint32_t kInfoStartCode = 0x000001F9;
constexpr int kKeyHeadSize = 16;
constexpr int kOtherHeadSize = 8;
constexpr int kCopyBlock = 51200;
constexpr uint32_t kKeyFlag = 0x10;
constexpr uint32_t kSuggestedBuffer = 0x100000;

// Built on the first call and shared afterwards, so decoding a sample costs one lookup.
const std::array<int16_t, 256> &AlawTable()
{
    static const std::array<int16_t, 256> table = []() {
        std::array<int16_t, 256> values {};
        for (int code = 0; code < 256; ++code)
            values[size_t(code)] = g711ALawDecode(uint8_t(code));
        return values;
    }();
    return table;
}

// Puts the first character into the lowest byte, so PutU32 writes the text back in reading order:
// "00dc" becomes 0x63643030 and lands in the file as 30 30 64 63.
uint32_t FourCc(const char id[4])
{
    return uint32_t(uint8_t(id[0])) | uint32_t(uint8_t(id[1])) << 8 | uint32_t(uint8_t(id[2])) << 16
        | uint32_t(uint8_t(id[3])) << 24;
}

// Writes the low byte first whatever the byte order of the machine, as AVI needs it.
void PutU32(unsigned char *at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = uint8_t(value >> (8 * i));
}

void PutU16(unsigned char *at, uint32_t value)
{
    at[0] = uint8_t(value);
    at[1] = uint8_t(value >> 8);
}

void PutId(unsigned char *at, const char id[4])
{
    std::memcpy(at, id, 4);
}

constexpr int64_t kCheckpointMs = 1000;

// A steady clock, so that setting the system time neither delays nor hurries the checkpoints.
int64_t SteadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// `outLength` gets bytes, not samples: 160 input bytes give 160 samples and 320 bytes. `out` must
// have room for `count` samples.
int alawToPcm16(const unsigned char *in, int16_t *out, int count, int *outLength)
{
    const auto &table = AlawTable();
    for (int i = 0; i < count; ++i)
        out[i] = table[in[i]];
    if (outLength)
        *outLength = 2 * count;
    return 1;
}

// Returns null for a null or too long path, on lack of memory or when the file cannot be created.
// The caller ends a returned writer with Close, which also deletes it.
CAviWriter *CAviWriter::Open(const char *path)
{
    if (!path)
        return nullptr;
    // The side index path must fit whole, or spills would land elsewhere.
    const size_t pathLength = std::strlen(path);
    // sizeof(".idx") is 5, as it counts the terminating zero, so a path that passes fits with its
    // suffix and its end mark.
    if (pathLength + sizeof(".idx") > sizeof(m_indexPath))
        return nullptr;
    auto *writer = new (std::nothrow) CAviWriter;
    if (!writer)
        return nullptr;
    writer->m_file = std::fopen(path, "wb");
    if (!writer->m_file) {
        delete writer;
        return nullptr;
    }
    // Holds the place of the header, so that the chunks start behind it; Checkpoint and
    // CompleteFile later overwrite this block with real values.
    std::fwrite(writer->m_header, 1, kHeaderReserve, writer->m_file);
    std::memcpy(writer->m_indexPath, path, pathLength);
    std::memcpy(writer->m_indexPath + pathLength, ".idx", sizeof(".idx"));
    return writer;
}

// After the first failure nothing more is written, so the callers can issue several Puts in a row
// and leave the check to AddIndex and WriteFrame. A length of zero counts as success.
bool CAviWriter::Put(const void *data, size_t length)
{
    if (m_failed)
        return false;
    if (length == 0 || std::fwrite(data, 1, length, m_file) == length)
        return true;
    // Saved at once, since the logging below may change errno.
    const int error = errno;
    m_failed = true;
    qCWarning(lcMedia).noquote() << "Recording ended, a write to its file failed:" << std::strerror(error)
                                 << "- kept up to the last whole frame:" << m_indexPath;
    return false;
}

void CAviWriter::AppendChunkHead(const char id[4], uint32_t length)
{
    unsigned char head[8];
    std::memcpy(head, id, 4);
    PutU32(head + 4, length);
    Put(head, sizeof(head));
}

// Brings the header on disk up to date during the recording, so that a file whose run ends without
// Close still has a header covering its whole frames. The index length is 0, as no index has been
// written yet.
void CAviWriter::Checkpoint()
{
    // Set even when nothing is written below, so the next attempt also waits for the full
    // interval.
    m_lastCheckpoint = SteadyMs();
    // BuildHeader divides by the frame rate, which stays 0 until a key frame has brought one.
    if (m_failed || m_frameRate == 0)
        return;
    BuildHeader(m_wholeLength, 0);
    if (std::fseek(m_file, 0, SEEK_SET) == 0)
        Put(m_header, kHeaderReserve);
    // Back to the end, or the next chunk would overwrite the header and the first frames.
    std::fseek(m_file, 0, SEEK_END);
    if (std::fflush(m_file) != 0 && !m_failed) {
        m_failed = true;
        qCWarning(lcMedia).noquote() << "Recording ended, its file could not be written:" << m_indexPath;
    }
}

void CAviWriter::AddIndex(const char id[4], bool key, uint32_t length)
{
    // A frame that did not reach the file whole is not indexed.
    if (m_failed)
        return;
    // The 8 bytes are the chunk's id and length field. A chunk with 1000 bytes of data moves the
    // next offset on by 1008.
    m_wholeLength += length + 8;
    m_index[m_entries++] = { FourCc(id), key ? kKeyFlag : 0u, m_chunkOffset, length };
    m_chunkOffset += length + 8;
    if (m_entries == kIndexBlock)
        SpillIndex();
}

// Appends the entries to the side file in the byte layout of the final index, so that CompleteFile
// can copy them over unchanged.
void CAviWriter::SpillIndex()
{
    bool spilled = false;
    if (std::FILE *side = std::fopen(m_indexPath, "ab")) {
        spilled = true;
        for (int i = 0; i < m_entries && spilled; ++i) {
            unsigned char bytes[kIndexEntrySize];
            PutU32(bytes, m_index[i].id);
            PutU32(bytes + 4, m_index[i].flags);
            PutU32(bytes + 8, m_index[i].offset);
            PutU32(bytes + 12, m_index[i].length);
            spilled = std::fwrite(bytes, 1, sizeof(bytes), side) == sizeof(bytes);
        }
        // Closing flushes the buffered entries, so a full disk may show up here first.
        spilled = std::fclose(side) == 0 && spilled;
    }
    // Emptied even after a failure, so that AddIndex has room in the array again.
    m_entries = 0;
    // Entries lost with the side file: the recording ends, and Close builds
    // the index again from the chunks.
    if (!spilled && !m_failed) {
        m_failed = true;
        qCWarning(lcMedia).noquote() << "Recording ended, its side index could not be written:" << m_indexPath;
    }
}

// The chunk head is written first with the full length, so it must match what the pieces add up
// to: 400 A-law bytes announce 800 bytes of PCM.
int CAviWriter::WriteAudio(const unsigned char *alaw, int count)
{
    // Longer frames than the scratch go out in pieces of one chunk.
    const uint32_t length = uint32_t(count) * 2;
    AppendChunkHead("01wb", length);
    for (int at = 0; at < count; at += kAudioSamples) {
        const int piece = std::min(kAudioSamples, count - at);
        int bytes = 0;
        alawToPcm16(alaw + at, m_audio, piece, &bytes);
        unsigned char le[kAudioSamples * 2];
        for (int i = 0; i < piece; ++i)
            PutU16(le + 2 * i, uint16_t(m_audio[i]));
        Put(le, size_t(bytes));
    }
    AddIndex("01wb", false, length);
    return 0;
}

// Takes one frame and returns -1 for unusable arguments, for a frame before the first key frame
// and once a write has failed. More than 16 bytes are required, so the 16-byte head of a key frame
// can be read and leaves at least one byte of payload.
int CAviWriter::WriteFrame(CAviWriter *writer, const unsigned char *data, int length, const TROBBLE_FRAME_INFO *info)
{
    if (!writer || !data || length <= 16 || !info || writer->m_failed)
        return -1;
    const int result = writer->Write(data, length, info);
    // Runs between two frames, so the header counts whole chunks. Arriving frames drive it:
    // without them no checkpoint is made.
    if (writer->m_started && !writer->m_failed && SteadyMs() - writer->m_lastCheckpoint >= kCheckpointMs)
        writer->Checkpoint();
    return writer->m_failed ? -1 : result;
}

int CAviWriter::Write(const unsigned char *data, int length, const TROBBLE_FRAME_INFO *info)
{
    CAviWriter *writer = this;
    const uint32_t code = uint32_t(data[0]) << 24 | uint32_t(data[1]) << 16 | uint32_t(data[2]) << 8 | data[3];
    if (code == kInfoStartCode) {
        // A frame that does not fit empties the buffer and is itself dropped; collecting starts
        // anew with the next one.
        if (writer->m_infoFill + length >= kInfoBufferSize) {
            writer->m_infoFill = 0;
        } else {
            std::memcpy(writer->m_info + writer->m_infoFill, data, size_t(length));
            writer->m_infoFill += length;
        }
        return 0;
    }

    const bool isVideo = info->nType == TROBBLE_FRAME_VIDEO;
    const bool isAudio = info->nType == TROBBLE_FRAME_AUDIO;
    const bool isKey = isVideo && info->nSubType == 0;
    const unsigned char *payload = data;
    int payloadLength = length;
    if (isKey) {
        writer->m_started = true;
        // Sizes come in units of 8 pixels, with two high bits in byte 4. For a width, high bits 1
        // and byte 6 at 64 give (256 + 64) * 8 = 2560; for a height, high bits 0 and byte 7 at 135
        // give 1080.
        writer->m_width = (((data[4] >> 4) & 3) * 256 + data[6]) * 8;
        writer->m_height = (((data[4] >> 6) & 3) * 256 + data[7]) * 8;
        writer->m_frameRate = data[5] & 0x1F;
        std::memcpy(writer->m_keyTime, data + 8, 4);
        ++writer->m_videoFrames;
        payload = data + kKeyHeadSize;
        payloadLength = length - kKeyHeadSize;
    } else if (isVideo) {
        ++writer->m_videoFrames;
        payload = data + kOtherHeadSize;
        payloadLength = length - kOtherHeadSize;
    } else if (isAudio) {
        writer->m_hasAudio = true;
        writer->m_audioBits = info->nAudioBits;
        writer->m_audioSampleRate = info->nAudioSampleRate;
        payload = data + kOtherHeadSize;
        payloadLength = length - kOtherHeadSize;
    }
    // The file begins with a key frame, since the pictures before it could not be decoded.
    if (!writer->m_started)
        return -1;

    if (isAudio)
        return writer->WriteAudio(payload, payloadLength);
    if (isKey) {
        static const unsigned char kKeyMark[4] = { 0x00, 0x00, 0x00, 0xFD };
        // The 8 extra bytes are the mark and the four time bytes from the frame's head, which go
        // in front of the payload.
        writer->AppendChunkHead("00dc", uint32_t(payloadLength) + 8);
        writer->Put(kKeyMark, 4);
        writer->Put(writer->m_keyTime, 4);
        writer->Put(payload, size_t(payloadLength));
        writer->AddIndex("00dc", true, uint32_t(payloadLength) + 8);
        return 0;
    }
    // Pending information frames travel only in plain video chunks.
    const uint32_t chunkLength = uint32_t(payloadLength) + uint32_t(writer->m_infoFill);
    writer->AppendChunkHead("00dc", chunkLength);
    writer->Put(writer->m_info, size_t(writer->m_infoFill));
    writer->Put(payload, size_t(payloadLength));
    // Cleared once written, so each information frame goes out a single time.
    writer->m_infoFill = 0;
    writer->AddIndex("00dc", false, chunkLength);
    return 0;
}

// Fills m_header with the list of streams, a JUNK filler and the head of the movi list. The filler
// keeps movi at the same offset with or without audio, so the header can be rewritten in place at
// any time. m_frameRate must not be 0. Returns the offset of the filler.
uint32_t CAviWriter::BuildHeader(uint32_t fileLength, uint32_t indexLength)
{
    unsigned char *h = m_header;
    std::memset(h, 0, sizeof(m_header));
    const uint32_t w = uint32_t(m_width);
    const uint32_t ht = uint32_t(m_height);
    PutId(h + 0, "RIFF");
    // Covers the index but not the zero bytes CompleteFile puts behind it: the 8 bytes of the
    // index head make up for the 8 bytes that a RIFF size leaves out.
    PutU32(h + 4, fileLength + indexLength);
    PutId(h + 8, "AVI ");
    PutId(h + 12, "LIST");
    // Counted from offset 20 to the end of the stream lists: 20 + 192 = 212 without audio, 20 +
    // 292 = 312 with it, the same offsets at which JUNK starts.
    PutU32(h + 16, m_hasAudio ? 292 : 192);
    PutId(h + 20, "hdrl");
    PutId(h + 24, "avih");
    PutU32(h + 28, 56);
    unsigned char *m = h + 32;
    PutU32(m + 0, uint32_t(1000000 / m_frameRate));
    PutU32(m + 4, 50000);
    PutU32(m + 8, 0);
    PutU32(m + 12, 0x910);
    PutU32(m + 16, m_videoFrames);
    PutU32(m + 20, 0);
    PutU32(m + 24, m_hasAudio ? 2 : 1);
    PutU32(m + 28, kSuggestedBuffer);
    PutU32(m + 32, w);
    PutU32(m + 36, ht);

    PutId(h + 88, "LIST");
    PutU32(h + 92, 116);
    PutId(h + 96, "strl");
    PutId(h + 100, "strh");
    PutU32(h + 104, 56);
    unsigned char *v = h + 108;
    PutId(v + 0, "vids");
    PutId(v + 4, "H264");
    PutU32(v + 20, 1000);
    // The rate is divided by the scale of 1000 above: 25 gives 25000 / 1000 = 25 frames per
    // second, while 30 is written as 29.97.
    PutU32(v + 24, m_frameRate == 30 ? 29970 : uint32_t(m_frameRate) * 1000);
    PutU32(v + 32, m_videoFrames);
    PutU32(v + 36, kSuggestedBuffer);
    PutU32(v + 40, 0xFFFFFFFF);
    PutU16(v + 52, w);
    PutU16(v + 54, ht);
    PutId(h + 164, "strf");
    PutU32(h + 168, 40);
    unsigned char *f = h + 172;
    PutU32(f + 0, 40);
    PutU32(f + 4, w);
    PutU32(f + 8, ht);
    PutU16(f + 12, 1);
    PutU16(f + 14, 24);
    PutId(f + 16, "H264");
    PutU32(f + 20, w * ht * 3);

    uint32_t junk = 212;
    if (m_hasAudio) {
        PutId(h + 212, "LIST");
        PutU32(h + 216, 92);
        PutId(h + 220, "strl");
        PutId(h + 224, "strh");
        PutU32(h + 228, 56);
        unsigned char *a = h + 232;
        PutId(a + 0, "auds");
        PutU32(a + 4, 1);
        PutU32(a + 20, 2);
        PutU32(a + 24, 16000);
        PutU32(a + 32, 3791);
        PutU32(a + 36, 960);
        PutU32(a + 40, 0xFFFFFFFF);
        PutU32(a + 44, 2);
        PutId(h + 288, "strf");
        PutU32(h + 292, 16);
        unsigned char *wf = h + 296;
        // Bytes per sample of the single channel: 16 bits give 2, and at 8000 samples per second a
        // byte rate of 16000.
        const uint32_t blockAlign = uint32_t(m_audioBits / 8) * 1;
        PutU16(wf + 0, 1);
        PutU16(wf + 2, 1);
        PutU32(wf + 4, uint32_t(m_audioSampleRate));
        PutU32(wf + 8, blockAlign * uint32_t(m_audioSampleRate));
        PutU16(wf + 12, blockAlign);
        PutU16(wf + 14, 16);
        junk = 312;
    }
    PutId(h + junk, "JUNK");
    // The filler ends at 2036, where the movi list begins: 212 + 8 + 1816 without audio, 312 + 8 +
    // 1716 with it.
    PutU32(h + junk + 4, 2028 - junk);
    PutId(h + 2036, "LIST");
    // The list's size counts from its type id at offset 2044 to the end of the chunks.
    PutU32(h + 2040, fileLength - 2044);
    PutId(h + 2044, "movi");
    return junk;
}

// Ends the recording and deletes the writer on each path, so the pointer must not be used
// afterwards. Returns 0 for a file completed normally or closed by AviRepair, otherwise -1.
int CAviWriter::Close(CAviWriter *writer)
{
    if (!writer)
        return -1;
    // Without a frame rate no header can be built; the file is closed as it is.
    if (writer->m_frameRate == 0) {
        std::fclose(writer->m_file);
        delete writer;
        return -1;
    }
    std::FILE *file = writer->m_file;
    // Cuts the four characters of the suffix off again to get the path of the recording; it is
    // copied out here because the writer is deleted before the repair.
    const size_t pathLength = std::strlen(writer->m_indexPath) - (sizeof(".idx") - 1);
    const QString path = pathFromBytes(QByteArray(writer->m_indexPath, int(pathLength)));
    const bool failed = writer->m_failed;
    const bool whole = !failed && writer->CompleteFile();
    // Evaluated even after a failure: the file must be closed before AviRepair works on it by its
    // path, and closing can report a late write error.
    const bool closed = std::fclose(file) == 0;
    delete writer;
    if (whole && closed)
        return 0;
    if (!failed)
        qCWarning(lcMedia).noquote() << "Recording could not be completed, the disk has no room for its index:" << path;
    // Frames the stream buffer still held when the disk refused a write may
    // never have reached the file: it is closed as the disk has it, from the
    // frames found there (a last partial one cut off, the header and the
    // index made to fit, the last frames cut where the index needs their room).
    if (!AviRepair::Close(path)) {
        qCWarning(lcMedia).noquote() << "Recording could not be closed after a failed write:" << path;
        return -1;
    }
    return 0;
}

// Pads the chunks, writes the final header, then appends the index. The index length is summed up
// first because the header contains it.
bool CAviWriter::CompleteFile()
{
    std::FILE *file = m_file;
    bool written = true;
    // Once a write has failed the later ones are skipped, so `written` holds the outcome of the
    // whole sequence.
    const auto put
        = [&](const void *data, size_t length) { written = written && std::fwrite(data, 1, length, file) == length; };
    uint32_t indexLength = uint32_t(m_entries) * kIndexEntrySize;
    std::FILE *side = std::fopen(m_indexPath, "rb");
    if (side) {
        std::fseek(side, 0, SEEK_END);
        indexLength += uint32_t(std::ftell(side));
        std::fseek(side, 0, SEEK_SET);
    }
    written = std::fseek(file, 0, SEEK_END) == 0;
    uint32_t fileLength = uint32_t(std::ftell(file));
    // RIFF chunks start at even offsets: a length of 5001 gets one filler byte and the index
    // starts at 5002.
    if (fileLength & 1) {
        written = written && std::fputc(0x30, file) != EOF;
        ++fileLength;
    }
    BuildHeader(fileLength, indexLength);
    written = written && std::fseek(file, 0, SEEK_SET) == 0;
    put(m_header, kHeaderReserve);
    written = written && std::fseek(file, 0, SEEK_END) == 0;

    put("idx1", 4);
    unsigned char length[4];
    PutU32(length, indexLength);
    put(length, sizeof(length));
    // The spilled entries are older than those in memory, so they go first to keep the index in
    // file order.
    if (side) {
        unsigned char block[kCopyBlock];
        size_t got = 0;
        while (written && (got = std::fread(block, 1, sizeof(block), side)) > 0)
            put(block, got);
        // fread returns 0 at the end and on an error alike; a read error must not pass for a
        // complete index.
        written = written && !std::ferror(side);
    }
    for (int i = 0; i < m_entries && written; ++i) {
        unsigned char bytes[kIndexEntrySize];
        PutU32(bytes, m_index[i].id);
        PutU32(bytes + 4, m_index[i].flags);
        PutU32(bytes + 8, m_index[i].offset);
        PutU32(bytes + 12, m_index[i].length);
        put(bytes, sizeof(bytes));
    }
    static const unsigned char kTail[16] = {};
    put(kTail, sizeof(kTail));
    // Flushed before the verdict, as data still in the buffer could yet fail to reach the file.
    written = std::fflush(file) == 0 && written;
    if (side) {
        std::fclose(side);
        // Removed only when its entries have gone into the recording.
        if (written)
            std::remove(m_indexPath);
    }
    return written;
}
