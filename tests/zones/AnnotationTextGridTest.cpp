/*
 * Exercises the text side of CZoneAnnotations: a grid of character cells with a cursor, a home
 * cell and a list of word records that lets the last entry be undone as a unit. Keys and actions
 * change the grid, a preset supplies the words for suggestions, and the profile settings control
 * home, completion, capitals, sound and font. The tests set Home before making the zone and then
 * enter text mode with action 0. Expected positions are derived from the measured cell size, so
 * they do not depend on the font found on the machine.
 */
#include "AnnotationZoneFixture.h"

#include "platform/ScratchFolder.h"
#include "platform/SystemSounds.h"
#include "platform/WaveOut.h"
#include "platform/gui/CClientDC.h"
#include "platform/gui/CFontDialog.h"
#include "platformgui/DrawingProbe.h"
#include "simulators/WaveOutMemorySink.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>


using zones_test::AnnotationZoneTest;

namespace {

class AnnotationTextGridTest : public AnnotationZoneTest {
protected:
    // A zone in text mode with the cursor starting at the home cell.
    CZoneAnnotations* writing(int homeColumn = 0, int homeRow = 0, const CRect& rect = CRect(0, 0, 400, 300))
    {
        // Home packs the row into the upper 16 bits and the column into the lower: row 2, column 3
        // is 2 * 65536 + 3 = 131075.
        setting(L"Home", (homeRow << 16) | homeColumn);
        CZoneAnnotations* zone = annotations(rect);
        zone->DoAction(0, 0);
        return zone;
    }
};

} // namespace

TEST_F(AnnotationTextGridTest, TheGridHasTheRowsAndColumnsOfTheWCell)
{
    const CSize w = cell();
    // The divisions below need a measured cell; a zero width must stop the test here.
    ASSERT_GT(w.cx, 0);
    CZoneAnnotations* zone = writing();
    EXPECT_EQ(zone->GetCellSize(), w);
    // A cell that fits only partly at the right or bottom is not counted, and empty rows are
    // filled with blanks to full length.
    ASSERT_EQ(static_cast<int>(zone->GetRows().size()), 300 / w.cy);
    for (const std::wstring& row : zone->GetRows())
        EXPECT_EQ(row, std::wstring(400 / w.cx, L' '));
}

TEST_F(AnnotationTextGridTest, TypingAdvancesWrapsAndOverwritesTheLastCell)
{
    const CSize w = cell();
    const int columns = 400 / w.cx;
    const int rows = 300 / w.cy;
    CZoneAnnotations* zone = writing(columns - 2, 0);
    // The first two letters fill the last two cells of row 0 and the third wraps to the start of
    // row 1, leaving the cursor behind it.
    type(zone, "abc");
    EXPECT_EQ(zone->GetRows()[0].substr(columns - 2), L"ab");
    EXPECT_EQ(text(zone, 1), L"c");
    EXPECT_EQ(zone->GetCursor(), CPoint(1, 1));
    EXPECT_TRUE(zone->RowHasText(0));
    EXPECT_FALSE(zone->RowHasText(2));

    entries.clear();
    zones.clear();
    CZoneAnnotations* last = writing(columns - 1, rows - 1);
    // There is no cell to advance to, so the second letter replaces the first in place. Both still
    // get a word record.
    type(last, "xy");
    EXPECT_EQ(last->GetCursor(), CPoint(columns - 1, rows - 1));
    EXPECT_EQ(last->GetRows()[rows - 1][columns - 1], L'y');
    EXPECT_EQ(last->GetWordRecords().size(), 2u);
}

TEST_F(AnnotationTextGridTest, ReturnLandsUnderTheTextBlock)
{
    CZoneAnnotations* zone = writing();
    const struct {
        const char* typed;
        int column;
    } cases[] = {{"ab  cd ef", 4}, {"   xyz", 3}, {"ab cd ef", 0}};
    // Two blanks in a row separate blocks, one does not: in the first case the last block starts
    // at column 4, in the third the whole row is one block from column 0. Action 1 empties the
    // grid and takes the cursor home, so each case starts on row 0.
    for (const auto& c : cases) {
        zone->DoAction(1, 0);
        type(zone, c.typed);
        press(zone, Qt::Key_Return);
        EXPECT_EQ(zone->GetCursor(), CPoint(c.column, 1)) << c.typed;
    }
}

