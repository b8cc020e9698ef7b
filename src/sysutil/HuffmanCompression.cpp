/*
 * Compresses bytes with a Huffman code whose tree travels in the stream, and decodes such streams.
 * To encode, dictionary counts the bytes, merges them into a tree and derives the codes,
 * countCompress works out the size, and the protected compress fills a buffer of that size. To
 * decode, parseStream checks header and tree before any bit is walked; uncompress calls it for the
 * output size and unCompress again for the walk. Both public calls hold the object's mutex while
 * they work.
 */
#include "sysutil/HuffmanCompression.h"

#include "foundation/kvzMutex.h"
#include "sysutil/BitStreamReader.h"
#include "sysutil/BitStreamWriter.h"
#include "sysutil/DecodedOutput.h"
#include "sysutil/LittleEndian.h"
#include "sysutil/kvzMutexHandleLock.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

// The working tables of one operation; never shared between operations.
struct HuffmanTables {
    static constexpr unsigned kSymbols = 256;
    // Second leaf for input with one distinct value; it lies just above the byte values, so no
    // byte can equal it.
    static constexpr unsigned kPlaceholder = 256;
    // Above every leaf value, so one comparison with kPlaceholder tells leaf from node. 256 byte
    // values need at most 255 nodes, so ids end at 1254 and fit the stream's 16-bit words.
    static constexpr unsigned kFirstNodeId = 1000;

    unsigned counts[kSymbols] = {};
    unsigned weights[kSymbols + 1] = {};
    unsigned symbols[kSymbols + 1] = {};
    int active = 0;
    std::vector<unsigned> tree;
    unsigned codes[kSymbols] = {};
    unsigned lengths[kSymbols] = {};
};

namespace {

constexpr unsigned kHeaderBytes = 6;

// A stream's header and tree, checked against its length. Children are
// kept as leaf values (0 ... 256) or as indexes of earlier triples.
struct DecodingTree {
    // One int holds both kinds without a flag: byte 65 is stored as -66, the placeholder as -257.
    struct Node {
        int child[2]; // [0] left, [1] right; >= 0 a triple index, < 0 the leaf -1 - value
    };

