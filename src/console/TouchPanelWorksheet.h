#pragma once

#include "Presets/IVariableConsumer.h"
#include "console/TouchPanel.h"
#include "foundation/kvzXMLFile.h"
#include "foundation/kvzXMLNode.h"
#include "platform/CString.h"
#include "platform/CStringArray.h"
#include "platform/gui/GdiTypes.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CModeVariableCollection;
class CQPrint;
class CXListCtrl;

// The current study's worksheet for the active application and preset: one
// list per worksheet section, one section per page, with check boxes, radio
// choices, drop-down choices and a notes cell. Every edit goes at once into
// the study document held in memory; the page saves it when it hides and
// before it hands over to the report or to printing.
class CTouchPanelWorksheet : public CTouchPanel, public IVariableConsumer {
public:
    static constexpr int kPanelType = 18;
    // Child ids of the page's own buttons.
    static constexpr UINT kScrollDownId = 201;
    static constexpr UINT kScrollUpId = 202;
    static constexpr UINT kReportId = 203;
    static constexpr UINT kPrintId = 204;
    static constexpr UINT kAllNegativeId = 205;
    // Command codes of WM_APP + 2 to the main window.
    static constexpr WPARAM kReportCode = 28;
    static constexpr WPARAM kPrintCode = 80;
    static constexpr WPARAM kStudySavedCode = 101;

    CTouchPanelWorksheet();
    ~CTouchPanelWorksheet() override;

    void serialize(CWnd* parent, const kvzXMLNode& element) override;
    void Show(int show, bool force, CBitmap* background, bool notify) override;
    void OnChangePreset(const PresetUtility::PresetAssignment& assignment) override;

    // Prepares the current template and builds its lists.
    void Load();
    void Reset();
    // Saves a modified worksheet into the study and tells the main window.
    void Store();
    // Prints every list into a print job the caller started.
    bool Print(CQPrint& print);
    // The All Negative command.
    void SetDefaults();
    void UpdateButtonLabel(int applicationId);
    // Reads (false) or writes (true) the notes record of the study.
    CString Share(bool write);

    static void ResolveSectionRefs(kvzXMLNode& worksheetTemplate);
    static void RemoveEmptyEntries(kvzXMLNode& worksheetTemplate);

    bool HasTemplate() const { return m_hasTemplate; }
    bool IsModified() const { return m_modified; }
    const kvzXMLNode& GetCurrentTemplate() const { return m_template; }
    const std::vector<std::unique_ptr<CXListCtrl>>& GetLists() const { return m_lists; }
    CTouchButton* GetPageButton(UINT id) const;

protected:
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnPageChange() override;
    void OnPageChanging() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // Template choice, preparation and the merge with the study's copy.
    bool prepareTemplate();
    std::wstring studyFile() const;
    void saveWorksheet(const std::wstring& path);

    // Lists.
    void AddSection(const kvzXMLNode& section);
    void addCheckCells(CXListCtrl& list, const kvzXMLNode& section, int columns);
    void addRadioCells(CXListCtrl& list, const kvzXMLNode& section, int columns);
    void addDropCells(CXListCtrl& list, const kvzXMLNode& section, int columns);
    void addNotesCell(CXListCtrl& list, kvzXMLNode section, int rowHeight);
    void setCellElement(CXListCtrl& list, int row, int column, const kvzXMLNode& element);
    kvzXMLNode cellElement(const CXListCtrl& list, int row, int column) const;
    CXListCtrl* currentList() const;
    void hideKeyboard() const;
    void createButtons(int textStyle);
    void scroll(int direction);
    void defaultRadioGroup(CXListCtrl& list, int row, int column, const std::wstring& value);

    // List notifications.
    LRESULT listNotification(UINT message, int row, int column, int listId);
    void OnEditEnd(CXListCtrl& list, int row, int column, kvzXMLNode element);
    void OnComboSelection(CXListCtrl& list, int row, int column, kvzXMLNode element);
    void OnCheckboxClicked(CXListCtrl& list, int row, int column, kvzXMLNode element);
    void OnRadioClicked(CXListCtrl& list, int row, int column, kvzXMLNode element);

    // The collection the page follows the presets of, and leaves at the end.
    CModeVariableCollection* m_presetSource = nullptr;
    kvzXMLFile m_study;
    kvzXMLFile m_schema;
    kvzXMLNode m_template;
    CRect m_listArea;
    int m_shownList = 0;
    std::vector<std::unique_ptr<CXListCtrl>> m_lists;
    std::map<int, std::wstring> m_sectionNames;
    std::wstring m_templatePath;
    bool m_modified = false;
    bool m_hasTemplate = false;
    std::vector<std::unique_ptr<CStringArray>> m_optionLists;
    // A cell's user value is 32 bits wide and cannot hold an element's
    // handle here: the cell keeps the handle's place in this table plus one.
    std::vector<unsigned long> m_cellElements;
    ButtonPtr m_scrollDown;
    ButtonPtr m_scrollUp;
    ButtonPtr m_report;
    ButtonPtr m_print;
    ButtonPtr m_allNegative;
};
