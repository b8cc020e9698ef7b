#pragma once

#include "ProfileScratch.h"

#include "foundation/CEntity.h"
#include "gps/Locator3P.h"
#include "platform/ScratchFolder.h"
#include "sysutil/sysutil.h"

#include <string>

// Locators with their protected history steps opened for the tests.
template <typename Scheme>
class Opened : public Scheme {
public:
    using IOrganRegister::AppendHistoryMarker;
    using IOrganRegister::InsertHistorySet;
    using IOrganRegister::LoadHistoryOrgan;
};

// A profile and a patient folder of their own: organ "Liver" with its
// landmark names, and the study folders "study1" and "study2".
class OrganRegistrationFixture {
public:
    OrganRegistrationFixture()
    {
        write(L"OrganReg_Organ", L"Liver");
        write(L"Liver_Scheme1P_Position", L"Portal vein");
        write(L"Liver_Scheme3P_P1", L"Hilum");
        write(L"Liver_Scheme3P_P2", L"Dome");
        write(L"Liver_Scheme3P_P3", L"Tip");
        std::filesystem::create_directories(folder.path() / "patient" / "study1");
        std::filesystem::create_directories(folder.path() / "patient" / "study2");
    }

    static void write(const wchar_t* name, const wchar_t* value)
    {
        sysutil::WriteProfileStringW(L"Settings\\GPSTracking", name, value);
    }

    CString study(const std::string& name) const { return CString((folder.path() / "patient" / name).wstring()); }
    std::wstring organFile() const { return (folder.path() / "patient" / "organ.xml").wstring(); }
    bool organFileExists() const { return std::filesystem::exists(organFile()); }
    std::string organText() const { return readFileBytes(organFile()); }

    ProfileScratch profile;
    ScratchFolder folder;
};

// A one-point locator that has marked its landmark at p.
inline void registerAt(GLocator& locator, const XVector3by1& p)
{
    locator.Start();
    CGpsMark landmark(0, p);
    landmark.SetOrientation(10, 20, 30);
    locator.Next(landmark);
}
