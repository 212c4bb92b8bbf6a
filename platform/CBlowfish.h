// Blowfish block cipher (64-bit blocks, 16 rounds, the published initial
// P-array and S-boxes) in electronic-codebook mode. Blocks are read and
// written as two big-endian 32-bit halves, which gives the published test
// vectors. Each object holds its own key schedule, so objects may be used on
// different threads at once.
#pragma once

#include <cstddef>
#include <cstdint>

class CBlowfish
{
public:
    // key: 1 to 56 bytes, repeated over the P-array as the algorithm does.
    CBlowfish(const uint8_t *key, size_t keyLength);
    ~CBlowfish();

    // Whole 8-byte blocks in place; false when length is not a multiple of 8.
    bool Encrypt(uint8_t *data, size_t length) const;
    bool Decrypt(uint8_t *data, size_t length) const;

    // Cipher-block chaining over whole 8-byte blocks from an 8-byte initial
    // value (which is not changed); false when length is not a multiple of 8.
    bool EncryptCbc(uint8_t *data, size_t length, const uint8_t *iv) const;
    bool DecryptCbc(uint8_t *data, size_t length, const uint8_t *iv) const;
    // 64-bit cipher feedback from an 8-byte initial value, any length.
    void EncryptCfb64(uint8_t *data, size_t length, const uint8_t *iv) const;
    void DecryptCfb64(uint8_t *data, size_t length, const uint8_t *iv) const;

    void EncryptBlock(uint32_t *left, uint32_t *right) const;
    void DecryptBlock(uint32_t *left, uint32_t *right) const;

private:
    uint32_t F(uint32_t x) const;
    // The 8 bytes enciphered in place as one block.
    void EncryptBytes(uint8_t *block) const;
    void Cfb64(uint8_t *data, size_t length, const uint8_t *iv, bool decrypt) const;

    uint32_t m_p[18];
    uint32_t m_s[4][256];
};
