/*
 * Exercises the binary archive format of report documents from both ends: bytes put together by
 * hand are read into a document, and a document that has been written out is read back and
 * compared. A byte builder spells out the record layout, and a shared fixture chains its calls
 * into one file of six page records. The test class stores such bytes in a scratch folder and
 * loads them either straight through the serializer, which raises on a damaged file, or through
 * the document's own page loading, which catches the error and leaves the document without pages.
 */
#include "ReportFileRig.h"

#include "Reporting/CCustomCombo.h"
#include "Reporting/CCustomStatic.h"
#include "Reporting/CReportPageComment.h"
#include "Reporting/ReportControlFile.h"
#include "platform/CArchive.h"
#include "platform/CodePage.h"
#include "platform/gui/CButton.h"
#include "sysutil/LogLineCapture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <list>
#include <string>
#include <vector>

namespace {

// An archive written byte by byte, strings in either form.
struct ArchiveBytes {
    std::string bytes;

    ArchiveBytes& i32(std::int32_t value)
    {
        // Least significant byte first, whatever the byte order of the host. The cast to unsigned
        // keeps the shift well defined for negative values: 5 becomes 05 00 00 00 and -1 becomes
        // FF FF FF FF.
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<char>((static_cast<std::uint32_t>(value) >> shift) & 0xFF));
        return *this;
    }
    ArchiveBytes& narrow(const std::wstring& text)
    {
        const std::string encoded = platform::wideToCp1252(text);
        // The length fills a single byte, and 0xFF in that place begins the marker that wide()
        // writes, so a narrow string must stay below 255 encoded bytes. "Befund" gives 06 and six
        // letters.
        bytes.push_back(static_cast<char>(encoded.size()));
        bytes += encoded;
        return *this;
    }
    ArchiveBytes& wide(const std::wstring& text)
    {
        // The marker tells the reader that UTF-16 follows. The length after it counts characters
        // and not bytes: "rechts" gives 06 and then twelve bytes. Each character is cut to its low
        // 16 bits, so the text must hold nothing above U+FFFF.
        bytes += "\xFF\xFE\xFF";
        bytes.push_back(static_cast<char>(text.size()));
        for (const wchar_t c : text) {
            bytes.push_back(static_cast<char>(c & 0xFF));
            bytes.push_back(static_cast<char>((c >> 8) & 0xFF));
        }
        return *this;
    }
    // A control record up to its print setting, its strings in one form.
    ArchiveBytes& control(int id, int type, const std::wstring& tag, const std::wstring& caption, bool wideText,
                          int align = 0, int printSetting = kPrintVisible)
    {
        // The edges are stored as left, top, right and bottom, and the vertical ones come from the
        // id, so that controls of different ids do not overlap: id 1 spans 20 to 38, id 2 spans 40
        // to 58.
        i32(id).i32(type).i32(10).i32(20 * id).i32(200).i32(20 * id + 18);
        const auto text = [&](const std::wstring& s) -> ArchiveBytes& { return wideText ? wide(s) : narrow(s); };
        text(tag);
        text(L"");
        i32(0).i32(0);
        text(caption);
        // The part common to the control types ends here. A check box or combo box has more
        // values, which the caller must append at once, since the reader takes the records one
        // after another without any separator.
        return i32(align).i32(0).i32(0).i32(printSetting);
    }
};

// Report "Befund": a page of an edit, a check box and a combo box; a page
// of a kind that no document makes (5); a fetal page (2); a page whose
// combo box repeats an id; a measurement template; a comment page.
ArchiveBytes fixture()
{
    ArchiveBytes a;
    // The file's head: id 5, application 3, name, document type and number of page records. The 6
    // counts each record below, also the page that is skipped and the template.
    a.i32(5).i32(3).narrow(L"Befund").i32(3).i32(6);
    // A page record opens with its kind, its measurement template number (0 for an ordinary page)
    // and its number of controls.
    a.i32(0).i32(0).i32(3);
    a.control(1, eReportEdit, L"[HR]", L"80 BPM", false, 1);
    a.control(2, eReportCheckbox, L"[pleura]", L"Pleura \u00e9", true).i32(1);
    // The 2 is the number of entries; each entry is a string followed by its item data, 7 for
    // "links" and 8 for "rechts". One is narrow and one wide, because the form is told from each
    // string by itself.
    a.control(3, eReportCombo, L"[side]", L"", false).i32(1).i32(2).narrow(L"links").i32(7).wide(L"rechts").i32(8).i32(1);
    a.i32(5).i32(0).i32(1);
    a.control(1, eReportCombo, L"[hidden]", L"", true).i32(0).i32(2).wide(L"x").i32(1).wide(L"y").i32(2).i32(0);
    a.i32(2).i32(0).i32(1);
    a.control(1, eReportStatic, L"[fetal]", L"fetal", true);
    a.i32(0).i32(0).i32(3);
    a.control(10, eReportEdit, L"[x]", L"first", true);
    // The box repeats id 10 and still carries a whole entry list. A reader that drops the box has
    // to consume those entries too, or control 11 would be read from the middle of them.
    a.control(10, eReportCombo, L"[dup]", L"", true).i32(1).i32(2).wide(L"p").i32(1).wide(L"q").i32(2).i32(0);
    a.control(11, eReportStatic, L"", L"after", false);
    a.i32(0).i32(3).i32(1);
    a.control(20, eReportStatic, L"[row]", L"row", true);
    a.i32(6).i32(0).i32(1);
    a.control(30, eReportStatic, L"[c]", L"comment", false);
    return a;
}

