#pragma once

#include "platform/EnhancementKit.h"

#include <cstdint>
#include <string>

// The vendor enhancement filter over one handle of the enhancement kit: it
// loads one of five parameter files from the Settings folder, sets the kit
// up for an image size and setting, and enhances one 8-bit image per call.
// Without the kit the handle stays null and the tool is invalid; the
// processors then take their own filters. Failures are logged with the
// kit's error text and reported as false.
class CVEnhanceFilterTool {
public:
    CVEnhanceFilterTool();
    virtual ~CVEnhanceFilterTool();
    // A handle has one owner and is destroyed exactly once.
    CVEnhanceFilterTool(const CVEnhanceFilterTool&) = delete;
    CVEnhanceFilterTool& operator=(const CVEnhanceFilterTool&) = delete;

    bool IsValid() const { return m_handle != nullptr; }
    // Stores setting and sizes whatever follows; the setting reaches the kit
    // reduced modulo the file's count of settings.
    bool SetUpMultiFrameEnhance(int setting, int firstSize, int secondSize, int parameterFile);
    // value in hundredths.
    bool SetDIParameter(int setting, int parameter, int value);
    // Images of the size of the last successful set-up; setting unreduced.
    bool Filter(const std::uint8_t* input, std::uint8_t* output, int setting) const;

    int GetSetting() const { return m_setting; }
    int GetFirstSize() const { return m_firstSize; }
    int GetSecondSize() const { return m_secondSize; }
    int GetNumSettings() const { return m_numSettings; }
    // Narrow (UTF-8) full path of the parameter file last selected; not
    // limited in length.
    const std::string& GetParameterFilePath() const { return m_parameterFilePath; }

private:
    bool SetParameterFile(int parameterFile);
    static void DestroyHandle(platform::EnhanceHandle& handle);

    platform::EnhanceHandle m_handle = nullptr;
    std::string m_parameterFilePath;
    int m_setting = 0;
    int m_firstSize = 0;
    int m_secondSize = 0;
    int m_numSettings = 13;
};
