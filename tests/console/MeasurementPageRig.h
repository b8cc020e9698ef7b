#pragma once

#include "TouchPageRig.h"

#include "Measurements/CMeasurementCollection.h"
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
    ~MeasurementPageRig() override
    {
        collection.Clear();
        CPackage::DeleteAll();
    }
    void loadPackages(const std::string& measurements, int application)
    {
        presets.settings("measurements.xml", measurements);
        collection.m_packages.Load();
        collection.m_packages.SetApp(application);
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