TEST_F(AnnotationTextGridTest, TabStepsThroughTheMatchesAndReturnAcceptsOne)
{
    CZoneAnnotations* zone = writing(0, 2);
    // The zone follows the preset chosen in the mode variables.
    modes.OnChangePreset(preset(L"<annotation name=\"Abdomen\"/><annotation name=\"Aorta\"/>"
                                L"<annotation name=\"abscess\"/>"));
    ASSERT_EQ(zone->GetWordList(), (std::vector<std::wstring>{L"Abdomen", L"Aorta", L"abscess"}));
    type(zone, "ab");
    std::vector<std::wstring> shown;
    // Matching ignores case and leaves out Aorta. After the last match comes one step without a
    // suggestion, then the round starts again.
    for (int i = 0; i < 4; ++i) {
        press(zone, Qt::Key_Tab);
        shown.push_back(zone->IsSuggesting() ? zone->GetSuggestion() : L"-");
    }
    EXPECT_EQ(shown, (std::vector<std::wstring>{L"Abdomen", L"abscess", L"-", L"Abdomen"}));
    EXPECT_EQ(zone->GetSuggestionCell(), CPoint(0, 2));

    press(zone, Qt::Key_Return);
    EXPECT_FALSE(zone->IsSuggesting());
    EXPECT_EQ(text(zone, 2), L"Abdomen");
    // The record holds start column, row and the column after the last letter: 0, 2 and 7. The
    // cursor goes one cell further, to 8, leaving a blank before whatever is typed next.
    EXPECT_EQ(zone->GetWordRecords().back(), (CZoneAnnotations::WordRecord{0, 2, 7, 0}));
    EXPECT_EQ(zone->GetCursor(), CPoint(8, 2));

    zone->DoAction(2, 0);
    // The typed prefix goes too, since the accepted word covers the same cells from column 0.
    EXPECT_EQ(text(zone, 2), L"") << "the accepted word goes as one";

    setting(L"CapitalizeAnnotations", 1);
    zone->DoAction(1, 0);
    type(zone, "ab");
    press(zone, Qt::Key_Tab);
    EXPECT_EQ(zone->GetSuggestion(), L"ABDOMEN");
}

TEST_F(AnnotationTextGridTest, AutoCompleteSuggestsWhileTypingAndTheRestIsDrawnInBlue)
{
    setting(L"AutoComplete", 1);
    CZoneAnnotations* zone = writing();
    zone->OnChangePreset(preset(L"<annotation name=\"Liver\"/>"));
    type(zone, "li");
    ASSERT_TRUE(zone->IsSuggesting());
    EXPECT_EQ(zone->GetSuggestion(), L"Liver");
    EXPECT_EQ(zone->GetSuggestionCell(), CPoint(0, 0));

    DrawingProbe drawn(400, 300);
    zone->Draw(&drawn.dc);
    const CSize w = cell();
    // Text edges blend with the black background: a hue tells the colours apart.
    auto cellHas = [&](int column, bool blue) {
        return drawn.boxWhere(RECT{column * w.cx, 0, (column + 1) * w.cx, w.cy}, [&](int x, int y) {
                   // Undrawn pixels are black and have three equal parts, so they would count as
                   // grey without the drawn test.
                   const COLORREF c = drawn.at(x, y);
                   const bool grey = GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c);
                   return drawn.drawn(x, y) && (blue ? GetBValue(c) > GetRValue(c) : grey);
               })
            .has_value();
    };
    EXPECT_TRUE(cellHas(2, true)) << "past the typed prefix";
    EXPECT_FALSE(cellHas(0, true));
    EXPECT_TRUE(cellHas(0, false));
    // Column 3 belongs to the suggested rest, so it must hold no grey typed text.
    EXPECT_FALSE(cellHas(3, false));
}

