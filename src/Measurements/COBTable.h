#pragma once

#include "foundation/CValue.h"
#include "platform/CString.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CEntity;

// The obstetric age or growth tables of every author, one file per author,
// read from the ObTables and UserObTables folders and kept in memory. Lookups
// never report an error: no table or no point gives 0 with unit 0.
class COBTable {
public:
    using CStringArray = std::vector<CString>;

    COBTable();
    COBTable(const COBTable&) = delete;
    COBTable& operator=(const COBTable&) = delete;
    virtual ~COBTable();

    void Clear();
    // Does not clear: an author whose file passes replaces the one present.
    void Load(bool age);

    CValue GetValue(const wchar_t* measurement, const CValue& input, const wchar_t* author, CValue* low,
                    CValue* high, bool reverse) const;
    CString GetRangeText(const wchar_t* measurement, const wchar_t* author, CValue* low, CValue* high) const;
    CValue GetPercentile(const wchar_t* author, const wchar_t* measurement, const CValue& age,
                         const CValue& measured) const;
    CValue GetMinInput(const wchar_t* measurement, const wchar_t* author) const;
    CValue GetMaxInput(const wchar_t* measurement, const wchar_t* author) const;
    static CValue GetEFWRange(const CString& name, CValue mean);

    CEntity GetTable(const wchar_t* measurement, const wchar_t* author, const CValue& input) const;
    // The author's index-th table (from 1) of the loaded kind.
    CEntity GetTable(const wchar_t* author, int index) const;

    static CString GetAuthor(const CEntity& table);
    void GetAuthors(CStringArray& out) const;
    void GetAuthorsByMmt(const CString& measurement, CStringArray& out) const;
    void GetMeasurements(const CString& author, CStringArray& out) const;
    CString GetReference(const CString& author, const CString& measurement) const;
    static CString GetReference(const CEntity& table);
    int IsTableHidden(const wchar_t* author, const wchar_t* measurement) const;

    // Writes the table turned round into the Dump folder as
    // "<author>_<measurement>.xml"; 0 when the table cannot be turned.
    int GenerateReverseLookupTable(const CString& author, const CString& measurement) const;

    int GetNumAuthors() const { return static_cast<int>(m_authors.size()); }
    bool IsAgeTable() const { return m_age; }
    bool IsGrowthTable() const { return !m_age; }

    // The standard normal distribution function and its inverse (0 outside
    // the open interval (0, 1)).
    static double Phi(double x);
    static double Quantile(double p);

private:
    struct Outputs {
        CValue* sd = nullptr;
        CValue* low = nullptr;
        CValue* high = nullptr;
        double measured = 0.0;
        bool wanted() const { return sd || low || high; }
    };

    void Load(const std::wstring& folder);
    const CEntity* Root(const std::wstring& author) const;
    CEntity MatchAgeTable(const std::vector<CEntity>& candidates, const std::wstring& measurement,
                          const CValue& input) const;
    CValue GetMean(const wchar_t* measurement, const CValue& input, const wchar_t* author, const Outputs& outputs,
                   bool reverse) const;
    CValue LookUpTable(const CEntity& table, const CValue& input, const Outputs& outputs, bool reverse) const;
    CValue LookUpEquation(const CEntity& equation, const std::wstring& measurement, const CValue& input,
                          const Outputs& outputs) const;
    double GetReverseSD(const CEntity& data, double a, double b) const;
    static double SolveFormula(const std::wstring& formula, double x);
    double SolveFormulaWithMultiVars(const CEntity& equation, const std::wstring& measurement, double x) const;
    CValue InputLimit(const wchar_t* measurement, const wchar_t* author, bool last) const;
    const wchar_t* Kind() const { return m_age ? L"age" : L"growth"; }

    std::map<std::wstring, std::unique_ptr<CEntity>> m_authors;
    bool m_age = false;
};
