// QR Code (Model 2, versions 1 to 40, levels L M Q H) of a short byte text.
// Plain computation over arrays inside the object: no toolkit, no heap, so
// one object is created once and reused for every text.
//
// After encode() returns true, m_symbolSize and m_modules hold the symbol
// (m_modules[x][y]: 1 dark, 0 light; x the column, y the row). After false
// nothing may be drawn from the matrix.
//
// Text is byte mode (numeric and alphanumeric runs aside) unless the caller
// says it is Shift JIS: only then are double-byte pairs coded in Kanji mode,
// since the same byte pairs occur inside UTF-8 text.
#pragma once

class QrEncoder
{
public:
    enum {
        MaxVersion = 40,
        MaxSize = 177,
        MaxDataCodewords = 2956,
        MaxCodewords = 3706,
        MaxBlockCodewords = 153,
        // No symbol holds more characters (numeric, version 40, level L);
        // a longer text fails at once, so it also bounds the segment lists.
        MaxTextLength = 7089
    };
    enum Mode { Numeric = 0, Alphanumeric = 1, Byte = 2, Kanji = 3 };

    QrEncoder() { }
    ~QrEncoder() { }

    // level 0 L, 1 M, 2 Q, 3 H. version 0 picks the smallest that holds the
    // text; 1 to 40 asks for that one, extended when autoExtent is set and
    // refused otherwise when too small. maskNo -1 scores all eight masks.
    // length < 1: the text ends at its first zero byte.
    bool encode(int level, int version, bool autoExtent, int maskNo, const unsigned char *text, int length,
        bool shiftJis = false);
    bool encode(
        int level, int version, bool autoExtent, int maskNo, const char *text, int length = 0, bool shiftJis = false)
    {
        return encode(
            level, version, autoExtent, maskNo, reinterpret_cast<const unsigned char *>(text), length, shiftJis);
    }

    // Segments of the last encoded text (mode and length in input bytes).
    int segmentCount() const { return m_segmentCount; }
    int segmentMode(int index) const { return m_segmentModes[index]; }
    int segmentLength(int index) const { return m_segmentLengths[index]; }

    // Mask penalty of the matrix as it stands (dark: 0x01 or 0x10 set).
    int penaltyScore() const;

    int m_level = 0;
    int m_version = 0;
    int m_maskNo = -1;
    int m_symbolSize = 0;
    unsigned char m_modules[MaxSize][MaxSize];

private:
    void classify(const unsigned char *text, int length, bool shiftJis);
    void mergeNumericAlphanumeric(int group);
    void mergeBytes(int group);
    void removeSegment(int index);
    int segmentCost(int mode, int length, int group) const;
    void buildStream(const unsigned char *text, int group);
    void putBits(int value, int bits);
    void padCodewords(int capacity);
    void interleave();
    void placeFunctionPatterns();
    void placeFinder(int x, int y);
    void placeAlignment(int x, int y);
    void placeCodewords();
    void applyMask(int mask);
    void placeFormat(int mask);
    void setFunction(int x, int y, bool dark);
    bool isDark(int x, int y) const;

    int m_dataBits = 0;
    unsigned char m_dataCodewords[MaxDataCodewords];
    int m_segmentCount = 0;
    unsigned char m_segmentModes[MaxTextLength];
    int m_segmentLengths[MaxTextLength];
    int m_totalCodewords = 0;
    unsigned char m_finalCodewords[MaxCodewords];
    unsigned char m_blockWork[MaxBlockCodewords];
    unsigned char m_generator[70];
};