TEST_F(AnnotationTextGridTest, DeleteLastUndoesOneCharacterOrAWholeInsertedWord)
{
    CZoneAnnotations* zone = writing();
    zone->OnChangePreset(preset(L"<annotation name=\"Cyst\"/>"));
    type(zone, "abc");
    zone->DoAction(2, 0);
    EXPECT_EQ(text(zone, 0), L"ab");
    EXPECT_EQ(zone->GetCursor(), CPoint(2, 0));

    // The inserted word gets a blank in front because text precedes it. Its record starts at that
    // blank, column 2, and ends at 7, so one undo removes the blank as well.
    zone->DoAction(6, 0);
    EXPECT_EQ(text(zone, 0), L"ab Cyst");
    EXPECT_EQ(zone->GetWordRecords().back(), (CZoneAnnotations::WordRecord{2, 0, 7, 0}));
    EXPECT_EQ(zone->GetCursor(), CPoint(8, 0));
    press(zone, Qt::Key_Delete);
    EXPECT_EQ(text(zone, 0), L"ab") << "with its leading blank";

    const std::size_t records = zone->GetWordRecords().size();
    // The list has one entry, so 1, -1 and 5 are outside it: nothing is inserted and no record is
    // added.
    zone->DoAction(6, 1);
    zone->DoAction(6, -1);
    EXPECT_FALSE(zone->InsertWord(5));
    EXPECT_EQ(text(zone, 0), L"ab");
    EXPECT_EQ(zone->GetWordRecords().size(), records);
}

TEST_F(AnnotationTextGridTest, StringInsertionTakesOnlyATokenHandedOut)
{
    CZoneAnnotations* zone = writing();
    // An ordinary number is no address of a text: nothing is read, nothing inserted.
    zone->DoAction(7, 123456);
    EXPECT_FALSE(zone->InsertHandedOverWord(0x7fff0000));
    EXPECT_EQ(text(zone, 0), L"");

    // An action carries only a number, so the text is left with the zone first and fetched by the
    // token. Redeeming the token uses it up, and a second try returns false.
    const long token = zone->HandOverWord(L"Kidney");
    zone->DoAction(7, token);
    EXPECT_EQ(text(zone, 0), L"Kidney");
    EXPECT_FALSE(zone->InsertHandedOverWord(token)) << "a token serves once";
    EXPECT_TRUE(zone->InsertWord(std::wstring(L"left")));
    EXPECT_EQ(text(zone, 0), L"Kidney left");
}

TEST_F(AnnotationTextGridTest, BackspaceBlanksWithoutTouchingTheRecords)
{
    const int columns = 400 / cell().cx;
    CZoneAnnotations* zone = writing(columns - 1, 0);
    type(zone, "xy");
    ASSERT_EQ(zone->GetCursor(), CPoint(1, 1));
    // The first Backspace clears the letter at the start of row 1, the second steps back to the
    // last column of row 0 and clears that one. Unlike action 2 it works on cells, so both records
    // remain.
    press(zone, Qt::Key_Backspace);
    press(zone, Qt::Key_Backspace);
    EXPECT_EQ(zone->GetCursor(), CPoint(columns - 1, 0)) << "across the row's start";
    EXPECT_EQ(text(zone, 0), L"");
    EXPECT_FALSE(zone->RowHasText(0));
    EXPECT_FALSE(zone->RowHasText(1));
    EXPECT_EQ(zone->GetWordRecords().size(), 2u);
}

TEST_F(AnnotationTextGridTest, ArrowPageAndHomeKeysMoveTheCursorInsideTheGrid)
{
    const int rows = 300 / cell().cy;
    CZoneAnnotations* zone = writing(1, 2);
    const struct {
        Qt::Key key;
        CPoint cursor;
    } steps[] = {{Qt::Key_Left, CPoint(0, 2)},  {Qt::Key_Left, CPoint(0, 2)},         {Qt::Key_Up, CPoint(0, 1)},
                 {Qt::Key_Right, CPoint(1, 1)}, {Qt::Key_Down, CPoint(1, 2)},         {Qt::Key_PageUp, CPoint(1, 0)},
                 {Qt::Key_PageDown, CPoint(1, 4)}, {Qt::Key_PageDown, CPoint(1, std::min(8, rows - 1))},
                 {Qt::Key_Home, CPoint(1, 2)}};
    for (const auto& step : steps) {
        press(zone, step.key);
        EXPECT_EQ(zone->GetCursor(), step.cursor) << step.key;
    }
}

