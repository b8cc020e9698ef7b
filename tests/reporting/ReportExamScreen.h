#pragma once

#include "Reporting/IReportScreen.h"

#include <vector>

// A report screen over an exam folder: its application, images and
// patient, set by the test.
class ReportExamScreen : public IReportScreen {
public:
    CEntity GetPatientEntity() const override { return patient; }
    int GetCurAppID() const override { return app; }
    void SetCurAppID(int id) override { app = id; }
    CString GetStudyPath() const override { return folder; }
    void GetSelectedImages(CStringArray& out) const override
    {
        for (const CString& image : images)
            out.Add(image);
    }
    void EnableCommands(int enable) override { commands = enable; }

    CEntity patient{L"patient"};
    int app = 3;
    CString folder;
    std::vector<CString> images;
    int commands = -1;
};
