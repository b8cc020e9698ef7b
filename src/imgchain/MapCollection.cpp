/*
 * Turns the images of a folder into colour maps and finds them by a linear search in load order,
 * so the first of several maps with one id wins. A miss is null inside find(), which exists()
 * relies on, and map() replaces it with the fallback made by load().
 */
#include "imgchain/MapCollection.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

MapCollection::~MapCollection() = default;

bool MapCollection::load(const std::wstring& folder, bool)
{
    removeAll();
    const QDir directory(QString::fromStdWString(folder));
    // The sort compares names as text: 10.png comes before 2.png, so firstID() and lastID() need
    // not be the smallest and largest id.
    const QFileInfoList entries =
        directory.entryInfoList({QStringLiteral("*.png")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& entry : entries) {
        QImage image;
        if (!image.load(entry.filePath()))
            continue;
        const int id = entry.completeBaseName().toInt();
        m_maps.push_back(std::make_unique<ColorMap>(id, image));
    }
    m_fallback = std::make_unique<ColorMap>();
    return true;
}

const ColorMap* MapCollection::find(int id) const
{
    for (const auto& map : m_maps)
        if (map->id() == id)
            return map.get();
    return nullptr;
}

const ColorMap* MapCollection::map(int id) const
{
    const ColorMap* found = find(id);
    return found ? found : m_fallback.get();
}

bool MapCollection::exists(int id) const
{
    return find(id) != nullptr;
}

int MapCollection::firstID() const
{
    return m_maps.empty() ? 0 : m_maps.front()->id();
}

int MapCollection::lastID() const
{
    return m_maps.empty() ? 0 : m_maps.back()->id();
}

void MapCollection::removeAll()
{
    m_maps.clear();
}
