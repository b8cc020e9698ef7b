#pragma once

#include "Presets/ApplicationAssignment.h"
#include "Presets/PresetAssignment.h"
#include "sysutil/KvzProbe.h"

#include <map>
#include <vector>

class CProbeCollection;

namespace PresetUtility {

// Probes with the same name are the same key; a null pointer orders by its
// value.
struct ProbeLess {
    bool operator()(const KvzProbe* a, const KvzProbe* b) const;
};

// The applications of one probe, each with its preset records in the order
// they were added.
using ApplicationsMap = std::map<ApplicationAssignment, std::vector<PresetAssignment>>;

// Probe, then application, then preset records, built from the preset files
// and the probe collection; every record's element is merged from the
// factory, protocol and user copies of assignments.xml. The keys are the
// collection's own probes, so the map is reloaded whenever it is.
class ProbesMap : public std::map<const KvzProbe*, ApplicationsMap, ProbeLess> {
public:
    void Load(const CProbeCollection& probes);
    void ReloadAssignments(const CProbeCollection& probes);
    // This map only; the applications map stays.
    void Unload();
    // Writes what differs from the factory copy into the user copy, then
    // rebuilds the hidden probes' records from the files.
    void Save();
    // Deletes the user copy and reloads.
    void RestoreFactoryAssignments(const CProbeCollection& probes);
    // A copy of the first record of an equal preset (sharing its element),
    // else a record merged from the files.
    PresetAssignment GetAssignment(const CPreset& preset) const;
    // Gives a preset saved under a new name the attachments of the source,
    // under every probe the copy lists.
    void DuplicateAssignment(const CPreset& source, const CPreset& copy);

    // Root elements of the factory copy and, when it is another file, the
    // protocol copy in force; an unreadable copy is an empty element.
    static void GetLookups(std::vector<CEntity>& lookups);
};

ProbesMap& GetPresetsMap();
std::map<clinicalApps, ApplicationAssignment>& GetApplicationsMap();

} // namespace PresetUtility
