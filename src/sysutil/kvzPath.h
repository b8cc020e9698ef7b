#pragma once

#include <string>

// The system's named folders: one process-wide table from folder id to
// folder, filled at start-up from pathconfig.xml under the installation root
// or set one by one. A stored folder is empty or ends in exactly one '/'.
//
// The table has no lock: fill it before the threads that read it start.
namespace kvzPath {

enum storePaths {
    DefaultRoot = 0,
    Settings = 1,
    Icons = 2,
    Firmware = 3,
    ConsoleFirmware = 4,
    PresetRoot = 5,
    Imaging = 6,
    Gui = 7,
    Presets3d = 8,
    Protocols = 9,
    Pictograms = 10,
    Dicom = 12,
    ReportTemplates = 13,
    ReportTemplatesZeptal = 14,
    Ads = 15,
    Translations = 16,
    Maps3d = 17,
    Maps = 18,
    ObTables = 19,
    TovixGps = 20,
    VLCPlugins = 21,
    Samples = 22,
    SamplesAutoFollicle = 23,
    AutoFollicleLUT = 24,
    DAQFirmware = 25,
    UserSettingsRoot = 26,
    UserSettings = 27,
    UserProtocols = 28,
    UserImaging = 29,
    UserGui = 30,
    User3d = 31,
    UserObTables = 32,
    Luts = 33,
    Logs = 34,
    Dump = 35,
    Update = 36,
    Videos = 37,
    Panoramic = 38,
    FollicleAutoTraceLoadTest = 39,
    PatientInfo = 40,
    UserGuide = 41,
    Temp = 42,
    ActiveProtocol = 43,
    BaseProtocol = 44,
    CommonBaseProtocol = 45,
    StorePathsEnd = 46,
};

// Reads root/pathconfig.xml: from the root element's first "path" child on,
// every element sets the folder its "name" attribute names to its
// "location", relative to root unless absolute. A relative location that
// climbs out of the root with ".." is refused.
void populate(const std::wstring& root);
void setPath(int id, const std::wstring& folder);
// The folder of id joined with relative, cleaned; an unset id gives the
// cleaned relative path alone.
std::wstring getPath(int id, const std::wstring& relative);
// The same into buffer, cut so that it always ends with a terminator.
void getPath(int id, wchar_t* buffer, unsigned int capacity, const wchar_t* relative);
// Replaces oldText by newText in every stored folder.
void remap(const std::wstring& oldText, const std::wstring& newText);
void clear();
// The folder with one '/' appended, cleaned.
std::wstring cleanPath(const std::wstring& folder);

} // namespace kvzPath