class ReportFileArchive : public ::testing::Test, protected ReportFileRig {
protected:
    // The default name is relied on by the settings test, which later opens "a.rpt" by its path.
    std::filesystem::path file(const std::string& bytes, const std::string& name = "a.rpt")
    {
        return std::filesystem::path(scratch.write(name, bytes));
    }
    // The document is returned even when loading fails, so a caller has to look at IsPagesLoaded
    // or the page count. Unlike the one from fresh(), it has its window before the pages are read.
    std::unique_ptr<CReportWnd> loaded(const std::filesystem::path& path)
    {
        auto report = created();
        report->SetWorksheetPath(CString(path.wstring()));
        report->LoadPages();
        return report;
    }
    // The reader raises on the file, and loading it leaves the document
    // without pages.
    void expectDiscarded(const std::filesystem::path& path)
    {
        {
            // The inner block ends the archive's life before loaded() opens the same file again.
            auto report = fresh();
            platform::CArchive in(path);
            EXPECT_THROW(report->serialize(in, &window), platform::CArchiveException);
        }
        const auto report = loaded(path);
        EXPECT_EQ(report->GetPageCount(true), 0);
        EXPECT_EQ(report->GetTemplateCount(), 0);
        EXPECT_EQ(report->IsPagesLoaded(), 0);
    }
    static CString textOf(CReportPageWnd* page, int id)
    {
        const _controlData* control = page->GetControlByID(id);
        return control ? CReportWnd::GetControlText(*control) : CString(L"<none>");
    }
};

TEST_F(ReportFileArchive, AHandMadeFileReadsIntoItsPages)
{
    const auto report = loaded(file(fixture().bytes));
    ASSERT_EQ(report->IsPagesLoaded(), 1);
    // Six records give four pages: the one of kind 5 is dropped, and the one with a measurement
    // template number goes to the templates.
    ASSERT_EQ(report->GetPageCount(true), 4);
    ASSERT_EQ(report->GetTemplateCount(), 1);

    CReportPageWnd* first = report->GetPage(0);
    EXPECT_EQ(textOf(first, 1).str(), L"80 BPM");
    EXPECT_EQ(first->GetReportHR(), 80);
    EXPECT_EQ(report->GetReportHR(), 80);
    EXPECT_EQ(first->GetControlByID(1)->rect, CRect(10, 20, 200, 38));
    EXPECT_EQ(textOf(first, 2).str(), L"Pleura \u00e9");
    EXPECT_EQ(dynamic_cast<CButton*>(first->GetControlByID(2)->wnd)->GetCheck(), BST_CHECKED);
    auto* side = dynamic_cast<CComboBox*>(first->GetControlByID(3)->wnd);
    ASSERT_EQ(side->GetCount(), 2);
    EXPECT_EQ(side->GetLBText(1), L"rechts");
    EXPECT_EQ(side->GetItemData(0), 7);
    EXPECT_EQ(side->GetCurSel(), 1);
    EXPECT_EQ(first->GetControlByID(3)->dropList, 1);

    // The page of a kind it does not make, and the combo box of a taken id,
    // were read past whole: what follows them is in place.
    EXPECT_EQ(textOf(report->GetPage(1), 1).str(), L"fetal");
    CReportPageWnd* second = report->GetPage(2);
    // The record announces three controls, but the second one with id 10 is dropped and the first
    // keeps its place.
    EXPECT_EQ(second->GetControlCount(), 2);
    EXPECT_EQ(textOf(second, 10).str(), L"first");
    EXPECT_EQ(textOf(second, 11).str(), L"after");
    EXPECT_EQ(report->GetTemplate(0)->GetMmtTemplate(), 3);
    EXPECT_EQ(textOf(report->GetTemplate(0), 20).str(), L"row");
    // The template lies before this page in the file yet takes no page index, so the sixth record
    // is page 3.
    CReportPageWnd* comment = report->GetPage(3);
    EXPECT_NE(dynamic_cast<CReportPageComment*>(comment), nullptr);
    EXPECT_EQ(textOf(comment, 30).str(), L"comment");
}

