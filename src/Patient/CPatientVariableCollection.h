#pragma once

#include "foundation/CEntity.h"
#include "variables/CVariableCollection.h"
#include "variables/VariableIdLess.h"

#include <map>
#include <string>

class CVariableEx;

// The variable store of source 2: the current patient and study records, and
// the patient variables that show them. Variables of the list with a
// "lookup" read their text from one of the records ("source" "study": the
// study, else the patient; "extype" "DateTime", "WeeksDays" or plain text);
// every refresh posts the changed ones to the store's window as one set.
// GUI thread only.
class CPatientVariableCollection : public CVariableCollection {
public:
    // Loads the last patient and study (LastPatientID, LastStudyID; without
    // a patient and with UseDefaultPatient on, the unassigned patient's
    // study) and the variables of source 2.
    CPatientVariableCollection();
    ~CPatientVariableCollection() override;

    // Reloads the list and default values of source 2; false when either
    // does not load (the display settings are then not read).
    bool Initialize();
    // "show patient id" from ShowPatientID (default 1), "show patient info"
    // from HidePatientInfo (default 0, shown when 0), posted, then the
    // lookups refreshed; true.
    bool LoadDisplaySettings();

    // Makes the records current (sharing the caller's elements) and refreshes.
    void SetPatientStudy(const CEntity& patient, const CEntity& study);
    // The current patient, reloaded from its file when it has one.
    CEntity GetPatient();
    // The current study, reloaded from its file when it has one; without a
    // file and with UseDefaultPatient on, a new "Generic" study of the
    // unassigned patient at the current time becomes the current study.
    CEntity GetStudy();
    // The current records as they stand, never reloaded or made.
    CEntity CurrentPatient() const { return m_patient; }
    CEntity CurrentStudy() const { return m_study; }

    // The patient's folder from its MasterID (as every other caller names
    // it), and the study's folder in it; empty when the MasterID names no
    // patient folder.
    std::wstring GetPatientFolder() const;
    std::wstring GetStudyFolder() const;

    // Refreshes every lookup variable in id order and posts the changes; the
    // post's result (false when nothing changed).
    bool RefreshLookups();
    // Creates the folders and writes both records that hold an element;
    // false when a folder or a record cannot be written. Never throws.
    bool Save();

    void RemoveAll() override;

protected:
    // The lookup variable made of the element, or null when the element has
    // no lookup and the base store made an ordinary variable.
    CVariableBase* CreateVariable(const kvzXMLNode& element, ESource source) override;

private:
    std::map<std::string, CVariableEx*, VariableIdLess> m_lookups; // not owned
    CEntity m_patient;
    CEntity m_study;
};
