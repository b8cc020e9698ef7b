#pragma once

#include <optional>
#include <string>
#include <vector>

// Translation exchange workbooks. Excel 97-2003 workbooks are read; Office
// Open XML workbooks are read and written. Each worksheet is one table.
class Workbook {
public:
    // A cell holds its text, or nothing when it is empty or not text.
    using Cell = std::optional<std::wstring>;
    struct Sheet {
        std::wstring name;
        std::vector<std::vector<Cell>> rows;
    };

    // The reader is chosen by the file's signature. False, with the reason,
    // when the file is missing or does not read as a workbook.
    static bool read(const std::wstring& path, std::vector<Sheet>& sheets, std::wstring& error);
    // Written to a temporary file beside path that replaces it at the end.
    static bool write(const std::wstring& path, const std::vector<Sheet>& sheets, std::wstring& error);

private:
    static bool readBinary(const std::string& path, std::vector<Sheet>& sheets, std::wstring& error);
    static bool readOpenXml(const std::string& path, std::vector<Sheet>& sheets, std::wstring& error);
};
