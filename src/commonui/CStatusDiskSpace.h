#pragma once

#include "commonui/LiveStatusItem.h"
#include "commonui/Repeater.h"
#include "utility/FileSize.h"

#include <functional>
#include <memory>
#include <string>

// A pie of the free space on the patient-data drive; warns the operator
// once the free space falls below 30 GB.
class CStatusDiskSpace : public LiveStatusItem<CStatusDiskSpace> {
public:
    // The volume queries, replaceable for tests; kvz::FileSize's by default.
    using SizeQuery = std::function<kvz::FileSize(const std::wstring& path)>;
    static void setSizeQueries(SizeQuery freeSpace, SizeQuery diskSize);

    static std::unique_ptr<IStatusItem> createInstance();
    ~CStatusDiskSpace() override;

    // Updates now and then every 30 s.
    void login() override;
    void update();

    int freePercentage() const { return m_freePercentage; }
    int freeGigabytes() const { return m_freeGigabytes; }

protected:
    void updateVisibleState() override;
    bool isVisible() const override { return m_shown || m_freeGigabytes < 30; }
    int drawIcon(const CRect& rect, Gdiplus::Graphics& graphics) const override;

private:
    CStatusDiskSpace() = default;
    std::wstring getPath() const;
    // The free percentage, or -1 when the sizes cannot be read.
    int computeFreeSpace();

    Repeater m_repeater;
    std::atomic<int> m_freePercentage{-1};
    std::atomic<int> m_freeGigabytes{0};
    std::atomic<bool> m_shown{false};
};