TEST_F(AnnotationTextGridTest, ShrinkingDropsTheRecordsOfLostRowsAWidthChangeKeepsThem)
{
    const CSize w = cell();
    CZoneAnnotations* zone = writing(0, 0);
    type(zone, "a");
    press(zone, Qt::Key_Return);
    // Two steps down from row 1 put the second letter on row 3, which is lost when the grid
    // shrinks to two rows.
    press(zone, Qt::Key_Down);
    press(zone, Qt::Key_Down);
    type(zone, "b");
    ASSERT_EQ(zone->GetWordRecords().size(), 2u);
    const int rows = static_cast<int>(zone->GetRows().size());

    zone->SetWindowPos(nullptr, 0, 0, 300, 300, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(static_cast<int>(zone->GetRows().size()), rows);
    // The row count has not changed, so the new width is not taken over yet. The next resize
    // changes the number of rows, and the columns then follow the width of 300.
    EXPECT_EQ(zone->GetRows()[0].size(), 400u / w.cx) << "the rows keep their length";
    EXPECT_EQ(zone->GetWordRecords().size(), 2u);

    zone->SetWindowPos(nullptr, 0, 0, 300, 2 * w.cy, SWP_NOMOVE | SWP_NOZORDER);
    ASSERT_EQ(zone->GetRows().size(), 2u);
    EXPECT_EQ(zone->GetRows()[0].size(), 300u / w.cx);
    EXPECT_EQ(zone->GetWordRecords(), (std::vector<CZoneAnnotations::WordRecord>{{0, 0, 1, 0}}));
    EXPECT_EQ(zone->GetCursor().y, 1);
}

TEST_F(AnnotationTextGridTest, AClickWritesTheHomeAndALargeHomeIsValidated)
{
    const CSize w = cell();
    CZoneAnnotations* zone = writing(0, 0);
    ASSERT_TRUE(zone->IsLocked());
    // The extra pixel puts the point inside cell (3, 2) instead of on its border. The move only
    // places the cursor; the release makes that cell the home.
    zone->MouseChangeVariableValue(CPoint(3 * w.cx + 1, 2 * w.cy + 1));
    EXPECT_EQ(zone->GetCursor(), CPoint(3, 2));
    zone->MouseChangeVariableValueRelease(CPoint(3 * w.cx + 1, 2 * w.cy + 1));
    EXPECT_EQ(zone->GetHome(), CPoint(3, 2));
    EXPECT_EQ(setting(L"Home"), (2 << 16) | 3);

    entries.clear();
    zones.clear();
    // 5242890 is 80 * 65536 + 10, so row 80 and column 10. The zone has 40 rows, which brings the
    // row down to 39 and keeps the column.
    sysutil::WriteProfileInt(kSection, L"Home", 5242890);
    CZoneAnnotations* tall = annotations(CRect(0, 0, 400, 40 * w.cy));
    EXPECT_EQ(tall->GetHome(), CPoint(10, 39));
    EXPECT_EQ(tall->GetCursor(), CPoint(10, 39));
}

TEST_F(AnnotationTextGridTest, EachTypedCharacterPlaysTheMenuSoundWhenAsked)
{
    ScratchFolder sounds;
    const std::string samples(64, '\x11');
    // A 16-bit mono PCM WAV of the samples.
    auto le = [](std::uint32_t value, int bytes) {
        std::string text;
        for (int i = 0; i < bytes; ++i)
            text += static_cast<char>((value >> (8 * i)) & 0xFF);
        return text;
    };
    const std::string body = "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(8000, 4) + le(16000, 4) + le(2, 2) +
                             le(16, 2) + "data" + le(static_cast<std::uint32_t>(samples.size()), 4) + samples;
    // The size after RIFF counts what follows it: 36 bytes of headers and 64 of samples, so 100.
    sounds.write("Windows XP Menu Command.wav", "RIFF" + le(static_cast<std::uint32_t>(body.size()), 4) + body);
    WaveOutMemorySink sink{true};
    platform::setSystemSoundFolder(sounds.path().string());
    platform::setWaveOutBackend(&sink);

    CZoneAnnotations* zone = writing();
    type(zone, "a");
    // The condition is never met, so the event loop runs for the full 100 ms and a sound started
    // by mistake would have time to arrive.
    runQtUntil([] { return false; }, 100);
    EXPECT_EQ(sink.device(), nullptr) << "silent unless the profile asks";

    setting(L"PlaySound", 1);
    type(zone, "b");
    EXPECT_TRUE(runQtUntil([&] { return sink.device() && sink.device()->played() == samples; }));
    press(zone, Qt::Key_Left);
    press(zone, Qt::Key_Backspace);
    runQtUntil([] { return false; }, 100);
    EXPECT_EQ(sink.device()->played(), samples) << "once for the character, not for other keys";

    // The sound is stopped before its backend is taken away, and both settings are reset because
    // the sink and the folder end with this test.
    platform::PlaySound(nullptr, 0);
    platform::setWaveOutBackend(nullptr);
    platform::setSystemSoundFolder("");
}

TEST_F(AnnotationTextGridTest, TheFontDialogWritesTheChoiceOnlyOnOk)
{
    CZoneAnnotations* zone = annotations();
    CFontDialog::Request asked;
    CFontDialog::SetAnswerer([&](const CFontDialog::Request& request) -> std::optional<CFontDialog::Choice> {
        // The request is copied so that it can be checked after the dialog has returned; an empty
        // answer stands for Cancel.
        asked = request;
        return std::nullopt;
    });
    EXPECT_TRUE(zone->HasPropertiesDlg());
    EXPECT_EQ(zone->ShowPropertiesDlg(), 2);
    EXPECT_EQ(std::wstring(asked.font.lfFaceName), L"Arial Narrow");
    EXPECT_EQ(asked.font.lfWeight, FW_BOLD);
    // The default size is 14 points, turned into pixels at the screen's resolution; the negative
    // sign asks for character height rather than cell height.
    EXPECT_EQ(asked.font.lfHeight, -(14 * CClientDC(&host).GetDeviceCaps(LOGPIXELSY) / 72));
    EXPECT_EQ(asked.colour, 12632256u);
    EXPECT_NE(asked.flags & CF_EFFECTS, 0u);
    EXPECT_EQ(setting(L"FontSize"), -12345) << "cancel writes nothing";

    // Face and style share one string: the trailing Italic is split off into the font's flag, and
    // without Bold the weight is normal. On OK the chosen style is appended to the face again.
    sysutil::WriteProfileStringW(kSection, L"FontFace", L"Liberation Serif Italic");
    CFontDialog::SetAnswerer([&](const CFontDialog::Request& request) -> std::optional<CFontDialog::Choice> {
        asked = request;
        return CFontDialog::Choice{L"Liberation Sans", 120, FW_BOLD, true, RGB(1, 2, 3)};
    });
    EXPECT_EQ(zone->ShowPropertiesDlg(), 2);
    EXPECT_EQ(std::wstring(asked.font.lfFaceName), L"Liberation Serif");
    EXPECT_EQ(asked.font.lfItalic, 1);
    EXPECT_EQ(asked.font.lfWeight, FW_NORMAL);
    EXPECT_EQ(sysutil::GetProfileStringW(kSection, L"FontFace", L""), L"Liberation Sans Bold Italic");
    // The dialog answers in tenths of a point, so 120 is stored as 12.
    EXPECT_EQ(setting(L"FontSize"), 12);
    EXPECT_EQ(setting(L"FontColor"), static_cast<int>(RGB(1, 2, 3)));
    // The answerer refers to a local of this test and must not outlive it.
    CFontDialog::SetAnswerer({});
}

TEST_F(AnnotationTextGridTest, ASuggestionOnALostRowGoesWithIt)
{
    setting(L"AutoComplete", 1);
    CZoneAnnotations* zone = writing(0, 5);
    zone->OnChangePreset(preset(L"<annotation name=\"Liver\"/>"));
    type(zone, "li");
    ASSERT_TRUE(zone->IsSuggesting());
    // Only rows 0 and 1 remain, so the suggestion on row 5 has no cell left.
    zone->SetWindowPos(nullptr, 0, 0, 400, 2 * cell().cy, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_FALSE(zone->IsSuggesting());
    press(zone, Qt::Key_Return);
    // Had the suggestion survived, Return would have written its word into the grid. Instead the
    // cursor keeps column 2 on the empty last row, and both rows stay blank.
    EXPECT_EQ(zone->GetCursor(), CPoint(2, 1)) << "a plain new line, kept on the last row";
    EXPECT_EQ(text(zone, 0), L"");
    EXPECT_EQ(text(zone, 1), L"");
}
