#pragma once

#include "Patient/IWorklistProvider.h"

#include <memory>
#include <string>

class CZentroaDb;

// The worklist source over the external PACS database: its worklist joined
// with its patients, in the columns of the worklist table ("pid",
// "accession", "lname", "fname", "exam_type", "studytime"). A study that
// ends is marked performed there. The query it reads is the current PACS
// query; every Refresh or Sort replaces it. GUI thread only; the statements
// run synchronously.
class CZentroaProvider : public IWorklistProvider {
public:
    static std::shared_ptr<CZentroaProvider> getInstance();
    static void destroyInstance();

    CZentroaProvider() = default;
    ~CZentroaProvider() override;

    void OnStudyEnded(const CEntity& patient, const CEntity& study) override;
    void Refresh() override;
    std::wstring GetName() override { return L"Zentroa"; }
    int GetType() override { return 1; }

    int Sort(int column, int ascending) override;
    int Find(int column, const std::wstring& text, int start) override;
    int GetCount() const override;
    IndexValue GetValue(int row, const IndexValue& column) const override;
    int IsProcessing() const override { return 0; }
    void FillRecords(int row, CEntity& patient, CEntity& study, int current) const override;
    std::wstring GetFieldName(unsigned column) const override;
    int GetFieldOrdinal(const std::wstring& name) const override;
    int Query(const CEntity& query) override;
    int CanDelete() const override { return 0; }

private:
    // Replaces the current PACS query by one on the statement and tells the
    // consumers.
    void reopen(const std::wstring& statement);

    CZentroaDb* m_query = nullptr;

    static std::shared_ptr<CZentroaProvider> m_instance;
};
