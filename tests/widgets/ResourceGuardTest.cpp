#include "platform/ResourceModules.h"
#include "widgets/CManageDllResourceState.h"
#include "widgets/CWidgetsApp.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

namespace {

using platform::resources::currentModule;
using platform::resources::mainModule;

class ResourceGuard : public ::testing::Test {
protected:
    void TearDown() override { platform::resources::setCurrentModule(nullptr); }

    const HINSTANCE other = platform::resources::registerModule(L"ResourceGuardTest other");
    const HINSTANCE third = platform::resources::registerModule(L"ResourceGuardTest third");
};

TEST_F(ResourceGuard, ANullModuleMakesThisLibrarysModuleCurrent)
{
    ASSERT_EQ(currentModule(), mainModule());
    EXPECT_EQ(CWidgetsApp::Module(), platform::resources::registerModule(L"widgets"));
    EXPECT_EQ(platform::resources::resourceRoot(CWidgetsApp::Module()), L":/widgets/");
    {
        CManageDllResourceState guard;
        EXPECT_EQ(currentModule(), CWidgetsApp::Module());
    }
    EXPECT_EQ(currentModule(), mainModule());
}

TEST_F(ResourceGuard, NestedGuardsRestoreExactlyWhatEachFound)
{
    for (const HINSTANCE before : {mainModule(), other}) {
        platform::resources::setCurrentModule(before);
        {
            CManageDllResourceState outer;
            EXPECT_EQ(currentModule(), CWidgetsApp::Module());
            {
                CManageDllResourceState inner(third);
                EXPECT_EQ(currentModule(), third);
            }
            EXPECT_EQ(currentModule(), CWidgetsApp::Module());
        }
        EXPECT_EQ(currentModule(), before);
    }
}

TEST_F(ResourceGuard, AGuardLeavesOtherThreadsAlone)
{
    CManageDllResourceState guard(other);
    std::optional<HINSTANCE> seen;
    std::thread([&] {
        seen = currentModule();
        CManageDllResourceState theirs;
    }).join();
    EXPECT_EQ(seen, mainModule());
    EXPECT_EQ(currentModule(), other);
}

} // namespace