TEST_F(ReportFileArchive, WrittenDocumentsReadBackEqualWithEveryStringInUtf16)
{
    auto report = created(kReportUserTemplate);
    report->SetReportInfo(L"Gef\u00e4\u00dfe", 12, 44);
    CReportPageWnd* page = report->AddPage(0);
    page->AddEdit(1, CRect(1, 2, 300, 22), L"Befund \u20ac", L"[a]", L"setup", 1, 0, 1, 1, 0, kPrintVisibleWithData);
    page->AddStatic(2, CRect(1, 30, 300, 50), L"Titel", L"[b]", L"", 0, 140, 2, 0, kPrintVisible | kPrintHeading2);
    page->AddRadio(3, CRect(1, 60, 100, 80), L"ja", L"[r]", L"", 0, 1, 0, kPrintVisible)->SetCheck(BST_CHECKED);
    CCustomCombo* box = page->AddCombo(4, CRect(1, 90, 100, 110), L"[c]", L"", 0, 0, 1, 0, kPrintVisible);
    box->SetItemData(box->AddString(L"eins"), 1);
    box->SetItemData(box->AddString(L"zwei"), -2);
    box->SetCurSel(0);
    page->AddLine(CPoint(0, 120), CPoint(700, 120), 0, kPrintVisible);
    // The 1 before the print setting marks the edit as generated, which keeps it out of the file.
    // It is added last, so the indexes of the other five controls are the same in the written and
    // the read page.
    page->AddEdit(6, CRect(1, 130, 100, 150), L"generated", L"", L"", 0, 0, 0, 0, 1, kPrintVisible);
    report->AddPage(CReportPageComment::kPageType)
        ->AddStatic(1, CRect(0, 0, 100, 20), L"Date:", L"", L"", 0, 0, 0, 0, kPrintVisible);
    report->AddTemplate(0)->SetMmtTemplate(1);

    const std::filesystem::path path = scratch.path() / "w.rpt";
    {
        // The block closes the writer before the file is read, and the result of Close() shows
        // whether all the bytes arrived.
        platform::CArchive out(path, platform::CArchive::store);
        report->serialize(out, &window);
        ASSERT_TRUE(out.Close());
    }
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Two 32-bit numbers come before the name, hence offset 8. After the marker, 06 is the number
    // of characters in the name, although its umlaut and sharp s would take more bytes in UTF-8.
    EXPECT_EQ(bytes.substr(8, 4), std::string("\xFF\xFE\xFF\x06", 4)) << "the name in the UTF-16 form";
    // In UTF-16 a zero byte follows each of these letters, so the plain sequence can turn up only
    // if a string was written in 8-bit form.
    EXPECT_EQ(bytes.find("Titel"), std::string::npos) << "no 8-bit string";

    auto back = fresh();
    platform::CArchive reader(path);
    back->serialize(reader, &window);
    EXPECT_EQ(back->GetName().str(), L"Gef\u00e4\u00dfe");
    EXPECT_EQ(back->GetAppID(), 12);
    EXPECT_EQ(back->GetID(), 44);
    EXPECT_EQ(back->GetType(), kReportUserTemplate);
    ASSERT_EQ(back->GetPageCount(true), 2);
    ASSERT_EQ(back->GetTemplateCount(), 1);
    EXPECT_EQ(back->GetTemplate(0)->GetMmtTemplate(), 1);
    CReportPageWnd* read = back->GetPage(0);
    ASSERT_EQ(read->GetControlCount(), 5) << "the generated edit is not kept";
    for (int i = 0; i < read->GetControlCount(); ++i) {
        const _controlData& was = *page->GetControl(i);
        const _controlData& is = *read->GetControl(i);
        EXPECT_EQ(is.type, was.type) << i;
        EXPECT_EQ(is.rect, was.rect) << i;
        EXPECT_EQ(is.tag, was.tag) << i;
        EXPECT_EQ(is.tag2, was.tag2) << i;
        EXPECT_EQ(is.editMode, was.editMode) << i;
        EXPECT_EQ(is.fontSize, was.fontSize) << i;
        EXPECT_EQ(is.align, was.align) << i;
        EXPECT_EQ(is.readOnly, was.readOnly) << i;
        EXPECT_EQ(is.multiline, was.multiline) << i;
        EXPECT_EQ(is.printSetting, was.printSetting) << i;
        EXPECT_EQ(CReportWnd::GetControlText(is), CReportWnd::GetControlText(was)) << i;
    }
    EXPECT_EQ(read->GetControl(4)->id, 301) << "the line takes the first id above 300";
    EXPECT_EQ(dynamic_cast<CButton*>(read->GetControlByID(3)->wnd)->GetCheck(), BST_CHECKED);
    auto* again = dynamic_cast<CComboBox*>(read->GetControlByID(4)->wnd);
    ASSERT_EQ(again->GetCount(), 2);
    // The cast back to int lets the item data compare as the signed -2 it was set to.
    EXPECT_EQ(static_cast<int>(again->GetItemData(1)), -2);
    EXPECT_EQ(back->GetPage(1)->GetPageType(), CReportPageComment::kPageType);
}