    uint32_t count = 0;
    std::vector<Node> nodes;
    // Points into the caller's stream, which must outlive the parsed tree.
    const unsigned char* bits = nullptr;
    uint64_t bitBytes = 0;
};

// Sorts weights[lo ... hi] so that before(earlier, later) holds wherever
// the weights differ, moving the symbols along. The exact procedure decides
// where equal weights go, and with it the shape of the tree.
template <typename Before>
void hoareSort(unsigned* weights, unsigned* symbols, int lo, int hi, Before before)
{
    // Copied by value, because the swaps below can move the pivot's entry. Sorting 5, 3, 3 in
    // falling order swaps the equal pair, so symbols a, b, c end as a, c, b.
    const unsigned pivot = weights[(lo + hi) / 2];
    int i = lo;
    int j = hi;
    do {
        while (before(weights[i], pivot))
            ++i;
        while (before(pivot, weights[j]))
            --j;
        // Equal indexes must pass too: the swap then changes nothing, but stepping past the entry
        // ends the loop.
        if (i <= j) {
            std::swap(weights[i], weights[j]);
            std::swap(symbols[i], symbols[j]);
            ++i;
            --j;
        }
    } while (i <= j);
    if (lo < j)
        hoareSort(weights, symbols, lo, j, before);
    if (i < hi)
        hoareSort(weights, symbols, i, hi, before);
}

// The encoder refuses codes longer than this, so no tree it writes is deeper.
constexpr int kMaxCodeLength = 32;

// Tree words name children by id; ids index the triples read so far (the
// first triple with an id wins), so each child resolves in one look-up.
class NodeIds {
public:
    explicit NodeIds(unsigned triples) { m_index.reserve(triples); }
    void add(unsigned id, int index) { m_index.emplace(id, index); }
    bool resolve(unsigned value, int& child) const
    {
        if (value <= HuffmanTables::kPlaceholder) {
            child = -1 - static_cast<int>(value);
            return true;
        }
        const auto found = m_index.find(value);
        if (found == m_index.end())
            return false;
        child = found->second;
        return true;
    }

private:
    std::unordered_map<unsigned, int> m_index;
};

std::optional<DecodingTree> parseStream(const unsigned char* stream, uint64_t length)
{
    if (!stream || length < kHeaderBytes)
        return std::nullopt;
    DecodingTree parsed;
    parsed.count = LittleEndian::read32(stream);
    // Must be whole triples that all lie inside the stream, so that the loop can read them without
    // further length checks.
    const unsigned treeWords = LittleEndian::read16(stream + 4);
    if (treeWords % 3 != 0 || kHeaderBytes + 2ull * treeWords > length)
        return std::nullopt;
    NodeIds ids(treeWords / 3);
    // Height of each triple's subtree: children come earlier, so one pass
    // gives every height, and a root deeper than any code is refused. Each
    // symbol then costs at most kMaxCodeLength steps of the walk.
    std::vector<int> heights;
    for (unsigned t = 0; t < treeWords / 3; ++t) {
        const unsigned char* triple = stream + kHeaderBytes + 6 * t;
        DecodingTree::Node node{};
        // Children must be leaves or earlier triples, so every walk ends.
        if (!ids.resolve(LittleEndian::read16(triple + 2), node.child[0]) ||
            !ids.resolve(LittleEndian::read16(triple + 4), node.child[1]))
            return std::nullopt;
        // A node over two leaves has height 1; an inner child counts with its own height plus one.
        int height = 1;
        for (const int child : node.child) {
            if (child >= 0)
                height = std::max(height, heights[static_cast<size_t>(child)] + 1);
        }
        // Registered only after its children are resolved, so a triple that names itself is
        // refused.
        ids.add(LittleEndian::read16(triple), static_cast<int>(t));
        heights.push_back(height);
        parsed.nodes.push_back(node);
    }
    if (!heights.empty() && heights.back() > kMaxCodeLength)
        return std::nullopt;
    parsed.bits = stream + kHeaderBytes + 2ull * treeWords;
    // Only whole 32-bit words count in the check below: 10 bytes give 2 words, so at most 64
    // codes.
    parsed.bitBytes = length - kHeaderBytes - 2ull * treeWords;
    if (parsed.count > 0 && parsed.nodes.empty())
        return std::nullopt;
    // Every byte takes at least one bit: a count beyond the bits is a lie.
    if (parsed.count > parsed.bitBytes / 4 * 32)
        return std::nullopt;
    return parsed;
}

} // namespace

HuffmanCompression::HuffmanCompression() : m_mutex(kvzMutex::mtx_create()) {}

HuffmanCompression::~HuffmanCompression()
{
    kvzMutex::mtx_close(m_mutex);
}

bool HuffmanCompression::compress(const unsigned char* data, int n, unsigned char** out, int& outSize)
{
    if (!out)
        return false;
    *out = nullptr;
    outSize = 0;
    if (n < 0 || (n > 0 && !data))
        return false;
    kvzMutexHandleLock guard(m_mutex);
    // Room for 256 triples, of which at most 255 are used. codes below has two halves indexed by
    // byte value: the codes at 0 to 255 and their lengths at 256 to 511.
    std::vector<unsigned> tree(3 * HuffmanTables::kSymbols);
    std::vector<unsigned> codes(2 * HuffmanTables::kSymbols);
    const unsigned count = static_cast<unsigned>(n);
    const unsigned short treeWords = dictionary(data, count, tree.data(), codes.data());
    // No tree is right for empty input; for other input it means that a code was too long.
    if (count > 0 && treeWords == 0)
        return false;
    // Zero stands for a size beyond 32 bits; one beyond INT_MAX could not be returned through
    // outSize.
    const unsigned size = countCompress(data, count, treeWords, codes.data());
    if (size == 0 || size > INT_MAX)
        return false;
    *out = static_cast<unsigned char*>(std::malloc(size));
    if (!*out)
        return false;
    outSize = static_cast<int>(compress(data, count, treeWords, tree.data(), codes.data(), *out));
    return true;
}

bool HuffmanCompression::uncompress(const unsigned char* data, int length, unsigned char** out, int& outSize)
{
    if (!out)
        return false;
    *out = nullptr;
    outSize = 0;
    if (length < 0)
        return false;
    kvzMutexHandleLock guard(m_mutex);
    const std::optional<DecodingTree> parsed = parseStream(data, static_cast<unsigned>(length));
    if (!parsed)
        return false;
    // The count has passed parseStream's check against the stream's bits, so a short stream can't
    // demand a huge buffer.
    return decodeIntoMalloc(parsed->count, out, outSize, [&](unsigned char* buffer, unsigned size) {
        return unCompress(data, static_cast<unsigned>(length), buffer, size);
    });
}

