#pragma once

#include <cstdint>
#include <map>
#include <mutex>

// The process-wide register of the elastography images that the strain
// tools measure on: each elastography display hands it the address of its
// current image and of its scan-area mask, keyed by the display, and takes
// them back when it goes. The register owns neither.
class CElastoMeasurement {
public:
    struct ElastoData {
        const std::uint8_t* data = nullptr;
        std::int32_t width = 0;
        std::int32_t height = 0;
    };

    CElastoMeasurement() = default;
    CElastoMeasurement(const CElastoMeasurement&) = default;
    CElastoMeasurement& operator=(const CElastoMeasurement&) = default;
    virtual ~CElastoMeasurement() = default;

    static void SetElastoData(const void* owner, const std::uint8_t* data, int width, int height);
    static void SetElastoMask(const void* owner, const std::uint8_t* mask);
    // An owner without entries changes nothing.
    static void RemoveData(const void* owner);

protected:
    // The image and the mask of the display with the lowest address; a null
    // image of 0 x 0, or a null mask, when none is registered.
    static ElastoData GetCurrentData();
    static const std::uint8_t* GetCurrentMask();

    // Displays register from the settings thread while tools read from the
    // user interface: every access holds this.
    static std::mutex m_lock;
    static std::map<const void*, ElastoData> m_elastoData;
    static std::map<const void*, const std::uint8_t*> m_elastoMask;
};
