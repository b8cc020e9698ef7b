// The text grid of the annotations zone: typing, word suggestions,
// insertion, undo by word records, the home cell and drawing.
#include "Zones/CZoneAnnotations.h"

#include "platform/SystemSounds.h"
#include "platform/gui/CDC.h"
#include "platform/gui/InputMessages.h"
#include "sysutil/sysutil.h"

#include <algorithm>
#include <cwctype>

namespace {

constexpr const wchar_t* kTextSettings = L"Settings\\Annotations";
constexpr COLORREF kSuggestionColour = RGB(50, 170, 220);
constexpr int kPageRows = 4;

bool capitalizing()
{
    return sysutil::GetProfileIntW(kTextSettings, L"CapitalizeAnnotations", 0) != 0;
}

// Maps character by character, so the length stays the same and cell positions computed from it
// hold.
std::wstring upperCased(std::wstring text)
{
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towupper(c));
    return text;
}

// An empty prefix would match every word, which is why SearchWord turns it away beforehand.
bool startsWithNoCase(const std::wstring& word, const std::wstring& prefix)
{
    if (word.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::towupper(word[i]) != std::towupper(prefix[i]))
            return false;
    return true;
}

} // namespace

// The order matters: the width and height of a W become the cell size, which both the capture
// rectangles and the grid are computed from. Without a created font the cell is zero and
// ResizeGrid leaves the rows alone.
void CZoneAnnotations::OnSize(UINT type, int cx, int cy)
{
    CZoneOnDisplay::OnSize(type, cx, cy);
    const CSize w = m_textFont.IsCreated() ? m_textFont.textExtent(L"W") : CSize(0, 0);
    m_cell = w;
    SetCaptureRects();
    SignalCapturePlacement();
    ResizeGrid();
}

void CZoneAnnotations::ResizeGrid()
{
    // Without a cell size there is no grid to fit: the text stays as it was.
    if (m_cell.cx > 0 && m_cell.cy > 0) {
        const int rows = m_clientRect.Height() / m_cell.cy;
        const int columns = m_clientRect.Width() / m_cell.cx;
        if (rows != static_cast<int>(m_rows.size())) {
            m_rowFlags.resize(rows, false);
            m_rows.resize(rows, std::wstring(columns, L' '));
            // The resize above gives the new width only to rows it adds, so the kept ones are cut
            // or padded here.
            for (std::wstring& row : m_rows)
                row.resize(columns, L' ');
            // Records that start outside the grid can no longer be undone. One that merely ends
            // outside is kept, as DeleteLastWord clips its end.
            std::erase_if(m_records, [&](const WordRecord& r) { return r.row > rows - 1 || r.start > columns - 1; });
            // A suggestion on a lost row has no cells left to be accepted into.
            if (m_suggestionCell.y > rows - 1)
                DropSuggestion();
        }
    }
    Validate(m_cursor);
    Validate(m_home);
}

// Brings a cell into the grid and makes sure that there is a row to index. Methods call it before
// they use m_cursor and again after moving it, so they may compute positions past the edge and
// leave the clamping to this one.
void CZoneAnnotations::Validate(CPoint& cell)
{
    if (m_rows.empty()) {
        m_rows.emplace_back(L" ");
        m_rowFlags.push_back(false);
    }
    const int lastColumn = static_cast<int>(m_rows.front().size()) - 1;
    cell.x = std::clamp(static_cast<int>(cell.x), 0, std::max(lastColumn, 0));
    cell.y = std::clamp(static_cast<int>(cell.y), 0, static_cast<int>(m_rows.size()) - 1);
}

// The flag lets DrawGrid skip blank rows, so it has to be renewed after cells are blanked. Code
// that has just written text may simply set it.
void CZoneAnnotations::RecomputeRowFlag(int row)
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return;
    m_rowFlags[row] = m_rows[row].find_first_not_of(L' ') != std::wstring::npos;
}

