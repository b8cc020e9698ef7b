#include "platformgui/QtTestApp.h"

#include "commonui/LocalizedText.h"
#include "foundation/KvzTString.h"
#include "platform/ScratchFolder.h"
#include "platform/gui/CWnd.h"
#include "sysutil/LogLineCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Translates the few base texts it knows into mock German; records what it
// was asked.
struct Translator {
    static inline std::map<std::wstring, std::wstring> table;
    static inline std::vector<std::wstring> asked;
    static inline std::wstring last;

    static const wchar_t* translate(const wchar_t* text)
    {
        asked.emplace_back(text);
        const auto it = table.find(text);
        last = it == table.end() ? std::wstring(text) : it->second;
        return last.c_str();
    }
};

class LocalizedText : public ::testing::Test {
protected:
    LocalizedText()
    {
        KvzTString::loadStringTable(scratch.write("strings.txt", "gain=Gain %d dB\n"
                                                                 "probe=Probe %s at %d\n"
                                                                 "broken=Depth %s cm\n"
                                                                 "plain=Freeze\n"));
        Translator::table = {{L"Gain %d dB", L"Verstärkung %s dB"},
                             {L"Probe %s at %d", L"Sonde %s an %d"},
                             {L"[!missing.key!]", L"[!fehlt!]"},
                             {L"Freeze", L"Einfrieren"},
                             {L"OK", L"Gut"},
                             {L"first\nsecond\nthird", L"übersetzt"}};
        Translator::asked.clear();
        KvzTString::setTranslator(&Translator::translate);
    }
    ~LocalizedText() override
    {
        KvzTString::setTranslator(nullptr);
        KvzTString::unloadStringTable();
    }

    ScratchFolder scratch;
};

} // namespace

TEST_F(LocalizedText, FittingTranslationIsFormatted)
{
    std::vector<std::wstring> lines;
    CString text;
    lines = LogLineCapture::during([&] { text = GetStr("probe", L"C5-1", 3); });
    EXPECT_EQ(text, L"Sonde C5-1 an 3");
    EXPECT_EQ(GetStr("plain"), L"Einfrieren");
    EXPECT_TRUE(lines.empty());
}

TEST_F(LocalizedText, MissingKeyShowsPlaceholderWithoutLogging)
{
    CString text;
    const auto lines = LogLineCapture::during([&] { text = GetStr("missing.key"); });
    EXPECT_EQ(text, L"[!fehlt!]");
    EXPECT_TRUE(lines.empty());
    KvzTString::setTranslator(nullptr);
    EXPECT_EQ(GetStr("other.missing"), L"[!other.missing!]");
}

TEST_F(LocalizedText, TranslationThatDoesNotFitFallsBackToBaseText)
{
    CString text;
    const auto lines = LogLineCapture::during([&] { text = GetStr("gain", 12); });
    EXPECT_EQ(text, L"Gain 12 dB");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(L"[gain] - The string 'Verstärkung %s dB' could not be formated.  It probably doesn't "
                            L"match the format specifier(s) found in 'Gain %d dB'."),
              std::wstring::npos)
        << lines[0];
}

TEST_F(LocalizedText, BaseTextThatDoesNotFitGivesEmptyText)
{
    CString text = L"stale";
    const auto lines = LogLineCapture::during([&] { text = GetStr("broken", 4.5); });
    EXPECT_TRUE(text.IsEmpty());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(L"[broken] - The string 'Depth %s cm' could not be formated.  It's likely that the "
                            L"expected format specifier(s) were not satisfied."),
              std::wstring::npos)
        << lines[0];

    // A translation and a base text that both fail: both lines, empty text.
    const auto both = LogLineCapture::during([&] { text = GetStr("probe", 7); });
    EXPECT_TRUE(text.IsEmpty());
    ASSERT_EQ(both.size(), 2u);
    EXPECT_NE(both[0].find(L"probably doesn't match"), std::wstring::npos);
    EXPECT_NE(both[1].find(L"[probe] - The string 'Probe %s at %d'"), std::wstring::npos);
}

TEST_F(LocalizedText, LineEndsReachTheTranslatorAsLineFeeds)
{
    EXPECT_EQ(TranslateStr(L"first\r\nsecond\rthird"), L"übersetzt");
    ASSERT_FALSE(Translator::asked.empty());
    EXPECT_EQ(Translator::asked.back(), L"first\nsecond\nthird");
    KvzTString::setTranslator(nullptr);
    EXPECT_EQ(TranslateStr(L"a\r\rb\r\n"), L"a\n\nb\n");
}

TEST_F(LocalizedText, ChildControlsGetTranslatedCaptionsButEditsKeepTheirText)
{
    qtTestApp();
    CWnd dialog, label, button, edit;
    ASSERT_TRUE(dialog.CreateEx(0, L"Dialog", L"Settings", 0, CRect(0, 0, 200, 100), nullptr, 0));
    ASSERT_TRUE(label.CreateEx(0, L"Static", L"Freeze", WS_CHILD, CRect(0, 0, 80, 20), &dialog, 1));
    ASSERT_TRUE(button.CreateEx(0, L"Button", L"OK", WS_CHILD, CRect(0, 30, 80, 50), &dialog, 2));
    ASSERT_TRUE(edit.CreateEx(0, L"Edit", L"Freeze", WS_CHILD, CRect(90, 0, 180, 20), &dialog, 3));

    TranslateChildControls(dialog.GetSafeHwnd(), 0);

    EXPECT_EQ(label.GetWindowText(), L"Einfrieren");
    EXPECT_EQ(button.GetWindowText(), L"Gut");
    EXPECT_EQ(edit.GetWindowText(), L"Freeze");
    EXPECT_EQ(dialog.GetWindowText(), L"Settings");
}
