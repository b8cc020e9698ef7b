#pragma once

#include <string>
#include <vector>

// The DICOM objects made from pictures for a send live in the private
// temporary folder, which goes when the program ends. Those that a service
// queues for its own peer must outlive the program while a queue file names
// them (sent, or given up and then deleted from the failed list by the
// operator): they move into ".~DicomObjects" of the patient root, beside the
// queue files. Objects that were never queued are removed once their
// request is done.
class DicomKeptObjects {
public:
    static constexpr const wchar_t* kFolderName = L".~DicomObjects";

    // root: the patient root, ending with a separator.
    explicit DicomKeptObjects(const std::wstring& root);

    const std::wstring& Folder() const { return m_folder; }

    // The objects as they are to be queued: each made object moved into
    // the kept folder, every other path as it is. A made object that cannot
    // be moved keeps its path (and is lost with the temporary folder).
    std::vector<std::wstring> Keep(const std::vector<std::wstring>& objects) const;
    // No queue names the object any more: a kept one is removed; any other
    // file (a study's own picture) is never touched.
    void Release(const std::wstring& object) const;
    // The made objects among these, which no queue took, are removed.
    static void Discard(const std::vector<std::wstring>& objects);

private:
    bool Holds(const std::wstring& object) const;
    std::wstring Move(const std::wstring& object) const;

    std::wstring m_folder;
};
