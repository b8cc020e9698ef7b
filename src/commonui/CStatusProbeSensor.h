#pragma once

#include "commonui/LiveStatusItem.h"

#include <cstdint>
#include <memory>
#include <mutex>

// The tip temperature and multiplane angle of a transoesophageal probe,
// drawn as text, a limit message and a half-disc gauge.
class CStatusProbeSensor : public LiveStatusItem<CStatusProbeSensor> {
public:
    struct SensorData {
        bool isSensorSupported = false;
        double temperature = -1.0;
        double phase = -1.0;
        bool errorStatus = false;
        std::int32_t muxVersion = 0;
        bool isStaticInfo = false;

        bool operator==(const SensorData& other) const
        {
            return isSensorSupported == other.isSensorSupported && temperature == other.temperature
                   && phase == other.phase && errorStatus == other.errorStatus && muxVersion == other.muxVersion
                   && isStaticInfo == other.isStaticInfo;
        }
        bool operator!=(const SensorData& other) const { return !(*this == other); }
        bool valid() const { return isSensorSupported && muxVersion > 1; }
    };

    static std::unique_ptr<IStatusItem> createInstance();
    ~CStatusProbeSensor() override { retire(); }

    // Asks for a redraw only when the reading differs.
    static void setState(const SensorData& data);
    static SensorData getState();
    // Read from the profile at every call.
    static double getTemperatureHighThreshold();
    static double getTemperatureLowThreshold();

protected:
    void updateVisibleState() override {}
    bool isVisible() const override;
    int drawIcon(const CRect& rect, Gdiplus::Graphics& graphics) const override;

private:
    CStatusProbeSensor();
    SensorData reading() const;

    double m_highLimit;
    double m_lowLimit;
    double m_highWarnStart;
    double m_lowWarnStart;
    // Written by the display's processing thread, read by the drawing.
    mutable std::mutex m_lock;
    SensorData m_data;
};
