// The connector and preset exports: each change they make runs the change
// road of the parameter setters (strategies, re-sequencing when the
// sequencer reads a changed variable, displays updated).
#include "lumbo/ExportGuard.h"
#include "lumbo/lumbo.h"

#include "Presets/CModeVariableCollection.h"
#include "Presets/CPreset.h"
#include "Presets/CSystemVariableCollection.h"
#include "kvz_driver/KvzDriverFactory.h"
#include "lumbo/ImageRects.h"
#include "lumbo/ImagingSetup.h"
#include "lumbo/LumboState.h"
#include "lumbo/ParamChanges.h"
#include "lumbo/Refusal.h"
#include "platform/CString.h"
#include "sysutil/kvzPath.h"
#include "variables/VariableChangeSet.h"

#include <QFileInfo>
#include <QString>

#include <optional>
#include <string>

using lumbo::LumboState;

namespace {

constexpr int kEmptyConnector = 31;

bool plainFileName(const QString& name)
{
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') && !name.contains('\\');
}

// A folder that takes new files, or one that does not exist yet and can be
// made in its parent.
bool canWriteInto(QString folder)
{
    while (folder.size() > 1 && folder.endsWith('/'))
        folder.chop(1);
    const QFileInfo place(folder);
    if (place.exists())
        return place.isDir() && place.isWritable();
    const QFileInfo parent(place.absolutePath());
    return parent.isDir() && parent.isWritable();
}

// The preset file the caller means: a path to an existing file as given,
// else a plain file name in the user or the factory presets folder.
std::optional<QString> presetFile(const QString& given)
{
    if (given.isEmpty())
        return std::nullopt;
    if (QFileInfo(given).isFile())
        return QFileInfo(given).absoluteFilePath();
    if (!plainFileName(given))
        return std::nullopt;
    const QString name = given.endsWith(".xml", Qt::CaseInsensitive) ? given : given + ".xml";
    for (const int folder : {kvzPath::UserImaging, kvzPath::Imaging}) {
        const QFileInfo candidate(QString::fromStdWString(kvzPath::getPath(folder, name.toStdWString())));
        if (candidate.isFile())
            return candidate.absoluteFilePath();
    }
    return std::nullopt;
}

// A preset's plain values are those of the modes without values of their
// own ("Color Mode" -1 beside colour's 1), and reach whichever mode the
// variables are in as they load: loaded in B, which has no values of its
// own, they leave each mode's own values as the preset gives them, and the
// mode set up goes on as it was (colour stays colour).
bool loadSetupInB(CModeVariableCollection& modes, const CString& path, int code, int generation)
{
    constexpr int kModeB = 0;
    const int mode = static_cast<int>(modes.GetModeID());
    const std::wstring baseMode = modes.GetStringVariable("base mode", L"");
    if (mode == kModeB)
        return modes.LoadSetup(path, code, generation);
    lumbo::SetModeVariables(kModeB, baseMode);
    const bool loaded = modes.LoadSetup(path, code, generation);
    lumbo::SetModeVariables(mode, baseMode);
    return loaded;
}

// Loads a preset around a stop and a restart; the current mode and probe
// are then applied again. A file that is no preset for the selected probe
// changes nothing: the preset library would load the probe's master preset
// in its place and report success.
int loadPreset(const QString& file)
{
    LumboState& state = LumboState::Get();
    KvzDriverBase* driver = KvzDriverFactory::getInstance();
    if (!driver || !state.modeVariables || !state.displays)
        return lumbo::Refuse("lumboLoadPreset", L"lumboLoadPreset: the SDK is not started (lumboInit first)");
    const CString path(file.toStdWString());
    const int code = state.CurrentProbeCode();
    if (!CPreset::IsPresetValid(code, state.hardwareGeneration, path).first)
        return lumbo::Refuse("lumboLoadPreset", L"lumboLoadPreset: %s is no preset for the selected probe %d",
                             file.toStdWString().c_str(), code);

    const bool wasImaging = driver->isRunning();
    if (wasImaging)
        lumboStopImage();
    const bool loaded = loadSetupInB(*state.modeVariables, path, code, state.hardwareGeneration);
    // The preset's depth is the depth acquired, not only the one shown.
    lumbo::FitImageRectsToDepths(*state.modeVariables);
    lumbo::setVariable(*state.modeVariables, "b-filter type", 1);
    // The displays are built anew: a sequencer built anew gives them their
    // cine blocks and loads the preset's values onto the hardware.
    lumbo::SetupModeAndProbe("lumboLoadPreset", state.sequencer != nullptr);
    if (wasImaging)
        lumboRunImage();
    return loaded ? 1 : 0;
}

} // namespace

