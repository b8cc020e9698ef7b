#pragma once

#include "ShippedDefaults.h"
#include "WaitFor.h"

#include "lumbo-image/phantom/DisplayGeometry.h"
#include "lumbo-image/checks/PointSpots.h"
#include "lumbo/lumbo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>

namespace lumbo_test {

// The shipped configuration imaging through the SDK on the simulated board,
// B and compound mode alike: the display's image after a number of images
// and, with the angles left uncompounded, the image each angle's frame
// draws alone.
class CompoundImaging {
public:
    static constexpr int kCompoundMode = 8;

    CompoundImaging(int width, int height) : m_width(width), m_height(height) {}
    ~CompoundImaging() { lumboShutdown(); }
    CompoundImaging(const CompoundImaging&) = delete;
    CompoundImaging& operator=(const CompoundImaging&) = delete;

    // The display's size for the images that follow.
    void resize(int width, int height)
    {
        m_width = width;
        m_height = height;
    }

    // Starts the SDK with the probe on the connector selected.
    void start(int connector, int code)
    {
        ASSERT_EQ(defaults.startSdk(), 1);
        ASSERT_EQ(lumboGetProbeID(connector), code);
        ASSERT_EQ(lumboActivateProbeConnector(connector), 1);
        ASSERT_EQ(lumboSelectProbe(code), 1);
    }

    // The display's image after `count` images of the mode; with
    // `wholeField` the display is widened to hold the whole field of view.
    // A compound image is made anew, once imaging stopped, from the newest
    // frames in the cine, one of each angle: live, a loaded machine may have
    // dropped an angle's every frame, or made it older than the rest.
    lumbo_image::GreyImage image(int mode, int count, bool wholeField = false)
    {
        EXPECT_EQ(lumboInitMode(mode), 1);
        EXPECT_EQ(lumboSetDisplayDimensions(0, m_width, m_height), 1);
        if (wholeField) {
            EXPECT_EQ(lumboSetDisplayDimensions(0, lumbo_image::wholeFieldWidth(0, m_width) + 16, m_height), 1);
        }
        lumboSetDisplayCallback(0, onImage, this);
        const int before = m_count;
        EXPECT_EQ(lumboRunImage(), 1);
        EXPECT_TRUE(waitFor(m_count, before + count)) << m_count;
        EXPECT_EQ(lumboStopImage(), 1);
        if (mode == kCompoundMode) {
            EXPECT_EQ(lumboProcessCineImage(0, lumboGetDisplayFrameCount(0)), 1);
        }
        lumboSetDisplayCallback(0, nullptr, nullptr);
        return lumbo_image::greyOf(lumbo_image::grabRgb(0));
    }

    // Restarted with the angles left uncompounded: the image of each
    // angle's newest frame in the cine after two whole cycles of the
    // angles, by angle, drawn anew from the cine once imaging stopped (so
    // that every angle is drawn, whatever a loaded machine dropped live).
    std::map<int, lumbo_image::GreyImage> eachAngle(int connector, int code, int angles = 3)
    {
        lumboShutdown();
        EXPECT_TRUE(defaults.edit("config/displays.xml", "\"BX Compound Method\" type=\"integer\" value=\"1\"",
                                  "\"BX Compound Method\" type=\"integer\" value=\"0\""));
        start(connector, code);
        m_recording = true;
        image(kCompoundMode, 2 * angles);
        m_recording = false;
        std::lock_guard lock(m_mutex);
        return m_byAngle;
    }

    ShippedDefaults defaults{{.autoRun = true, .probeCodes = {1, 2, 3}}};

private:
    static void onImage(void* user, int, int angle)
    {
        auto* self = static_cast<CompoundImaging*>(user);
        if (self->m_recording) {
            // While the display processes (the display's lock held): the
            // image is still that of this frame.
            lumbo_image::GreyImage image = lumbo_image::greyOf(lumbo_image::grabRgb(0));
            std::lock_guard lock(self->m_mutex);
            self->m_byAngle[angle] = std::move(image);
        }
        ++self->m_count;
    }

    int m_width;
    int m_height;
    std::atomic<int> m_count{0};
    std::atomic<bool> m_recording{false};
    std::mutex m_mutex;
    std::map<int, lumbo_image::GreyImage> m_byAngle;
};

} // namespace lumbo_test