unsigned short HuffmanCompression::dictionary(const unsigned char* data, unsigned n, unsigned int* tree,
                                              unsigned int* codes)
{
    HuffmanTables tables;
    initArrays(tables);
    for (unsigned i = 0; i < n; ++i)
        ++tables.counts[data[i]];
    buildArrays(tables);
    buildByteTree(tables);
    if (!buildCodes(tables))
        return 0;
    const unsigned short treeWords = static_cast<unsigned short>(tables.tree.size());
    memoryCopy(tree, tables.tree.data(), treeWords * sizeof(unsigned));
    memoryCopy(codes, tables.codes, sizeof tables.codes);
    memoryCopy(codes + HuffmanTables::kSymbols, tables.lengths, sizeof tables.lengths);
    return treeWords;
}

unsigned HuffmanCompression::countCompress(const unsigned char* data, unsigned n, unsigned short treeWords,
                                           const unsigned int* codes)
{
    uint64_t bits = 0;
    for (unsigned i = 0; i < n; ++i)
        bits += codes[HuffmanTables::kSymbols + data[i]];
    // For the input aab the codes take 3 bits, hence one word, and the tree is one triple: 6 + 6 +
    // 4 = 16 bytes.
    const uint64_t size = kHeaderBytes + 2ull * treeWords + 4 * BitStreamWriter::wordsFor(bits);
    return size > UINT_MAX ? 0 : static_cast<unsigned>(size);
}

unsigned HuffmanCompression::compress(const unsigned char* data, unsigned n, unsigned short treeWords,
                                      const unsigned int* tree, const unsigned int* codes, unsigned char* out)
{
    LittleEndian::write32(out, n);
    LittleEndian::write16(out + 4, treeWords);
    D2W(out + kHeaderBytes, tree, treeWords);
    BitStreamWriter writer(out + kHeaderBytes + 2 * treeWords);
    for (unsigned i = 0; i < n; ++i)
        writer.append(codes[data[i]], codes[HuffmanTables::kSymbols + data[i]]);
    return static_cast<unsigned>(kHeaderBytes + 2 * treeWords + 4 * writer.finish());
}

std::optional<unsigned> HuffmanCompression::unCompress(const unsigned char* stream, unsigned length,
                                                       unsigned char* out, unsigned outSize)
{
    const std::optional<DecodingTree> parsed = parseStream(stream, length);
    // Refused before the first byte is written, so the loop needs no bound check of its own.
    if (!parsed || parsed->count > outSize)
        return std::nullopt;
    BitStreamReader reader(parsed->bits, parsed->bitBytes);
    // Children precede their parents, so the root is the last triple. With count 0 there may be
    // none, and the loop is skipped.
    const int root = static_cast<int>(parsed->nodes.size()) - 1;
    int node = root;
    unsigned produced = 0;
    while (produced < parsed->count) {
        uint32_t bit = 0;
        // Running out of bits gives no result, though out may already hold some bytes.
        if (!reader.take(1, bit))
            return std::nullopt;
        const int child = parsed->nodes[static_cast<size_t>(node)].child[bit];
        if (child >= 0) {
            node = child;
            continue;
        }
        out[produced++] = static_cast<unsigned char>(-1 - child);
        node = root;
    }
    return produced;
}

unsigned HuffmanCompression::getSize(const unsigned char* stream, unsigned length)
{
    return stream && length >= 4 ? LittleEndian::read32(stream) : 0;
}

// weights and symbols need no clearing, since buildArrays writes every entry below active.
void HuffmanCompression::initArrays(HuffmanTables& tables)
{
    std::memset(tables.counts, 0, sizeof tables.counts);
    std::memset(tables.codes, 0, sizeof tables.codes);
    std::memset(tables.lengths, 0, sizeof tables.lengths);
    tables.tree.clear();
    tables.active = 0;
}

