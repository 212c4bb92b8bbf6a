// Writes the alarm prompt sounds: one short tone pattern per alarm type, as
// 16-bit mono PCM WAV files at 16 kHz.
//
//   alarmtones <folder>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Renders tone patterns into sound files with no input but the target folder. The table in main
// lists the notes of each file; append turns them one after another into samples in a shared
// buffer, and writeWav wraps that buffer in a header and stores it. Silence is a note too, made by
// rest, so a pattern is one flat list played in order. The sample rate below sets both the note
// lengths and the header fields, so the two stay in step.
const int kRate = 16000;
const double kPi = 3.14159265358979323846;

// One note: frequency at start and end (a glide when they differ), length,
// level 0..1, and whether a few odd harmonics make it harsher.
struct Note
{
    double from;
    double to;
    double seconds;
    double level;
    bool harsh;
};

// The order of the notes is the order of playing. The file name is a bare pointer, which suits the
// string literals used in main.
struct Tone
{
    const char *file;
    std::vector<Note> notes;
};

void append(std::vector<int16_t> &out, const Note &note)
{
    const int count = static_cast<int>(note.seconds * kRate);
    // 16000 / 200 is 80 samples.
    const int fade = kRate / 200; // 5 ms in and out, no clicks
    double phase = 0;
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / count;
        const double freq = note.from + (note.to - note.from) * t;
        // The phase is summed step by step, not computed as frequency times time, so a glide bends
        // smoothly. From 500 to 1100 Hz the halfway sample advances by the step for 800 Hz.
        phase += 2 * kPi * freq / kRate;
        double v = std::sin(phase);
        if (note.harsh)
            v = 0.75 * v + 0.2 * std::sin(3 * phase) + 0.1 * std::sin(5 * phase);
        // The level rises from 0 at the first sample and ends at 1/80 on the last. In a note
        // shorter than two fades the rise is tested first and wins where they overlap.
        double envelope = 1.0;
        if (i < fade)
            envelope = static_cast<double>(i) / fade;
        else if (i > count - fade)
            envelope = static_cast<double>(count - i) / fade;
        if (freq <= 0)
            v = 0;
        // The factor 28000 leaves headroom: the harsh mix can reach at most 0.75 + 0.2 + 0.1 =
        // 1.05, so at level 1 the peak stays within 29400, below the 16-bit limit of 32767.
        out.push_back(static_cast<int16_t>(v * envelope * note.level * 28000));
    }
}

// Lowest byte first, as WAV requires, whatever the byte order of the machine.
void put32(std::vector<uint8_t> &b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xFF));
}

void put16(std::vector<uint8_t> &b, uint16_t v)
{
    b.push_back(static_cast<uint8_t>(v & 0xFF));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

// Builds the whole file in memory, then writes it in one go. Returns false when opening, writing
// or closing fails; a failed write can leave a partial file behind.
bool writeWav(const std::string &path, const std::vector<int16_t> &samples)
{
    std::vector<uint8_t> b;
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    b.insert(b.end(), { 'R', 'I', 'F', 'F' });
    // The RIFF size leaves out its own first 8 bytes: 44 header bytes less 8 is 36. A 4000-sample
    // sound has 8000 data bytes and stores 8036 here.
    put32(b, 36 + dataBytes);
    b.insert(b.end(), { 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ' });
    put32(b, 16);
    put16(b, 1); // PCM
    put16(b, 1); // mono
    put32(b, kRate);
    // Bytes per second, then bytes per sample frame and bits per sample; all three must change
    // together with the sample format or channel count.
    put32(b, kRate * 2);
    put16(b, 2);
    put16(b, 16);
    b.insert(b.end(), { 'd', 'a', 't', 'a' });
    put32(b, dataBytes);
    for (int16_t s : samples)
        put16(b, static_cast<uint16_t>(s));
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
    // The close comes first in the expression so that it also runs after a short write; it can
    // itself fail when buffered data is flushed.
    return std::fclose(f) == 0 && ok;
}

Note rest(double seconds)
{
    return { 0, 0, seconds, 0, false };
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: alarmtones <folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    const Note beep { 1000, 1000, 0.12, 0.8, false };
    const std::vector<Tone> tones = {
        { "lost.wav",
            { { 880, 880, 0.25, 0.8, false }, { 660, 660, 0.35, 0.8, false }, rest(0.15),
                { 880, 880, 0.25, 0.8, false }, { 660, 660, 0.35, 0.8, false } } },
        { "outAlarm.wav",
            { beep, rest(0.08), beep, rest(0.08), beep, rest(0.08), beep, rest(0.3), beep, rest(0.08), beep, rest(0.08),
                beep, rest(0.08), beep } },
        { "motion.wav", { { 500, 1100, 0.4, 0.8, false }, rest(0.1), { 500, 1100, 0.4, 0.8, false } } },
        { "analyze.wav",
            { { 1200, 1200, 0.1, 0.7, false }, rest(0.06), { 1200, 1200, 0.1, 0.7, false }, rest(0.06),
                { 1500, 1500, 0.25, 0.7, false } } },
        { "videoAnalyse.wav",
            { { 1200, 1200, 0.1, 0.7, false }, rest(0.06), { 1200, 1200, 0.1, 0.7, false }, rest(0.06),
                { 1500, 1500, 0.25, 0.7, false } } },
        { "cover.wav",
            { { 600, 600, 0.18, 0.8, false }, { 900, 900, 0.18, 0.8, false }, { 600, 600, 0.18, 0.8, false },
                { 900, 900, 0.18, 0.8, false }, { 600, 600, 0.18, 0.8, false } } },
        { "diskfull.wav", { { 440, 440, 0.45, 0.8, true }, rest(0.2), { 440, 440, 0.45, 0.8, true } } },
        { "diskerror.wav",
            { { 300, 300, 0.3, 0.8, true }, rest(0.1), { 300, 300, 0.3, 0.8, true }, rest(0.1),
                { 250, 250, 0.4, 0.8, true } } },
        { "blurCheck.wav",
            { { 700, 900, 0.15, 0.7, false }, { 900, 700, 0.15, 0.7, false }, { 700, 900, 0.15, 0.7, false },
                { 900, 700, 0.15, 0.7, false } } },
        { "humanDetect.wav",
            { { 660, 660, 0.2, 0.75, false }, { 990, 990, 0.35, 0.75, false }, rest(0.15),
                { 660, 660, 0.2, 0.75, false }, { 990, 990, 0.35, 0.75, false } } },
        { "facedetect.wav",
            { { 523, 523, 0.15, 0.75, false }, { 659, 659, 0.15, 0.75, false }, { 784, 784, 0.3, 0.75, false },
                rest(0.15), { 523, 523, 0.15, 0.75, false }, { 659, 659, 0.15, 0.75, false },
                { 784, 784, 0.3, 0.75, false } } },
    };
    for (const Tone &tone : tones) {
        std::vector<int16_t> samples;
        for (const Note &note : tone.notes)
            append(samples, note);
        // The folder must already exist, since opening a file does not create it. The first
        // failure ends the run, and files written before it remain.
        if (!writeWav(folder + "/" + tone.file, samples)) {
            std::fprintf(stderr, "alarmtones: cannot write %s/%s\n", folder.c_str(), tone.file);
            return 1;
        }
    }
    return 0;
}
