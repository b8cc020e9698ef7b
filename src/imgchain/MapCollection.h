#pragma once

#include "imgchain/ColorMap.h"

#include <memory>
#include <string>
#include <vector>

// Every colour map of one folder, keyed by the number in the file name
// (3.png is map 3; a name that is no number gives 0), plus the built-in map
// as the fallback for ids that no file gives. Loading again replaces the
// maps and invalidates pointers obtained before.
class MapCollection {
public:
    // Constant-initialised, so the process-wide collections are usable
    // before any other static of the process starts.
    constexpr MapCollection() = default;
    MapCollection(const MapCollection&) = delete;
    MapCollection& operator=(const MapCollection&) = delete;
    ~MapCollection();

    // Replaces the maps by the folder's PNG files, in name order ignoring
    // case; files that do not read as images are skipped, a missing folder
    // gives no maps. Always true; the flag is not used.
    bool load(const std::wstring& folder, bool flag);

    // The first map with that id, else the built-in map; null before the
    // first load.
    const ColorMap* map(int id) const;
    bool exists(int id) const;
    // Ids of the first and the last map in load order; 0 when empty.
    int firstID() const;
    int lastID() const;
    int size() const { return static_cast<int>(m_maps.size()); }
    // Deletes every map; the fallback stays.
    void removeAll();

private:
    const ColorMap* find(int id) const;

    std::vector<std::unique_ptr<ColorMap>> m_maps;
    std::unique_ptr<ColorMap> m_fallback;
};