// The stored end is exclusive: start 4 and length 7 give an end of 11.
void CZoneAnnotations::PushRecord(int start, int row, int length)
{
    m_records.push_back(WordRecord{start, row, start + length, 0});
}

// Walks left to the nearest blank and returns what lies between: with the cursor at column 8
// behind "LEFT KID" the result is "KID". Behind a blank or at column 0 it is empty.
std::wstring CZoneAnnotations::PrefixLeftOfCursor() const
{
    const std::wstring& row = m_rows[m_cursor.y];
    const int end = std::min(static_cast<int>(m_cursor.x), static_cast<int>(row.size()));
    int begin = end;
    while (begin > 0 && row[begin - 1] != L' ')
        --begin;
    return row.substr(begin, end - begin);
}

// Finds the column under which a new line should begin. Single blanks belong to the block; two in
// a row end it.
int CZoneAnnotations::BlockStartColumn() const
{
    // Two blanks in front stand for the row's start, so that a block at the
    // row's beginning is found the same way as one after a gap.
    const std::wstring text = L"  " + m_rows[m_cursor.y];
    const int cursor = std::min(static_cast<int>(m_cursor.x), static_cast<int>(m_rows[m_cursor.y].size())) + 2;
    // A hit at j means blanks in row columns j-2 and j-1, so j is already the block's first column
    // in the row. For "ab  cd" with the cursor at 6 the hit is at 4, where the c stands.
    for (int j = cursor - 2; j >= 0; --j)
        if (text[j] == L' ' && text[j + 1] == L' ')
            return j;
    return 0;
}

// Picks the m_matchIndex-th word that begins with the prefix, where -1 means that no suggestion is
// showing. With next set, each call goes one match further: three matching words give 0, 1, 2,
// then a failed call that returns the index to -1, so the following call starts again at 0. An
// empty prefix leaves the index untouched.
bool CZoneAnnotations::SearchWord(const std::wstring& prefix, bool next)
{
    if (prefix.empty())
        return false;
    if (next || m_matchIndex == -1)
        ++m_matchIndex;
    int match = 0;
    for (const std::wstring& word : m_words) {
        if (!startsWithNoCase(word, prefix))
            continue;
        if (match == m_matchIndex) {
            m_suggestion = capitalizing() ? upperCased(word) : word;
            return true;
        }
        ++match;
    }
    m_matchIndex = -1;
    return false;
}

// Enter (13) and Backspace (8) have their own handling and other control characters are dropped.
// Tab is among these, as OnKeyDown uses it to step through suggestions.
void CZoneAnnotations::OnChar(UINT character, UINT, UINT)
{
    if (m_textMode) {
        if (character == 13)
            AcceptSuggestionOrNewLine();
        else if (character == 8)
            Backspace();
        else if (character > 31)
            TypeCharacter(static_cast<wchar_t>(character));
    } else if (m_arrowMode && character == 8) {
        DeleteArrows(false);
    }
    if (!m_arrowMode)
        SnapMouseToCursor();
}

// Enter has two meanings, decided by whether a suggestion is showing. Without one, the cursor goes
// to the next row below the start of the current block, and on the last row the clamp keeps it
// there. With one, the word is written from its own cell on, over the prefix already typed.
void CZoneAnnotations::AcceptSuggestionOrNewLine()
{
    Validate(m_cursor);
    if (m_matchIndex == -1) {
        m_cursor = CPoint(BlockStartColumn(), m_cursor.y + 1);
    } else {
        std::wstring& row = m_rows[m_suggestionCell.y];
        for (std::size_t i = 0; i < m_suggestion.size(); ++i) {
            const std::size_t at = static_cast<std::size_t>(m_suggestionCell.x) + i;
            // The part of a word that runs past the row's end is lost; it does not wrap.
            if (at < row.size())
                row[at] = m_suggestion[i];
        }
        RecomputeRowFlag(m_suggestionCell.y);
        const int length = static_cast<int>(m_suggestion.size());
        // The record spans the whole word including the typed prefix, so one Delete blanks all of
        // it.
        PushRecord(m_suggestionCell.x, m_suggestionCell.y, length);
        // The extra column leaves a gap before the next word. The suggestion's cell is read here,
        // ahead of dropping the suggestion.
        m_cursor = CPoint(m_suggestionCell.x + length + 1, m_suggestionCell.y);
        DropSuggestion();
    }
    Validate(m_cursor);
    if (GetSafeHwnd())
        Invalidate();
}

