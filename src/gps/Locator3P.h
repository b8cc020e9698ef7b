#pragma once

#include "gps/Locator.h"

#include <vector>

// The three-point registration scheme "Scheme3P": the operator marks three
// landmarks of the organ in order; the first is the registration origin,
// and marks of earlier studies are carried over by the rigid motion that
// takes the earlier landmarks onto the current ones.
class GLocator3P : public GLocator {
public:
    GLocator3P();
    GLocator3P(const GLocator3P& other);
    GLocator3P& operator=(const GLocator3P& other);
    ~GLocator3P() override;

    std::wstring ToString() const override;
    void LoadScheme(const CEntity& registration) override;
    CString LoadedSchemeToString() const override;
    CString ActiveSchemeToString() const override;
    void ApplyLoadedScheme() const override;
    bool StoreRegistrationData(CEntity& organ) override;
    void SetPriorRegistrationInfo(const CEntity& organ) override;
    unsigned GetOrganPoints(std::vector<CGpsMark>& points) const override;
    unsigned CountOrganPoints() const override;
    CString GetGuide() const override;
    bool IsDone() const override;
    bool IsStarted() const override;
    void Start() override;
    void Next(const CGpsMark& mark) override;
    void Finish() override;

protected:
    void ResetPrivate() override;

private:
    static constexpr size_t kPoints = 3;

    // The profile name of point n (1 to 3) of the current organ.
    static CString PointName(int n);
    bool HasAllPoints() const;

    int32_t m_step = 0;
    std::vector<CGpsMark> m_points;
};
