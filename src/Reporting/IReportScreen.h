#pragma once

#include "foundation/CEntity.h"
#include "platform/CString.h"
#include "platform/CStringArray.h"

// What a report asks of the screen that shows it. The answers given here
// are those of a screen without an exam.
class IReportScreen {
public:
    virtual ~IReportScreen() = default;
    // The patient record of the exam the report belongs to.
    virtual CEntity GetPatientEntity() const = 0;
    // The clinical application the screen works in; -1 when none.
    virtual int GetCurAppID() const { return -1; }
    virtual void SetCurAppID(int) {}
    // The exam's folder, which holds study.xml.
    virtual CString GetStudyPath() const { return CString(); }
    // The images chosen for the report, in the order they were chosen.
    virtual void GetSelectedImages(CStringArray&) const {}
    // Whether the screen takes commands (a report's dialog holds them off).
    virtual void EnableCommands(int) {}
};
