#include "widgets/CThumbNailer.h"

#include <gtest/gtest.h>

TEST(ResearchFileTest, ExtensionsAreLowerCasedAfterTheLastDot)
{
    EXPECT_EQ(CThumbNailer::GetExtension(L"/study/IMG.PNG"), L"png");
    EXPECT_EQ(CThumbNailer::GetExtension(L"NoDot"), L"nodot");
    EXPECT_EQ(CThumbNailer::GetExtension(L"a.b.c"), L"c");
    EXPECT_EQ(CThumbNailer::GetResearchExtension(L"/study/clip.bpr"), L"BPR");
}

TEST(ResearchFileTest, OnlyKnownDataTypesOtherThanScreenAndPictureAreResearchFiles)
{
    const std::pair<const wchar_t*, bool> cases[] = {
        {L"/s/B 1.0.b8", true}, {L"/s/RF.RF", true},   {L"/s/loop.3dd", true},    {L"/s/settings.xml", false},
        {L"/s/shot.png", false}, {L"/s/clip.avi", false}, {L"/s/notes.txt", false}, {L"/s/noextension", false},
    };
    for (const auto& [path, research] : cases)
        EXPECT_EQ(CThumbNailer::IsResearchFile(path), research) << path;
}
