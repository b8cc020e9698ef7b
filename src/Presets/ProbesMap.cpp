/*
 * Builds the probe, application and preset records in memory and carries changes between them and
 * the user copy of the assignments file. Load resolves the probe ids of each preset and merges
 * each record from the lookup files, then rebuilds the applications map. Save goes the other way
 * and reduces each record against the factory copy before writing it. Load begins by clearing the
 * presets map, so pointers into its records do not outlive a reload.
 */
#include "Presets/ProbesMap.h"

#include "Presets/PresetGroups.h"
#include "Presets/PresetLists.h"
#include "Presets/PresetFiles.h"
#include "commonui/utilsOrvena.h"
#include "foundation/osUtils.h"
#include "platform/FileName.h"
#include "platform/PathString.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/kvzPath.h"
#include "variables/CProbeCollection.h"

#include <filesystem>
#include <set>
#include <system_error>

namespace PresetUtility {

namespace {

constexpr const char* kSourceFile = "src/Presets/ProbesMap.cpp";
constexpr const wchar_t* kFileName = L"assignments.xml";

std::wstring factoryPath()
{
    return kvzPath::getPath(kvzPath::Settings, kFileName);
}

std::wstring userPath()
{
    return utilsOrvena::GetProtocolSavePath(kFileName, nullptr).str();
}

// Both groups of that tag equal item by item, or the clone's group empty.
template <typename Group>
bool sameOrEmpty(const CEntity& clone, const CEntity& factory, const wchar_t* tag)
{
    Group own;
    own.load(clone.GetValueEntity(tag, false));
    if (own.empty())
        return true;
    Group reference;
    reference.load(factory.GetValueEntity(tag, false));
    // The casts compare the two groups as plain vectors, so size, order and each item must match.
    return static_cast<const std::vector<typename Group::value_type>&>(own) ==
           static_cast<const std::vector<typename Group::value_type>&>(reference);
}

std::wstring threeDPreset(const CEntity& record, const wchar_t* attribute)
{
    return record.GetValueEntity(L"threedpresets", false).GetAttribute(attribute);
}

// Leaves in the clone only what the user copy must hold beyond the factory.
void reduce(CEntity& clone, const CEntity& factory)
{
    // With no factory record to fall back on, the clone is kept whole.
    if (!factory.IsValid())
        return;
    if (sameOrEmpty<CAnnotationGroup>(clone, factory, L"annotations"))
        clone.Delete(L"annotations");
    if (sameOrEmpty<CPictogramGroup>(clone, factory, L"pictograms"))
        clone.Delete(L"pictograms");
    if (!clone.GetValueEntity(L"measurements", false).HasChildElements())
        clone.Delete(L"measurements");
    // Both attributes must match before the element goes; if only preset4d differs, the whole
    // element stays, with preset3d in it.
    if (threeDPreset(factory, L"preset3d") == threeDPreset(clone, L"preset3d") &&
        threeDPreset(factory, L"preset4d") == threeDPreset(clone, L"preset4d"))
        clone.Delete(L"threedpresets");
}

void writeRecord(const Assignment& record, const CEntity& factory, CEntity& user)
{
    const CEntity& source = record.getSource();
    const std::wstring query = Assignment::recordQuery(record.getTag(), source.GetAttribute(L"name"));
    // The clone is what gets reduced, since the record in memory goes on using its full source
    // element.
    CEntity clone = source.Clone(false);
    reduce(clone, factory.Query(query.c_str()));
    // The old user element with this tag and name goes first, so the new one replaces it and
    // repeated saves do not pile up.
    user.Delete(query.c_str());
    user.SetValue(clone);
}

} // namespace

bool ProbeLess::operator()(const KvzProbe* a, const KvzProbe* b) const
{
    // Names can only be compared when both pointers are set. Two nulls give false, as a strict
    // ordering requires.
    if (!a || !b)
        return a < b;
    return a->getName() < b->getName();
}

ProbesMap& GetPresetsMap()
{
    // Created on the first call and shared by all callers from then on.
    static ProbesMap map;
    return map;
}

std::map<clinicalApps, ApplicationAssignment>& GetApplicationsMap()
{
    static std::map<clinicalApps, ApplicationAssignment> map;
    return map;
}

void ProbesMap::GetLookups(std::vector<CEntity>& lookups)
{
    const std::wstring factory = factoryPath();
    // Appends without clearing, the factory copy before the protocol copy, and the records are
    // merged from the list in that order.
    lookups.push_back(presetfiles::documentRoot(factory));
    const std::wstring protocol = utilsOrvena::GetProtocolFile(kFileName).str();
    if (protocol != factory)
        lookups.push_back(presetfiles::documentRoot(protocol));
}

void ProbesMap::Load(const CProbeCollection& probes)
{
    clear();
    CPresetGroup presets;
    GetPresets(presets);
    std::vector<CEntity> lookups;
    GetLookups(lookups);

    for (const CPreset& preset : presets) {
        const CApplication application(preset);
        // Several ids can lead to probes of one name, which are one key in the map. If ids 3 and 7
        // are both named "P1", the second insert fails and the preset is listed once under "P1"
        // instead of twice.
        std::set<std::wstring> probeNames;
        for (const int id : preset.getProbeIDs()) {
            const KvzProbe* probe = probes.FindProbe(id);
            // Only this id is skipped; the preset is still listed under its other probes.
            if (!probe) {
                kvzLogger::kvzLogHelper(kSourceFile, "PresetUtility::ProbesMap::Load", __LINE__, kvzLogger::LOG_WARN,
                                        0)(L"The \"%s\" preset was not loaded.  A probe with an id of %d does not exist.",
                                           preset.getLongName().str().c_str(), id);
                continue;
            }
            if (!probeNames.insert(probe->getName()).second)
                continue;
            // operator[] creates the probe and application entries on first use, so a probe
            // without an available preset never becomes a key here.
            if (application.isAvailable())
                (*this)[probe][ApplicationAssignment(application)].emplace_back(preset, lookups);
        }
    }

    auto& applications = GetApplicationsMap();
    applications.clear();
    // Every application number gets a record here, whether or not a preset uses it or it is
    // available.
    for (int number = firstClinicalApp; number <= lastClinicalApp; ++number) {
        const auto app = static_cast<clinicalApps>(number);
        applications.emplace(app, ApplicationAssignment(CApplication(app), lookups));
    }
}

void ProbesMap::ReloadAssignments(const CProbeCollection& probes)
{
    clear();
    Load(probes);
}

void ProbesMap::Unload()
{
    clear();
}

void ProbesMap::Save()
{
    const std::wstring factoryFile = factoryPath();
    const std::wstring userFile = userPath();
    CEntity factory;
    // When both paths name the same file, factory stays empty, as the file about to be written
    // would otherwise be its own measure of what to leave out.
    if (factoryFile != userFile)
        factory = CEntity(factoryFile.c_str(), L"assignments", 0);
    CEntity user(userFile.c_str(), L"assignments", 0);

    for (auto& [probe, applications] : *this) {
        // Records of hidden probes are not written; changes made to them are dropped by the
        // rebuild at the end.
        if (probe->isHidden())
            continue;
        for (auto& [application, records] : applications)
            for (const PresetAssignment& record : records)
                writeRecord(record, factory, user);
    }
    for (const auto& [number, record] : GetApplicationsMap())
        writeRecord(record, factory, user);

    // The folder has to exist before the file can be saved into it.
    osUtils::CreateDirectoryW(platform::removeFileSpec(userFile));
    if (utilsOrvena::CheckFileIsWritable(userFile.c_str()))
        user.Save(userFile.c_str());

    std::vector<CEntity> lookups;
    // Read only after the save, so that the rebuilt records take in what was just written.
    GetLookups(lookups);
    for (auto& [probe, applications] : *this) {
        if (!probe->isHidden())
            continue;
        for (auto& [application, records] : applications)
            for (PresetAssignment& record : records)
                record = PresetAssignment(record.getPreset(), lookups);
    }
}

void ProbesMap::RestoreFactoryAssignments(const CProbeCollection& probes)
{
    const std::wstring userFile = userPath();
    utilsOrvena::CheckFileIsWritable(userFile.c_str());
    std::error_code ignored;
    // The error code overload does not throw, and a user copy that is already gone does not stop
    // the reload.
    std::filesystem::remove(platform::toPath(userFile), ignored);
    ReloadAssignments(probes);
}

// Searches the whole map in key order. A preset not found there is merged from files read anew on
// each call, and the result is not added to the map.
PresetAssignment ProbesMap::GetAssignment(const CPreset& preset) const
{
    for (const auto& [probe, applications] : *this)
        for (const auto& [application, records] : applications)
            for (const PresetAssignment& record : records)
                if (record.getPreset() == preset)
                    return record;
    std::vector<CEntity> lookups;
    GetLookups(lookups);
    return PresetAssignment(preset, lookups);
}

void ProbesMap::DuplicateAssignment(const CPreset& source, const CPreset& copy)
{
    if (source == copy)
        return;
    const ApplicationAssignment application{CApplication(copy)};
    for (auto& [probe, applications] : *this) {
        if (!copy.supportsProbeID(probe->getId()))
            continue;
        std::vector<PresetAssignment>& records = applications[application];
        // Held by value, since the source's record may lie in the very vector that emplace_back
        // grows below.
        const PresetAssignment original = GetAssignment(source);
        const CEntity& element = original.getSource();
        if (!element.IsValid())
            continue;
        // The record found shares its element with the map, so renaming without a clone would
        // rename the source preset as well.
        CEntity clone = element.Clone(true);
        clone.SetAttribute(L"name", copy.getLookupName().str());
        // Set to 1 whatever the source has, so a copy of a hidden preset does not take over its
        // state.
        clone.SetAttribute(L"state", 1);
        records.emplace_back(copy, clone);
    }
}

} // namespace PresetUtility