TEST_F(ReportFileArchive, ATruncatedFileRaisesAndTheReaderDiscardsTheDocument)
{
    std::string bytes = fixture().bytes;
    // The file ends with the four-byte print setting of the last control, so one byte of it is
    // left. All the earlier pages are whole, and they must be discarded nevertheless.
    bytes.resize(bytes.size() - 3);
    expectDiscarded(file(bytes));
}

TEST_F(ReportFileArchive, ControlsBeyondThePageAreCutToItOrLeftOut)
{
    ArchiveBytes a;
    a.i32(5).i32(3).narrow(L"Befund").i32(3).i32(1);
    a.i32(0).i32(0).i32(3);
    // The rectangle is passed in here, as ArchiveBytes::control derives its own from the id.
    const auto control = [&a](int id, int left, int top, int right, int bottom) {
        a.i32(id).i32(eReportStatic).i32(left).i32(top).i32(right).i32(bottom);
        a.narrow(L"").narrow(L"").i32(0).i32(0).narrow(L"text").i32(0).i32(0).i32(0).i32(kPrintVisible);
    };
    // The distance between these edges does not fit in 32 bits, so the cut has to work on the
    // edges and not on a width. On a page 800 wide the result runs from 0 to 800.
    control(1, INT32_MIN, 0, INT32_MAX, 20);
    control(2, 5000, 5000, 5100, 5020);
    control(3, 10, 10, 110, 30);
    std::unique_ptr<CReportWnd> report;
    const auto lines = LogLineCapture::during([&] { report = loaded(file(a.bytes)); });
    ASSERT_EQ(report->GetPageCount(true), 1);
    CReportPageWnd* page = report->GetPage(0);
    ASSERT_NE(page->GetControlByID(1), nullptr);
    EXPECT_EQ(page->GetControlByID(1)->rect, CRect(0, 0, 800, 20));
    EXPECT_EQ(page->GetControlByID(2), nullptr);
    EXPECT_EQ(page->GetControlByID(3)->rect, CRect(10, 10, 110, 30));
    EXPECT_EQ(linesWith(lines, L"left out").size(), 1u);
    EXPECT_EQ(linesWith(lines, L"cut to the page").size(), 1u);
}

TEST_F(ReportFileArchive, AFileOfMorePagesOrControlsThanAReportHoldsIsDiscarded)
{
    ArchiveBytes pages;
    pages.i32(5).i32(3).narrow(L"Befund").i32(3).i32(ReportControlFile::kMaxPages + 1);
    // The loop writes as many pages as the head announces, so the file is complete and the count
    // alone is too high.
    for (int i = 0; i <= ReportControlFile::kMaxPages; ++i)
        pages.i32(0).i32(0).i32(0);
    // Controls of no type make no window, but count.
    ArchiveBytes controls;
    controls.i32(5).i32(3).narrow(L"Befund").i32(3).i32(1);
    controls.i32(0).i32(0).i32(ReportControlFile::kMaxControls + 1);
    for (int i = 0; i <= ReportControlFile::kMaxControls; ++i)
        controls.i32(i).i32(-1).i32(0).i32(0).i32(10).i32(10).narrow(L"").narrow(L"").i32(0).i32(0).narrow(L"")
            .i32(0).i32(0).i32(0).i32(0);
    // Both files are well formed apart from their counts.
    for (const ArchiveBytes* bytes : {&pages, &controls})
        expectDiscarded(file(bytes->bytes));
}

