/*
 * Checks the master and wave volume controls against a private sound server, so the machine's own
 * volume is not touched. Values are written through a control and read back twice: from the
 * control itself and from the server with pactl. The factory tests look at which class is created
 * for a line, and the last test points the controls at a server that does not exist.
 */
#include "PrivatePulseServer.h"

#include "utility/OperatingSystem.h"
#include "widgets/CVolumeControl.h"
#include "widgets/SystemVolumeControls.h"
#include "widgets/VistaVolume.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// GoogleTest makes a new fixture object for each test, so each one has its own server. A failed
// assertion in SetUp() skips the test body.
class MasterVolumeServer : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.running()) << "the private sound server did not start"; }

    PrivatePulseServer server;
};

TEST(MasterVolumeFactory, MasterFollowsTheKernelAndWaveIsTheMixer)
{
    const auto master = SystemVolumeControls::create(IVolumeControl::Master);
    // The two checks together demand exactly one class: VistaVolume on a 64-bit kernel,
    // CVolumeControl otherwise.
    EXPECT_EQ(kvz::os::is64BitKernel(), dynamic_cast<VistaVolume*>(master.get()) != nullptr);
    EXPECT_EQ(!kvz::os::is64BitKernel(), dynamic_cast<CVolumeControl*>(master.get()) != nullptr);
    EXPECT_NE(nullptr, dynamic_cast<CVolumeControl*>(SystemVolumeControls::create(IVolumeControl::Wave).get()));
}

TEST(MasterVolumeFactory, TheLibraryInstallsItsControls)
{
    SystemVolumeControls::install();
    const auto master = IVolumeControl::create(IVolumeControl::Master);
    EXPECT_TRUE(dynamic_cast<VistaVolume*>(master.get()) || dynamic_cast<CVolumeControl*>(master.get()));
    SystemVolumeControls::withdraw();
    // Wave is asked for because it is a CVolumeControl on either kernel while installed, so its
    // absence proves the withdrawal.
    EXPECT_EQ(nullptr, dynamic_cast<CVolumeControl*>(IVolumeControl::create(IVolumeControl::Wave).get()));
}

TEST_F(MasterVolumeServer, EndpointVolumeShowsInTheServer)
{
    VistaVolume endpoint;
    ASSERT_TRUE(endpoint.isValid());
    EXPECT_EQ(0u, endpoint.getMin());
    EXPECT_EQ(65535u, endpoint.getMax());
    ASSERT_TRUE(endpoint.setVolume(0));
    // The leading space matters: "0%" alone would also be found in "100%".
    EXPECT_NE(std::string::npos, PrivatePulseServer::pactl("get-sink-volume").find(" 0%"));
    EXPECT_EQ(0u, endpoint.getVolume());
    ASSERT_TRUE(endpoint.setVolume(65535));
    EXPECT_NE(std::string::npos, PrivatePulseServer::pactl("get-sink-volume").find("100%"));
    EXPECT_EQ(65535u, endpoint.getVolume());
    ASSERT_TRUE(endpoint.setVolume(32768));
    // One step of difference is allowed, since PulseAudio's 100% is 65536 and this scale ends at
    // 65535.
    EXPECT_NEAR(32768.0, endpoint.getVolume(), 1.0);
    EXPECT_FALSE(endpoint.setVolume(65536)) << "above the scale";
}

TEST_F(MasterVolumeServer, EndpointMuteGoesBothWays)
{
    VistaVolume endpoint;
    ASSERT_TRUE(endpoint.setMute(true));
    EXPECT_TRUE(endpoint.getMute());
    EXPECT_NE(std::string::npos, PrivatePulseServer::pactl("get-sink-mute").find("yes"));
    ASSERT_TRUE(endpoint.setMute(false));
    EXPECT_FALSE(endpoint.getMute());
    EXPECT_NE(std::string::npos, PrivatePulseServer::pactl("get-sink-mute").find("no"));
}

TEST_F(MasterVolumeServer, MixerMasterHasTheMixersBoundsAndMovesTheSink)
{
    CVolumeControl master(IVolumeControl::Master);
    ASSERT_TRUE(master.isValid());
    // The mixer chooses its own bounds, so the test reads them. Equal bounds would make the checks
    // below meaningless.
    ASSERT_LT(master.getMin(), master.getMax());
    ASSERT_TRUE(master.setVolume(master.getMax()));
    EXPECT_EQ(master.getMax(), master.getVolume());
    EXPECT_NE(std::string::npos, PrivatePulseServer::pactl("get-sink-volume").find("100%"));
    ASSERT_TRUE(master.setVolume(master.getMin()));
    EXPECT_EQ(master.getMin(), master.getVolume());
    EXPECT_NE(std::string::npos, PrivatePulseServer::pactl("get-sink-volume").find(" 0%"));
    EXPECT_FALSE(master.setVolume(master.getMax() + 1));
    ASSERT_TRUE(master.setMute(true));
    EXPECT_TRUE(master.getMute());
    ASSERT_TRUE(master.setMute(false));
    EXPECT_FALSE(master.getMute());
}

TEST_F(MasterVolumeServer, WaveWithoutItsLineIsValidButRefusesWrites)
{
    CVolumeControl wave(IVolumeControl::Wave);
    EXPECT_TRUE(wave.isValid());
    EXPECT_EQ(0u, wave.getMin());
    EXPECT_EQ(0u, wave.getMax());
    EXPECT_EQ(0u, wave.getVolume());
    // 0 lies within the range of 0 to 0 and is still refused, because there is no line to write
    // to.
    EXPECT_FALSE(wave.setVolume(0));
    EXPECT_FALSE(wave.setMute(true));
    EXPECT_FALSE(wave.getMute());
}

TEST(MasterVolumeWithoutServer, BothControlsAreInvalid)
{
    const char* old = std::getenv("PULSE_SERVER");
    // Copied, because setenv() may invalidate the pointer from getenv().
    const std::string saved = old ? old : "";
    // Set before the controls are constructed, so that they never see a running server.
    setenv("PULSE_SERVER", "unix:/nonexistent/kvz-no-server", 1);
    VistaVolume endpoint;
    CVolumeControl mixer(IVolumeControl::Master);
    for (IVolumeControl* control : {static_cast<IVolumeControl*>(&endpoint), static_cast<IVolumeControl*>(&mixer)}) {
        EXPECT_FALSE(control->isValid());
        EXPECT_EQ(0u, control->getVolume());
        EXPECT_FALSE(control->setVolume(0));
        EXPECT_FALSE(control->getMute());
        EXPECT_FALSE(control->setMute(true));
    }
    EXPECT_EQ(0u, mixer.getMax());
    // A variable that was not set is removed again rather than left behind empty.
    if (old)
        setenv("PULSE_SERVER", saved.c_str(), 1);
    else
        unsetenv("PULSE_SERVER");
}

} // namespace