void CZoneAnnotations::TypeCharacter(wchar_t character)
{
    Validate(m_cursor);
    std::wstring& row = m_rows[m_cursor.y];
    // A row may have no columns at all when the zone is narrower than a cell. Column 0 then passes
    // Validate without existing.
    if (m_cursor.x >= static_cast<int>(row.size()))
        return;
    DropSuggestion();
    if (capitalizing())
        character = static_cast<wchar_t>(std::towupper(character));
    if (sysutil::GetProfileIntW(kTextSettings, L"AutoComplete", 0) != 0) {
        // The new character is not in the row yet, so it is appended to the prefix by hand.
        const std::wstring prefix = PrefixLeftOfCursor() + character;
        if (SearchWord(prefix, false)) {
            m_prefixLength = static_cast<int>(prefix.size());
            // The cursor still stands on the cell of the new character, hence the plus one: at
            // column 7 with a prefix of 3 the word starts at 5. The Tab key searches with the
            // cursor already behind the prefix and needs no such correction.
            m_suggestionCell = CPoint(m_cursor.x - m_prefixLength + 1, m_cursor.y);
        }
    }
    row[m_cursor.x] = character;
    // Typed characters are recorded singly, so Delete takes them back one at a time.
    PushRecord(m_cursor.x, m_cursor.y, 1);
    if (sysutil::GetProfileIntW(kTextSettings, L"PlaySound", 0) != 0)
        platform::PlaySound(L"Windows XP Menu Command.wav", platform::SND_ALIAS | platform::SND_ASYNC);
    m_rowFlags[m_cursor.y] = true;
    // At the row's end typing continues in the next row. In the very last cell the cursor stays
    // put, and the next character overwrites the one there.
    if (m_cursor.x + 1 < static_cast<int>(row.size()))
        m_cursor.x += 1;
    else if (m_cursor.y + 1 < static_cast<int>(m_rows.size()))
        m_cursor = CPoint(0, m_cursor.y + 1);
    Validate(m_cursor);
    if (GetSafeHwnd())
        Invalidate();
}

void CZoneAnnotations::Backspace()
{
    Validate(m_cursor);
    // Steps to one column past the end of the row above, so that the common decrement below lands
    // on its last cell: 40 becomes 39 in a row of 40.
    if (m_cursor.x == 0 && m_cursor.y > 0)
        m_cursor = CPoint(static_cast<int>(m_rows[m_cursor.y - 1].size()), m_cursor.y - 1);
    if (m_cursor.x <= 0)
        return;
    DropSuggestion();
    m_cursor.x -= 1;
    m_rows[m_cursor.y][m_cursor.x] = L' ';
    RecomputeRowFlag(m_cursor.y);
    if (GetSafeHwnd())
        Invalidate();
}

// Handles the keys that edit or move without producing a character. Moves towards an edge are
// passed on as zero, while the page keys rely on the clamp in MoveCursor.
void CZoneAnnotations::OnKeyDown(UINT key, UINT, UINT)
{
    if (!m_textMode)
        return;
    Validate(m_cursor);
    switch (key) {
    case VK_TAB: {
        const std::wstring prefix = PrefixLeftOfCursor();
        if (SearchWord(prefix, true)) {
            m_prefixLength = static_cast<int>(prefix.size());
            m_suggestionCell = CPoint(m_cursor.x - m_prefixLength, m_cursor.y);
        }
        break;
    }
    case VK_HOME:
        GoHome();
        break;
    case VK_LEFT:
        MoveCursor(m_cursor.x >= 1 ? -1 : 0, 0);
        break;
    case VK_RIGHT:
        MoveCursor(m_cursor.x < static_cast<int>(m_rows[m_cursor.y].size()) - 1 ? 1 : 0, 0);
        break;
    case VK_UP:
        MoveCursor(0, m_cursor.y > 0 ? -1 : 0);
        break;
    case VK_DOWN:
        MoveCursor(0, m_cursor.y < static_cast<int>(m_rows.size()) - 1 ? 1 : 0);
        break;
    case VK_PRIOR:
        MoveCursor(0, -kPageRows);
        break;
    case VK_NEXT:
        MoveCursor(0, kPageRows);
        break;
    case VK_DELETE:
        DeleteLastWord();
        break;
    default:
        break;
    }
    if (GetSafeHwnd())
        Invalidate();
    if (!m_arrowMode)
        SnapMouseToCursor();
}

