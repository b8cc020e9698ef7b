/*
 * Appends encoded shoots to one word buffer and finds them again by position, type or packed key.
 * Adding grows the buffer if needed, places the block straight after the last one, has Shoot
 * encode it there and then records key and address, so positions follow the order of adding.
 * Addresses count words, while the capacity counts bytes.
 */
#include "seqbuild/ShootTable.h"

#include "seqbuild/DumpFile.h"
#include "sysutil/LittleEndian.h"
#include "sysutil/kvzLogger.h"

#include <new>

ShootTable::ShootTable(const KvzProbe* probe, int revision)
    : m_probe(probe)
    , m_revision(revision)
    , m_buffer(kInitialBytes / 4, 0)
{
}

int32_t ShootTable::createIndex(int line, int type, int a, int b, int c)
{
    uint32_t key = static_cast<uint32_t>(line);
    for (int next : {type, a, b, c})
        key = key << 4 | static_cast<uint32_t>(next);
    return static_cast<int32_t>(key);
}

Shoot* ShootTable::add(Shoot::shootInfo& info, bool cw)
{
    const int32_t last = m_shoots.empty() ? 0 : m_shoots.back().address;
    const int32_t size = m_shoots.empty() ? 0 : Shoot::getSize(m_revision);
    const uint64_t lastBytes = static_cast<uint64_t>(last) * 4;
    // The margin of 0x1000 bytes covers the last block and the new one, at most 2 * 78 words.
    // Growth must precede encoding, since Shoot writes without a bounds check.
    if (lastBytes + 0x1000 > m_capacityBytes) {
        const uint64_t grown = lastBytes + 0x21000;
        try {
            m_buffer.resize(static_cast<size_t>(grown / 4), 0);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        m_capacityBytes = static_cast<uint32_t>(grown);
    }
    const int32_t address = last + size;
    // Reads the type back from the bits where createIndex put it, so info.index must be built by
    // that function.
    Shoot shoot(m_probe, static_cast<LineType>((info.index >> 12) & 0xF));
    if (cw)
        shoot.createCW(m_buffer.data(), address, info, m_revision);
    else
        shoot.create(m_buffer.data(), address, info, m_revision);
    if (shoot.delayClamped() && !m_clampReported) {
        m_clampReported = true;
        kvzLogger::kvzLogHelper(__FILE__, "ShootTable::add", __LINE__, kvzLogger::LOG_ERROR, 0)(
            L"Transmit delay of shoot %d exceeds the delay field of revision %d and was clamped", info.index,
            m_revision);
    }
    // emplace keeps an existing entry, so for a repeated key find returns the first shoot.
    m_index.emplace(info.index, static_cast<int32_t>(m_shoots.size()));
    m_shoots.push_back({shoot, address});
    // The pointer leads into the vector and may dangle after the next add.
    return &m_shoots.back().shoot;
}

Shoot* ShootTable::addBlankLine()
{
    Shoot::shootInfo info;
    info.focusDistance = 10000;
    info.halfApt = 8;
    info.txFreq = 10000000;
    info.index = createIndex(0, ltBlank, 0, 0, 0);
    return add(info, false);
}

int ShootTable::find(int line, int type, int a, int b, int c) const
{
    const auto it = m_index.find(createIndex(line, type, a, b, c));
    return it == m_index.end() ? 0 : it->second;
}

const Shoot* ShootTable::findByType(LineType type) const
{
    for (const ShootItem& item : m_shoots)
        if (item.shoot.getType() == type)
            return &item.shoot;
    return nullptr;
}

const Shoot* ShootTable::getShoot(int position) const
{
    if (position < 0 || position >= getShootCount())
        return nullptr;
    return &m_shoots[static_cast<size_t>(position)].shoot;
}

int ShootTable::getAddress(int position) const
{
    if (position < 0 || position >= getShootCount())
        return 0;
    return m_shoots[static_cast<size_t>(position)].address;
}

int ShootTable::getTableSize() const
{
    return m_shoots.empty() ? 0 : m_shoots.back().address + Shoot::getSize(m_revision);
}

bool ShootTable::removeLastShoot()
{
    if (m_shoots.empty())
        return false;
    m_shoots.pop_back();
    return true;
}

void ShootTable::deleteAll()
{
    // The buffer keeps its size and old words; each new block is cleared before it is encoded.
    m_index.clear();
    m_shoots.clear();
    m_clampReported = false;
}

void ShootTable::dump(const std::wstring& folder) const
{
    const DumpFile::Ptr file =
        DumpFile::open(DumpFile::path(folder, DumpFile::timeStamp() + L"_shoottable.tbl"), "wb");
    if (!file)
        return;
    const size_t words = static_cast<size_t>(getTableSize());
    std::vector<unsigned char> bytes(4 * words);
    // Written byte by byte through write32 so that the file's byte order does not depend on the
    // host.
    for (size_t i = 0; i < words; ++i)
        LittleEndian::write32(bytes.data() + 4 * i, m_buffer[i]);
    std::fwrite(bytes.data(), 1, bytes.size(), file.get());
}
