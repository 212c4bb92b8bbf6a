// Writes the maker's private-head stream (H.264 video and G.711 A-law audio,
// each frame with its private head) into an AVI file while a channel records.
//
// The file starts with a 2048-byte reserve; every frame goes to the file as a
// chunk of the `movi` list; the index lives in a fixed table that spills to
// "<path>.idx" every 30000 entries. From the first key frame on, at most once
// a second, the header as it stands goes into the reserve and the stream's
// buffer is handed to the system, so a program killed while it records
// leaves a file that AviRepair can close. The final header and the index are
// written at Close. Audio is stored as 16-bit PCM.
//
// A write that fails (a full disk) ends the recording: nothing more is
// written, Failed() says so, and Close has AviRepair cut the file after the
// last whole frame and complete it; so it does when the disk has no room for
// the final index, whose room the last frames then give up.
//
// Traps: no lock of its own (the decode channel calls it under its record
// mutex); Close frees the writer, so it is never used after Close; frames
// before the first key frame are refused, yet video frames still count in the
// header's frame total.
#pragma once

#include <cstdint>
#include <cstdio>

struct TROBBLE_FRAME_INFO;

class CAviWriter
{
public:
    static constexpr int kHeaderReserve = 2048;
    static constexpr int kIndexBlock = 30000; // entries kept in memory before a spill
    static constexpr int kIndexEntrySize = 16;
    static constexpr int kInfoBufferSize = 128;
    static constexpr int kAudioSamples = 1024;

    // Creates the writer and its file (truncating it); null when the memory or
    // the file cannot be had.
    static CAviWriter *Open(const char *path);
    // One whole frame with its private head and the splitter's record of it.
    // 0 written (or taken as an information frame), -1 refused.
    static int WriteFrame(CAviWriter *writer, const unsigned char *data, int length, const TROBBLE_FRAME_INFO *info);
    // Completes the file and frees the writer. -1 for a null writer, or when no
    // key frame gave a frame rate: the file is then left without header or index.
    static int Close(CAviWriter *writer);
    // Whether a write to the file failed; the recording ended with it.
    static bool Failed(const CAviWriter *writer) { return writer && writer->m_failed; }

private:
    struct IndexEntry
    {
        uint32_t id;
        uint32_t flags;
        uint32_t offset;
        uint32_t length;
    };

    CAviWriter() = default;
    void AppendChunkHead(const char id[4], uint32_t length);
    void AddIndex(const char id[4], bool key, uint32_t length);
    void SpillIndex();
    int WriteAudio(const unsigned char *alaw, int count);
    int Write(const unsigned char *data, int length, const TROBBLE_FRAME_INFO *info);
    uint32_t BuildHeader(uint32_t fileLength, uint32_t indexLength);
    // The final header and the index; false when a write of them failed
    // (the file stays open).
    bool CompleteFile();
    // Writes all of it or marks the writer failed; false when failed.
    bool Put(const void *data, size_t length);
    // The header as it stands into the reserve, and the buffer to the system.
    void Checkpoint();

    std::FILE *m_file = nullptr;
    int m_frameRate = 0;
    int m_width = 0;
    int m_height = 0;
    int m_audioSampleRate = 0;
    int m_audioBits = 0;
    bool m_started = false;
    bool m_hasAudio = false;
    uint32_t m_videoFrames = 0;
    char m_indexPath[1024] = {};
    int16_t m_audio[kAudioSamples] = {};
    unsigned char m_header[kHeaderReserve] = {};
    IndexEntry m_index[kIndexBlock] = {};
    int m_entries = 0;
    uint32_t m_chunkOffset = 4;
    unsigned char m_info[kInfoBufferSize] = {};
    int m_infoFill = 0;
    unsigned char m_keyTime[4] = {};
    bool m_failed = false;
    uint32_t m_wholeLength = kHeaderReserve; // the file up to its last whole frame
    int64_t m_lastCheckpoint = 0; // steady-clock milliseconds, 0 before the first
};

// Expands `count` A-law bytes into 16-bit samples (ITU-T G.711 reference
// table); *outLength becomes 2 * count. Returns 1.
int alawToPcm16(const unsigned char *in, int16_t *out, int count, int *outLength);