int lumboGetProbeID(int connector)
{
    LUMBO_PARAM_EXPORT(-1);
    LumboState& state = LumboState::Get();
    KvzDriverBase* driver = KvzDriverFactory::getInstance();
    if (!driver || !state.systemVariables)
        return -1;
    int codes[3] = {kEmptyConnector, kEmptyConnector, kEmptyConnector};
    driver->readProbeCodes(codes);
    VariableChangeSet changed;
    const char* names[3] = {"probe id 0", "probe id 1", "probe id 2"};
    for (int i = 0; i < 3; ++i)
        state.systemVariables->SetVariable(names[i], codes[i], &changed, CVariableCollection::UPDATE_NONE);
    lumbo::applyChanges(changed);
    return connector >= 0 && connector <= 2 ? codes[connector] : -1;
}

int lumboActivateProbeConnector(int connector)
{
    LUMBO_CHANGING_EXPORT(0);
    const CSystemVariableCollection* system = LumboState::Get().systemVariables.get();
    if (!system)
        return lumbo::Refuse(__func__, L"%S: the SDK is not started (lumboInit first)", __func__);
    // A switch of connector is no slider: the sequencer is on the new one
    // when the call returns, imaging or not.
    if (lumbo::setVariable(*system, "probe connector", connector)) {
        lumbo::CompletePendingChanges(lumboExportGuard);
        return 1;
    }
    int least = 0;
    int most = 0;
    if (lumbo::IntRange(*system, "probe connector", least, most))
        return lumbo::Refuse(__func__, L"%S: there is no connector %d (connectors are %d to %d)", __func__, connector,
                             least, most);
    return lumbo::Refuse(__func__, L"%S: the system refused connector %d", __func__, connector);
}

int lumboLoadPreset(const char* path)
{
    LUMBO_CHANGING_EXPORT(0);
    const std::optional<QString> file = presetFile(path ? QString::fromLocal8Bit(path) : QString());
    if (!file)
        return lumbo::Refuse(__func__, L"%S: no preset file \"%S\" exists, as a path or in the presets folders",
                             __func__, path ? path : "");
    return loadPreset(*file);
}

int lumboLoadMasterPreset(void)
{
    LUMBO_CHANGING_EXPORT(0);
    const int code = LumboState::Get().CurrentProbeCode();
    const CString master = CModeVariableCollection::FindMasterSetup(code, nullptr);
    const std::optional<QString> file =
        master.IsEmpty() ? std::nullopt : presetFile(QString::fromStdWString(master.str()));
    if (!file)
        return lumbo::Refuse(__func__, L"%S: the presets folders hold no master preset of probe %d", __func__, code);
    return loadPreset(*file);
}

int lumboSavePreset(const char* name, int useCurrent)
{
    LUMBO_EXPORT(0);
    CModeVariableCollection* modes = LumboState::Get().modeVariables.get();
    if (!modes)
        return lumbo::Refuse(__func__, L"%S: the SDK is not started (lumboInit first)", __func__);
    QString title;
    if (!useCurrent) {
        title = name ? QString::fromLocal8Bit(name) : QString();
        if (!plainFileName(title))
            return lumbo::Refuse(__func__, L"%S: \"%S\" is no plain preset name (no folder, no \"..\")", __func__,
                                 name ? name : "");
        // A user preset written over a master would leave the probe without
        // one: no master to load, and none for later saves to build on.
        if (CModeVariableCollection::IsMasterSetup(CString(title.toStdWString())))
            return lumbo::Refuse(__func__, L"%S: \"%S\" is a master preset's name", __func__, name);
    }
    // A folder the file cannot be written into is said here, on the error
    // stream, before the preset library tries (which would say it on the
    // program's standard output).
    const QString folder = QString::fromStdWString(kvzPath::getPath(kvzPath::UserImaging, L""));
    if (!canWriteInto(folder))
        return lumbo::Refuse(__func__, L"%S: the user presets folder %s cannot be written into", __func__,
                             folder.toStdWString().c_str());
    if (!modes->Save(CString(title.toStdWString()), modes->GetAppID()))
        return lumbo::Refuse(__func__, L"%S: the preset \"%s\" could not be saved", __func__,
                             title.toStdWString().c_str());
    return 1;
}