// A zero move returns early, so pressing an arrow key against the edge keeps the current
// suggestion. A real move drops it, because it belongs to the old position.
void CZoneAnnotations::MoveCursor(int columns, int rows)
{
    if (columns == 0 && rows == 0)
        return;
    m_cursor.Offset(columns, rows);
    DropSuggestion();
    Validate(m_cursor);
}

bool CZoneAnnotations::InsertWord(int index)
{
    if (index < 0 || index >= static_cast<int>(m_words.size()))
        return false;
    return InsertWord(m_words[index]);
}

// The word travels to InsertWordFinalize through m_pendingWord, which is emptied afterwards. Arrow
// mode is left first. The result is true even if the row's end cut the word short.
bool CZoneAnnotations::InsertWord(const std::wstring& word)
{
    if (m_arrowMode)
        TextMode();
    m_pendingWord = word;
    InsertWordFinalize();
    SnapMouseToCursor();
    m_pendingWord.clear();
    return true;
}

// Parks a word under a fresh number, so that a caller can pass just the number and have the word
// inserted later.
long CZoneAnnotations::HandOverWord(const std::wstring& word)
{
    const long token = m_nextToken++;
    m_handedOver[token] = word;
    return token;
}

bool CZoneAnnotations::InsertHandedOverWord(long token)
{
    const auto found = m_handedOver.find(token);
    if (found == m_handedOver.end())
        return false;
    // The word is copied before the entry is erased, since erasing destroys the original. Each
    // token therefore works once, and a second use returns false.
    const std::wstring word = found->second;
    m_handedOver.erase(found);
    return InsertWord(word);
}

// Writes over the cells from the cursor on, without shifting what follows. Behind "LEFT" at column
// 4, "KIDNEY" becomes " KIDNEY" with 7 characters: the record covers columns 4 to 10, column 11 is
// blanked and the cursor goes to 12.
void CZoneAnnotations::InsertWordFinalize()
{
    Validate(m_cursor);
    std::wstring& row = m_rows[m_cursor.y];
    std::wstring text = m_pendingWord;
    if (m_cursor.x > 0 && row[m_cursor.x - 1] != L' ')
        text.insert(text.begin(), L' ');
    if (capitalizing())
        text = upperCased(text);
    // The closing blank separates the word from older text to its right. It is left out of the
    // recorded length.
    const std::wstring written = text + L' ';
    for (std::size_t i = 0; i < written.size(); ++i) {
        const std::size_t at = static_cast<std::size_t>(m_cursor.x) + i;
        if (at >= row.size())
            break;
        row[at] = written[i];
    }
    m_rowFlags[m_cursor.y] = true;
    const int length = static_cast<int>(text.size());
    PushRecord(m_cursor.x, m_cursor.y, length);
    m_cursor.x += length + 1;
    Validate(m_cursor);
    if (!m_arrowMode)
        SnapMouseToCursor();
    if (GetSafeHwnd())
        Invalidate();
}

