#pragma once

#include "ReportExamScreen.h"
#include "ReportRig.h"

#include "foundation/kvzXMLFile.h"
#include "platform/ChildOutput.h"
#include "platform/ScratchFolder.h"
#include "platform/gui/GuiMessagePump.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

// The application before any window or pump.
struct QtApplicationFirst {
    QtApplicationFirst() { qtTestApp(); }
};

// A screen window with report documents over files in a scratch folder.
struct ReportFileRig : QtApplicationFirst {
    ReportFileRig()
    {
        window.CreateEx(0, nullptr, L"", WS_VISIBLE, CRect(0, 0, 820, 620), nullptr, 0);
    }

    // A document on the screen, its window made.
    std::unique_ptr<CReportWnd> created(int type = kReportMasterTemplate)
    {
        auto report = fresh();
        report->CreateReport(L"Exam", type, 3, 9, &window);
        return report;
    }
    // A document without a window, as a reader finds it.
    std::unique_ptr<CReportWnd> fresh() { return std::make_unique<CReportWnd>(kRigColours, &screen); }

    // Reads the XML file into a fresh document.
    std::unique_ptr<CReportWnd> readXml(const std::filesystem::path& path)
    {
        auto report = fresh();
        kvzXMLFile file;
        if (file.open(path.wstring(), false))
            report->serialize(true, &window, file);
        return report;
    }

    // What xmllint's XPath query gives over the file.
    static std::string xpath(const std::filesystem::path& file, const std::string& query)
    {
        const platform::ChildOutput out = platform::runForOutput(
            "/usr/bin/xmllint", {"--xpath", query, file.string()}, 1u << 20, std::chrono::seconds(30));
        std::string text = out.output;
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    }

    GuiMessagePump pump;
    ScratchFolder scratch;
    ReportExamScreen screen;
    CWnd window;
};
