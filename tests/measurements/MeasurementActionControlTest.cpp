/*
 * Checks the factory that holds one shared controller, and the controller's answers on automatic
 * follicle tracing. The second test writes mode and measurement files to a scratch folder, loads
 * them, and builds a controller over the resulting collection and modes. It then varies the active
 * package and the imaging mode one at a time and reads the answers.
 */
#include "TestTool.h"

#include "MeasurementScratch.h"
#include "Measurements/CMeasurementActionControl.h"
#include "Measurements/CMeasurementCollection.h"
#include "Presets/CModeVariableCollection.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(MeasurementActionControl, FactoryHoldsOnlyTheLatestController)
{
    EXPECT_EQ(CMeasurementActionControlFactory::getBasicCtrl(), nullptr);
    // The returned pointer is not kept, because the next call replaces this controller.
    CMeasurementActionControlFactory::newBasicCtrl(nullptr, nullptr);
    CMeasurementActionControl* second = CMeasurementActionControlFactory::newBasicCtrl(nullptr, nullptr);
    // The first is freed: AddressSanitizer reports it otherwise.
    EXPECT_EQ(CMeasurementActionControlFactory::getBasicCtrl(), second);
    // With neither collection nor modes behind it, the controller answers null or false.
    EXPECT_EQ(second->getMmtCollection(), nullptr);
    CMeasurementDescriptor descriptor(L"A", L"First", static_cast<eMmtType>(21));
    EXPECT_EQ(second->createMmt(descriptor), nullptr);
    EXPECT_FALSE(second->getCurrPackage());
    EXPECT_FALSE(second->isSupportAutoTraceFeature());
    CMeasurementActionControlFactory::destroyBasicCtrl();
    EXPECT_EQ(CMeasurementActionControlFactory::getBasicCtrl(), nullptr);
}

TEST(MeasurementActionControl, FollicleTracingIsOfferedInBAndCompoundOnly)
{
    MeasurementScratch scratch;
    std::filesystem::create_directories(scratch.folder.path() / "PresetRoot");
    // Must precede the loading of the modes, which are read from this folder.
    kvzPath::setPath(kvzPath::PresetRoot, (scratch.folder.path() / "PresetRoot").wstring());
    const auto name = [](int mode) {
        // Ids come from GetModeID, so the files name the same modes that SetModeID selects later.
        // The character-wise narrowing only suits plain ASCII ids.
        const std::wstring text = CModeVariableCollection::GetModeID(imagingMode(mode));
        return std::string(text.begin(), text.end());
    };
    scratch.folder.write("PresetRoot/imaging.lst.xml", R"(<list><variables>
      <variable id="mode id" type="string"/><variable id="base mode" type="string"/></variables></list>)");
    scratch.folder.write("PresetRoot/imaging.set.xml", "<values><variables><variable id=\"mode id\" value=\"" + name(0)
                                                           + "\"><range start=\"" + name(0) + "\"/><range start=\""
                                                           + name(8) + "\"/><range start=\"" + name(1)
                                                           + "\"/></variable></variables></values>");
    // Only Right, in Ovary, is marked autoFollicleTrace; Carotid has no such measurement.
    scratch.settings("measurements.xml", R"(<measurements><application id="2"><package name="Ovary">
      <measurement id="R" name="Right" type="44" autoFollicleTrace="1"><item id="D" name="D"/></measurement>
      </package><package name="Carotid"><measurement id="A" name="First" type="21"><item id="D" name="D"/>
      </measurement></package></application></measurements>)");
    CModeVariableCollection modes(false);
    ASSERT_TRUE(modes.LoadVariablesList(SOURCE_IMAGING, false, nullptr));
    ASSERT_TRUE(modes.LoadDefaultValues(SOURCE_IMAGING));
    CMeasurementCollection collection;
    collection.m_packages.Load();
    collection.m_packages.SetApp(2);
    CMeasurementActionControl control(&collection, &modes);

    // No active package.
    collection.m_packages.ClearActivePackage();
    // The loaded default is mode 0, which offers both features once Ovary is active, so these
    // refusals come from the missing package.
    EXPECT_FALSE(control.isSupportAutoTraceFeature());
    EXPECT_FALSE(control.isSupportAutoFollicleDemo());

    ASSERT_TRUE(collection.m_packages.SwitchPackage(collection.m_packages.GetPackageByName(L"Ovary", -1).GetID()));
    // Ovary stays active for every case, so only the mode decides: 0 offers tracing and demo, 8
    // tracing alone, 1 neither.
    const struct {
        int mode;
        bool feature;
        bool demo;
    } cases[] = {{0, true, true}, {8, true, false}, {1, false, false}};
    for (const auto& c : cases) {
        ASSERT_TRUE(modes.SetModeID(imagingMode(c.mode))) << c.mode;
        EXPECT_EQ(control.isSupportAutoTraceFeature(), c.feature) << c.mode;
        EXPECT_EQ(control.isSupportAutoFollicle(), c.feature) << c.mode;
        EXPECT_EQ(control.isSupportAutoFollicleDemo(), c.demo) << c.mode;
        EXPECT_FALSE(control.getCurrPackage());
    }
    // Back to the mode that gave true for Ovary, so the refusal below is due to Carotid.
    ASSERT_TRUE(modes.SetModeID(imagingMode(0)));
    ASSERT_TRUE(collection.m_packages.SwitchPackage(collection.m_packages.GetPackageByName(L"Carotid", -1).GetID()));
    EXPECT_FALSE(control.isSupportAutoTraceFeature());
    collection.Clear();
    CPackage::DeleteAll();
}

} // namespace
