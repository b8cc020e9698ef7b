#include "platform/OaLink.h"

#include <gtest/gtest.h>

namespace {

class RecordingLink : public COALink {
public:
    int setNewFrameCallback(FrameCallback, void* context) override { return context ? 0 : 1; }
    int setStatusCallback(StatusCallback, void*) override { return 0; }
    int setColorTables(RGBQUAD*, RGBQUAD*) override { return 0; }
    int setParams(const OAParams*) override { return 0; }
    int replayFrame(uint64_t, uint32_t) override { return 0; }
};

TEST(OaLinkTest, WithoutAControllerEveryCallFails)
{
    COALink* link = COALink::getInstance();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->setNewFrameCallback(nullptr, nullptr), -1);
    EXPECT_EQ(link->setStatusCallback(nullptr, nullptr), -1);
    EXPECT_EQ(link->setColorTables(nullptr, nullptr), -1);
    EXPECT_EQ(link->setParams(nullptr), -1);
    EXPECT_EQ(link->replayFrame(1, 2), -1);

    RecordingLink installed;
    COALink::setInstance(&installed);
    EXPECT_EQ(COALink::getInstance(), &installed);
    int context = 0;
    EXPECT_EQ(COALink::getInstance()->setNewFrameCallback(nullptr, &context), 0);
    COALink::setInstance(nullptr);
    EXPECT_EQ(COALink::getInstance(), link);
}

} // namespace
