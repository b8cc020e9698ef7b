#include "platform/ResourceModules.h"

#include <gtest/gtest.h>

namespace resources = platform::resources;

TEST(ResourceModules, EachLibraryHasOneModuleBesideTheHosts)
{
    const HINSTANCE library = resources::registerModule(L"ResourceModulesTest");
    EXPECT_NE(library, nullptr);
    EXPECT_NE(library, resources::mainModule());
    EXPECT_EQ(resources::registerModule(L"ResourceModulesTest"), library);
    EXPECT_EQ(resources::registerModule(L""), nullptr);
    EXPECT_EQ(resources::resourceRoot(library), L":/ResourceModulesTest/");
    EXPECT_EQ(resources::resourceRoot(resources::mainModule()), L":/");
    int notAModule = 0;
    EXPECT_EQ(resources::resourceRoot(reinterpret_cast<HINSTANCE>(&notAModule)), L"");
}

TEST(ResourceModules, TheCurrentModuleIsTheHostsUntilAThreadSetsAnother)
{
    const HINSTANCE library = resources::registerModule(L"ResourceModulesTest");
    EXPECT_EQ(resources::currentModule(), resources::mainModule());
    EXPECT_EQ(resources::setCurrentModule(library), resources::mainModule());
    EXPECT_EQ(resources::currentModule(), library);
    EXPECT_EQ(resources::setCurrentModule(nullptr), library);
    EXPECT_EQ(resources::currentModule(), resources::mainModule());
}
