#pragma once

#include "DicomToolFixture.h"

#include <filesystem>
#include <fstream>
#include <string>

struct WorklistTestEntry {
    const char* patientId;
    const char* name;
    const char* birthDate;
    const char* accession;
    const char* studyUid;
    const char* startDate;
    const char* startTime;
};

// One entry of a wlmscpfs worklist folder (a sub-folder per called AE title):
// a DICOM file made with dump2dcm from a dump written beside it, its texts
// the bytes given in the character set named (none: no Specific Character
// Set). False when dump2dcm fails.
inline bool writeWorklistEntry(const std::filesystem::path& aeFolder, const WorklistTestEntry& entry,
                               const char* characterSet = "ISO_IR 192")
{
    const auto dump = aeFolder / (std::string(entry.accession) + ".dump");
    std::ofstream out(dump);
    if (characterSet)
        out << "(0008,0005) CS [" << characterSet << "]\n";
    out << "(0008,0050) SH [" << entry.accession << "]\n"
        << "(0010,0010) PN [" << entry.name << "]\n"
        << "(0010,0020) LO [" << entry.patientId << "]\n"
        << "(0010,0030) DA [" << entry.birthDate << "]\n"
        << "(0020,000d) UI [" << entry.studyUid << "]\n"
        << "(0032,1060) LO [Abdomen survey]\n"
        << "(0040,1001) SH [RP-" << entry.accession << "]\n"
        << "(0040,0100) SQ (Sequence with undefined length #=1)\n"
        << "  (fffe,e000) na (Item with undefined length #=6)\n"
        << "    (0008,0060) CS [US]\n"
        << "    (0040,0001) AE [KVZ]\n"
        << "    (0040,0002) DA [" << entry.startDate << "]\n"
        << "    (0040,0003) TM [" << entry.startTime << "]\n"
        << "    (0040,0007) LO [Abdomen]\n"
        << "    (0040,0009) SH [SPS-" << entry.accession << "]\n"
        << "  (fffe,e00d) na (ItemDelimitationItem)\n"
        << "(fffe,e0dd) na (SequenceDelimitationItem)\n";
    out.close();
    const bool made = runDicomProgram({"dump2dcm", QString::fromStdString(dump.string()),
                                       QString::fromStdString((aeFolder / (std::string(entry.accession) + ".wl")).string())}) == 0;
    std::filesystem::remove(dump);
    return made;
}