TEST_F(ReportFileArchive, TheControlsOfEveryPageAreCountedBeforeAPageIsRead)
{
    // A page one control short of the limit (of no type: they make no
    // window, but count), then a page whose heart rate field sets the
    // document's rate when it is read.
    const auto twoPages = [](int secondPageControls) {
        ArchiveBytes a;
        a.i32(5).i32(3).narrow(L"Befund").i32(3).i32(2);
        // With two controls on the second page the total is kMaxControls + 1, with one it is
        // exactly kMaxControls. Neither page exceeds the limit by itself, so only a sum over the
        // pages can tell the two files apart.
        a.i32(0).i32(0).i32(ReportControlFile::kMaxControls - 1);
        for (int i = 1; i < ReportControlFile::kMaxControls; ++i)
            a.i32(i).i32(-1).i32(0).i32(0).i32(10).i32(10).narrow(L"").narrow(L"").i32(0).i32(0).narrow(L"").i32(0)
                .i32(0).i32(0).i32(0);
        a.i32(0).i32(0).i32(secondPageControls);
        a.control(1, eReportEdit, L"[HR]", L"95 BPM", false);
        if (secondPageControls > 1)
            a.control(2, eReportEdit, L"", L"", false);
        return a;
    };
    const std::filesystem::path beyond = file(twoPages(2).bytes, "beyond.rpt");
    expectDiscarded(beyond);
    // A rate of 95 would mean that the reader had worked on the second page before it refused the
    // file.
    EXPECT_NE(loaded(beyond)->GetReportHR(), 95) << "a control of the page beyond the limit was read";

    const auto atTheLimit = loaded(file(twoPages(1).bytes, "limit.rpt"));
    ASSERT_EQ(atTheLimit->GetPageCount(true), 2);
    EXPECT_EQ(atTheLimit->GetPage(1)->GetControlCount(), 1);
    EXPECT_EQ(atTheLimit->GetReportHR(), 95);
}

TEST_F(ReportFileArchive, SettingsOnlyGivesTheIdentityWithPagesUnloaded)
{
    auto report = fresh();
    platform::CArchive in(file(fixture().bytes));
    report->serializeSettingOnly(in, &window);
    EXPECT_EQ(report->GetName().str(), L"Befund");
    EXPECT_EQ(report->GetID(), 5);
    EXPECT_EQ(report->GetAppID(), 3);
    EXPECT_EQ(report->GetType(), kReportDocument);
    EXPECT_EQ(report->GetPageCount(true), 0);
    EXPECT_EQ(report->IsPagesLoaded(), 0);
    // Opened, the document reads its pages from its file.
    report->SetWorksheetPath(CString((scratch.path() / "a.rpt").wstring()));
    // Reading the settings left the pages marked as not loaded, and that is why opening the
    // document fetches them now.
    report->OpenReport(0);
    EXPECT_EQ(report->GetPageCount(true), 4);
}

TEST_F(ReportFileArchive, TagListsSkipOnlyPagesOfKindsFilesDoNotHold)
{
    auto report = created();
    report->SetWorksheetPath(CString(file(fixture().bytes).wstring()));
    std::list<CString> tags;
    CString name;
    EXPECT_TRUE(report->GetTagList(tags, name));
    EXPECT_EQ(name.str(), L"Befund");
    // The list follows the file and not the pages built from it: "[dup]" appears although its
    // control is dropped for its repeated id, an empty tag keeps its place, and the template's
    // "[row]" is included. "[hidden]" is absent with its page.
    EXPECT_EQ(std::vector<CString>(tags.begin(), tags.end()),
              (std::vector<CString>{CString(L"[HR]"), CString(L"[pleura]"), CString(L"[side]"), CString(L"[fetal]"),
                                    CString(L"[x]"), CString(L"[dup]"), CString(L""), CString(L"[row]"),
                                    CString(L"[c]")}));
    report->SetWorksheetPath(CString((scratch.path() / "none.rpt").wstring()));
    EXPECT_FALSE(report->GetTagList(tags, name));
}

} // namespace
