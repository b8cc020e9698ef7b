#pragma once

#include "TouchPageRig.h"

#include "Measurements/CMeasurementCollection.h"
#include "Measurements/CMeasurementDescriptor.h"
#include "Measurements/CMeasurementValue.h"
#include "Measurements/CPackage.h"
#include "Measurements/CaliperToolClasses.h"
#include "foundation/kvzXMLFile.h"

#include <gtest/gtest.h>

#include <string>

// The page rig with a real measurement collection in the console
// parameters, its packages read from the measurements.xml that the test
// gives, and the caliper tool classes registered.
class MeasurementPageRig : public TouchPageRig {
protected:
    MeasurementPageRig()
    {
        RegisterCaliperToolClasses();
        params.measurementCollection = &collection;
        applyParams();
    }
    // The pages go first, as the console's pages go before the host's
    // collection: a page left behind would answer the clearing (an
    // auto-selecting package starts its next tool) and hold descriptors that
    // the packages free.
    ~MeasurementPageRig() override
    {
        m_panels.clear();
        collection.Clear();
        CPackage::DeleteAll();
    }
    void loadPackages(const std::string& measurements, int application)
    {
        presets.settings("measurements.xml", measurements);
        collection.m_packages.Load();
        collection.m_packages.SetApp(application);
    }
    // A stored result of the tool, as a finished measurement leaves it.
    static void stored(const std::wstring& id, const wchar_t* key)
    {
        const CMeasurementDescriptor descriptor(id, id, static_cast<eMmtType>(40), false);
        CMeasurementCollection::GetStack().emplace_back(
            key, new CMeasurementValue(id, CValueVariant(CValue(1.0, CValue::UnitType(0))), CToolItem(L"d", true),
                                       descriptor, 0, 0));
    }
    // The 4D imaging mode, whose only measurement display is live 3D.
    void fourD() { imaging(13); }
    void imaging(int mode)
    {
        kvzXMLFile list;
        ASSERT_TRUE(list.open(scratch.write("modes.lst.xml", R"(<list><variables><variable id="mode id" )"
                                                             R"(type="string"/></variables></list>)"),
                              true));
        ASSERT_TRUE(modes.LoadVariables(list.getRootElement(), SOURCE_IMAGING, nullptr));
        ASSERT_TRUE(modes.SetModeID(imagingMode(mode)));
    }

    CMeasurementCollection collection;
};
