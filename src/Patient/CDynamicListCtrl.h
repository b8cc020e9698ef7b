#pragma once

#include "Patient/CSortHeaderCtrl.h"
#include "Patient/IDataConsumer.h"
#include "platform/gui/CListCtrl.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class IDataProvider;
class IListCtrlCustomizer;

// The list of every patient screen that shows the rows of a data provider:
// a report list in owner-data mode that keeps no rows and asks the provider
// for each cell it draws. A customizer builds its columns, maps them to the
// provider's data columns and keeps their layout and sort.
//
// Its owner calls SetProvider, SetCustomizer, runs the provider's query and
// then OnDataChanged(-1); from then on the provider's notices keep the row
// count current. Everything runs on the GUI thread.
class CDynamicListCtrl : public CListCtrl, public IDataConsumer {
public:
    // A column map entry that maps a column to the data column of its own
    // index.
    static constexpr std::uint8_t kUnmapped = 255;

    CDynamicListCtrl();
    ~CDynamicListCtrl() override;

    // Leaves the old provider's consumers and joins the new one's; the row
    // count stays until OnDataChanged.
    void SetProvider(std::shared_ptr<IDataProvider> provider);
    IDataProvider* GetProvider() const { return m_provider.get(); }
    // Takes the customizer over (null: none). The old one saves its layout
    // (Detach) and goes before the new one builds its columns (Attach).
    void SetCustomizer(IListCtrlCustomizer* customizer);
    void SetColumnMap(int column, int dataColumn);
    // Shows the arrow of the direction on the column (none anywhere for
    // column -1); with notify the provider sorts by the column's data
    // column and the row count is read again.
    void Sort(int column, int ascending, bool notify);
    // -1 when no column is sorted; with mapped, the sorted column's map
    // entry.
    int GetSortColumn(bool mapped) const;
    // 1 when the sorted column shows the ascending arrow.
    int IsSortAscending() const;
    int GetSelectedItem() const;
    void DeleteAllColumns();
    // The column layout in a new block the caller frees with delete[];
    // null and 0 without a header.
    void GetHeaderState(std::uint8_t** data, int* length);
    // Applies a saved layout only when it fits the columns exactly; a
    // damaged or foreign one is ignored.
    void SetHeaderState(const std::uint8_t* data, int length);
    CSortHeaderCtrl& GetSortHeader() { return m_header; }

    // The row count: -1 asks the provider (0 without one); a negative count
    // empties the list.
    int OnDataChanged(int count) override;

    // What an empty list shows.
    virtual std::wstring GetEmptyText() const;
    // 0: column clicks do not sort.
    virtual int IsSortable() const { return 1; }

    // The message an empty list draws over its background and where:
    // false when the list is disabled or has rows (the plain erase runs).
    bool EmptyListMessage(std::wstring* text, CRect* rect) const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnCreate() override;
    void PreSubclassWindow() override;

private:
    void addListStyles();
    int dataColumnOf(int column) const;
    LRESULT cellText(NMLVDISPINFOW& request) const;
    LRESULT findRow(const NMLVFINDITEMW& find) const;
    void columnClicked(int column);
    bool eraseEmptyList(CDC& dc);

    CSortHeaderCtrl m_header;
    int m_sortColumn = -1;
    std::shared_ptr<IDataProvider> m_provider;
    std::array<std::uint8_t, 256> m_columnMap;
    std::unique_ptr<IListCtrlCustomizer> m_customizer;
};
