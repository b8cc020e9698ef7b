#pragma once

class CPandavoStore;

// The patient library's application object: the store's start and stop
// behind the host's Create and Destroy, the release around a backup, the
// reporting-system copy thread and the study counter.
class CPatientApp {
public:
    static CPatientApp& instance();

    // Nonzero when the copy thread runs at the lowest priority.
    int Create();
    void Destroy();
    // Ends the study and lets go of the index file and every thread of the
    // store, so a backup can copy the patient root; 1.
    int ReleaseFilesForBackup();

    // Studies ended so far, read from StudyCounter at the start.
    int StudyCounter() const { return m_studyCounter; }
    // Counts one more ended study and writes it to StudyCounter.
    void CountEndedStudy();

    // The running copy thread, or null.
    CPandavoStore* PandavoStore() const { return m_pandavo; }

private:
    CPatientApp() = default;
    // Closes the tables and the worklist sources, ends the DICOM worklist
    // service and the copy thread.
    void closeStore();

    CPandavoStore* m_pandavo = nullptr;
    int m_studyCounter = 0;
};
