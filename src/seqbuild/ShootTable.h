#pragma once

#include "seqbuild/Shoot.h"
#include "sysutil/KvzStateDumper.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class KvzProbe;

// The transmit half of a sequence: the shoots' packed blocks back to back in
// one growing word buffer, each at a remembered word address, indexed by a
// packed key.
class ShootTable : public KvzStateDumper {
public:
    struct ShootItem {
        Shoot shoot;
        int32_t address;
    };

    static constexpr uint32_t kInitialBytes = 0x20000;

    ShootTable(const KvzProbe* probe, int revision);
    ~ShootTable() override = default;
    ShootTable(const ShootTable&) = delete;
    ShootTable& operator=(const ShootTable&) = delete;

    // Null when the buffer cannot grow; the table is then unchanged.
    Shoot* add(Shoot::shootInfo& info, bool cw);
    Shoot* addBlankLine();

    static int32_t createIndex(int line, int type, int a, int b, int c);
    // An absent key gives 0, the position of the first shoot.
    int find(int line, int type, int a, int b, int c) const;
    const Shoot* findByType(LineType type) const;

    const Shoot* getShoot(int position) const;
    int getAddress(int position) const;
    int getShootCount() const { return static_cast<int>(m_shoots.size()); }
    const std::vector<ShootItem>& getShoots() const { return m_shoots; }
    const uint32_t* getData() const { return m_buffer.data(); }
    int getTableSize() const;
    uint32_t getCapacityBytes() const { return m_capacityBytes; }
    int getRevision() const { return m_revision; }

    bool removeLastShoot();
    void deleteAll();

    void dump(const std::wstring& folder) const override;

private:
    const KvzProbe* m_probe;
    int m_revision;
    std::vector<uint32_t> m_buffer;
    uint32_t m_capacityBytes = kInitialBytes;
    std::map<int32_t, int32_t> m_index;
    std::vector<ShootItem> m_shoots;
    bool m_clampReported = false;
};