// Packs the used byte values to the front in rising order. That order is the sort's input, so it
// also affects how ties fall and the shape of the tree.
void HuffmanCompression::buildArrays(HuffmanTables& tables)
{
    for (unsigned value = 0; value < HuffmanTables::kSymbols; ++value) {
        if (tables.counts[value] == 0)
            continue;
        tables.weights[tables.active] = tables.counts[value];
        tables.symbols[tables.active] = value;
        ++tables.active;
    }
    // A lone value still needs one internal node to get a one-bit code.
    if (tables.active == 1) {
        // For aaa the weights are 3 and 1 and the tree is {1000, 97, 256}, so 97 gets code 0. For
        // a single a both weights are 1, the sort swaps them and 97 gets code 1.
        tables.weights[1] = 1;
        tables.symbols[1] = HuffmanTables::kPlaceholder;
        tables.active = 2;
    }
}

// Merges the two lightest entries until one is left. Weights 5, 2, 1 for a, b, c first give {1000,
// b, c} with weight 3, then {1001, a, 1000}. Nodes are appended after their children, an order
// parseStream insists on, and the root comes last.
void HuffmanCompression::buildByteTree(HuffmanTables& tables)
{
    unsigned nextId = HuffmanTables::kFirstNodeId;
    while (tables.active > 1) {
        quickSortD(tables.weights, tables.symbols, 0, tables.active - 1);
        const int x = tables.active - 2;
        const int y = tables.active - 1;
        tables.tree.insert(tables.tree.end(), {nextId, tables.symbols[x], tables.symbols[y]});
        tables.symbols[x] = nextId;
        tables.weights[x] += tables.weights[y];
        --tables.active;
        ++nextId;
    }
}

// Walks the tree with an explicit stack, adding 0 for left and 1 for right: {1000, b, c}, {1001,
// a, 1000} gives a 0, b 10 and c 11. No tree means empty input and succeeds.
bool HuffmanCompression::buildCodes(HuffmanTables& tables)
{
    if (tables.tree.empty())
        return true;
    struct Visit {
        unsigned value;
        uint64_t code;
        unsigned length;
    };
    std::vector<Visit> pending{{tables.tree[tables.tree.size() - 3], 0, 0}};
    while (!pending.empty()) {
        const Visit visit = pending.back();
        pending.pop_back();
        if (visit.value <= HuffmanTables::kPlaceholder) {
            // codes has 32 bits for each value, so a longer code would lose its leading bits.
            if (visit.length > 32)
                return false;
            if (visit.value < HuffmanTables::kSymbols) {
                tables.codes[visit.value] = static_cast<unsigned>(visit.code);
                tables.lengths[visit.value] = visit.length;
            }
            continue;
        }
        // Ids were given out in the order of the triples, so id 1001 starts at word 3.
        const size_t triple = 3 * (visit.value - HuffmanTables::kFirstNodeId);
        // Left pushed first so the right child, bit 1, is walked first.
        pending.push_back({tables.tree[triple + 1], visit.code << 1, visit.length + 1});
        pending.push_back({tables.tree[triple + 2], (visit.code << 1) | 1, visit.length + 1});
    }
    return true;
}

// Heaviest first, which puts the two lightest entries at the end, where buildByteTree takes them.
void HuffmanCompression::quickSortD(unsigned int* weights, unsigned int* symbols, int lo, int hi)
{
    hoareSort(weights, symbols, lo, hi, [](unsigned a, unsigned b) { return a > b; });
}

void HuffmanCompression::quickSortA(unsigned int* weights, unsigned int* symbols, int lo, int hi)
{
    hoareSort(weights, symbols, lo, hi, [](unsigned a, unsigned b) { return a < b; });
}

void HuffmanCompression::D2W(void* to, const void* from, unsigned count)
{
    auto* out = static_cast<unsigned char*>(to);
    const auto* in = static_cast<const unsigned*>(from);
    for (unsigned i = 0; i < count; ++i)
        LittleEndian::write16(out + 2 * i, static_cast<uint16_t>(in[i]));
}

void HuffmanCompression::W2D(void* to, const void* from, unsigned count)
{
    auto* out = static_cast<unsigned*>(to);
    const auto* in = static_cast<const unsigned char*>(from);
    for (unsigned i = 0; i < count; ++i)
        out[i] = LittleEndian::read16(in + 2 * i);
}

// An empty vector may hand over a null pointer, which memcpy must not get even for zero bytes.
void HuffmanCompression::memoryCopy(void* to, const void* from, unsigned bytes)
{
    if (bytes)
        std::memcpy(to, from, bytes);
}
