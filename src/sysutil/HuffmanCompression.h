#pragma once

#include "platform/HandleTable.h"

#include <cstdint>
#include <optional>

struct HuffmanTables;

// Static Huffman coder that sends its code tree with the data. Stream,
// little-endian: n (32 bits), T (16 bits), T tree words (16 bits each, as
// triples {node id, left, right}, internal ids from 1000), then the codes
// packed MSB first into 32-bit words. Output is allocated with malloc; the
// caller frees it. Calls on one object are serialised.
class HuffmanCompression {
public:
    HuffmanCompression();
    ~HuffmanCompression();
    HuffmanCompression(const HuffmanCompression&) = delete;
    HuffmanCompression& operator=(const HuffmanCompression&) = delete;

    // False (out null) for a negative count, or when the byte statistics
    // would need codes longer than 32 bits.
    bool compress(const unsigned char* data, int n, unsigned char** out, int& outSize);
    // Decodes a stream of length bytes. False (out null) for a stream that
    // is short, inconsistent or holds fewer codes than its count promises.
    bool uncompress(const unsigned char* data, int length, unsigned char** out, int& outSize);

protected:
    unsigned short dictionary(const unsigned char* data, unsigned n, unsigned int* tree, unsigned int* codes);
    unsigned countCompress(const unsigned char* data, unsigned n, unsigned short treeWords, const unsigned int* codes);
    unsigned compress(const unsigned char* data, unsigned n, unsigned short treeWords, const unsigned int* tree,
                      const unsigned int* codes, unsigned char* out);
    // The bytes decoded into out (at most outSize), or nothing for a bad stream.
    std::optional<unsigned> unCompress(const unsigned char* stream, unsigned length, unsigned char* out,
                                       unsigned outSize);
    // n from the stream's first word; 0 for a stream shorter than the word.
    unsigned getSize(const unsigned char* stream, unsigned length);

private:
    void initArrays(HuffmanTables& tables);
    void buildArrays(HuffmanTables& tables);
    void buildByteTree(HuffmanTables& tables);
    bool buildCodes(HuffmanTables& tables);
    void quickSortD(unsigned int* weights, unsigned int* symbols, int lo, int hi);
    void quickSortA(unsigned int* weights, unsigned int* symbols, int lo, int hi);
    void D2W(void* to, const void* from, unsigned count);
    void W2D(void* to, const void* from, unsigned count);
    void memoryCopy(void* to, const void* from, unsigned bytes);

    platform::Handle m_mutex;
};