// Undoes the newest record by blanking its cells and putting the cursor back at its start. Text
// that the word had overwritten does not come back. With no records left it does nothing.
void CZoneAnnotations::DeleteLastWord()
{
    if (m_records.empty())
        return;
    const WordRecord last = m_records.back();
    if (last.row >= 0 && last.row < static_cast<int>(m_rows.size())) {
        std::wstring& row = m_rows[last.row];
        const int end = std::min(last.end, static_cast<int>(row.size()));
        for (int column = std::max(last.start, 0); column < end; ++column)
            row[column] = L' ';
        RecomputeRowFlag(last.row);
    }
    m_cursor = CPoint(last.start, last.row);
    Validate(m_cursor);
    if (!m_arrowMode)
        SnapMouseToCursor();
    m_records.pop_back();
    if (GetSafeHwnd())
        Invalidate();
}

void CZoneAnnotations::Clear()
{
    DropSuggestion();
    for (std::wstring& row : m_rows)
        std::fill(row.begin(), row.end(), L' ');
    std::fill(m_rowFlags.begin(), m_rowFlags.end(), false);
    // The records point at cells that are now blank, so undo starts afresh.
    m_records.clear();
    m_cursor = m_home;
    if (!m_arrowMode)
        SnapMouseToCursor();
    if (GetSafeHwnd())
        Invalidate();
}

void CZoneAnnotations::SetHome()
{
    if (!m_textMode)
        return;
    m_home = m_cursor;
    Validate(m_home);
    // Packs both coordinates into one number, the row in the upper 16 bits: column 3 of row 2 is
    // stored as 131075.
    sysutil::WriteProfileInt(kTextSettings, L"Home", (m_home.y << 16) | (m_home.x & 0xFFFF));
}

void CZoneAnnotations::GoHome()
{
    m_cursor = m_home;
    DropSuggestion();
    Validate(m_cursor);
    if (!m_arrowMode)
        SnapMouseToCursor();
    if (GetSafeHwnd())
        Invalidate();
}

// Centres the character in its cell, as glyph widths differ: with cells 20 wide, an 8-pixel
// character in column 3 starts at 66.
void CZoneAnnotations::DrawCell(CDC* dc, wchar_t character, int column, int row)
{
    const std::wstring text(1, character);
    const int width = dc->GetTextExtent(text).cx;
    dc->TextOut(m_cell.cx / 2 + column * m_cell.cx - width / 2, row * m_cell.cy, text);
}

void CZoneAnnotations::DrawGrid(CDC* dc, bool mask)
{
    for (int row = 0; row < static_cast<int>(m_rows.size()); ++row) {
        if (!m_rowFlags[row])
            continue;
        for (int column = 0; column < static_cast<int>(m_rows[row].size()); ++column)
            if (m_rows[row][column] != L' ')
                DrawCell(dc, m_rows[row][column], column, row);
    }
    if (m_matchIndex != -1) {
        const int length = static_cast<int>(m_suggestion.size());
        // The suggestion is drawn over the grid's text, so the mask first whitens its cells to
        // keep old characters from showing through.
        if (mask)
            dc->FillSolidRect(CRect(m_suggestionCell.x * m_cell.cx, m_suggestionCell.y * m_cell.cy,
                                    (m_suggestionCell.x + length) * m_cell.cx, (m_suggestionCell.y + 1) * m_cell.cy),
                              RGB(255, 255, 255));
        for (int i = 0; i < length; ++i) {
            // The typed part keeps the current colour and the proposed rest changes to the
            // suggestion colour. Black text stays black throughout.
            if (i == m_prefixLength && dc->GetTextColor() != RGB(0, 0, 0))
                dc->SetTextColor(kSuggestionColour);
            DrawCell(dc, m_suggestion[i], m_suggestionCell.x + i, m_suggestionCell.y);
        }
    }
    if (!m_textMode)
        return;
    // On the last row the underline could fall below the zone, so it is held two pixels above the
    // bottom.
    const int y = std::min((m_cursor.y + 1) * m_cell.cy, m_clientRect.Height() - 2);
    dc->MoveTo(m_cursor.x * m_cell.cx, y);
    dc->LineTo((m_cursor.x + 1) * m_cell.cx, y);
}
