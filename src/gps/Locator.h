#pragma once

#include "gps/IOrganRegister.h"

#include <string>

// The one-point registration scheme "Scheme1P": the operator marks one
// landmark of the organ with the probe, whose position becomes the
// registration origin. Marks of earlier studies are carried over by
// translation only.
class GLocator : public IOrganRegister {
public:
    static constexpr const wchar_t* kSection = L"Settings\\GPSTracking";

    GLocator();
    GLocator(const GLocator& other);
    GLocator& operator=(const GLocator& other);
    ~GLocator() override;

    std::wstring ToString() const override;
    void LoadScheme(const CEntity& registration) override;
    bool IsEqualToActiveScheme() const override;
    using IOrganRegister::IsEqualToActiveScheme;
    CString LoadedSchemeToString() const override;
    CString ActiveSchemeToString() const override;
    void ApplyLoadedScheme() const override;
    void Reset() override;
    bool StoreRegistrationData(CEntity& organ) override;
    void SetPriorRegistrationInfo(const CEntity& organ) override;
    void TransformLocation(const CEntity& mark, CGpsMark& out) const override;
    unsigned GetOrganPoints(std::vector<CGpsMark>& points) const override;
    unsigned CountOrganPoints() const override;
    CString GetGuide() const override;
    XVector3by1 GetOriginPosition() const override;
    bool IsDone() const override;
    bool IsStarted() const override;
    void Start() override;
    void Next(const CGpsMark& mark) override;
    void Finish() override;
    void Cancel() override;

    void SetOriginPosition(double x, double y, double z);
    XVector3by1 GetLandmarkOrientation() const { return m_landmarkOrientation; }
    void SetLandmarkOrientation(double a, double e, double r);
    bool IsValid() const { return !m_version.empty(); }
    bool operator<(const GLocator& other) const { return m_version < other.m_version; }

    // Profile values of the current organ.
    static CString OrganName();
    static CString ActiveScheme(const wchar_t* defaultValue);
    static CString OrganValue(const wchar_t* scheme, const wchar_t* point);
    static void WriteOrganValue(const wchar_t* scheme, const wchar_t* point, const CString& value);

protected:
    virtual void ResetPrivate();
    void CopyCommon(const GLocator& other);
    // The organ's Registration element, emptied and marked with the
    // scheme; empty when the organ element is.
    CEntity PrepareRegistration(CEntity& organ, const wchar_t* scheme) const;
    // The entry's Registration element when it was made with this scheme,
    // after the transformation was set back to none; empty otherwise.
    CEntity PriorRegistration(const CEntity& organ);
    static CEntity WritePoint(const CEntity& registration, int index, const CString& name, const CGpsMark& mark,
                              const XVector3by1* angles);
    // Position and fiducial snapshot of a Point; a reset mark when missing.
    static CGpsMark ReadPoint(const CEntity& point);
    static CString PointText(const CGpsMark& point);

    std::wstring m_version;
    XMatrix3by3 m_rotation;
    CGpsMark m_priorPoint;
    CGpsMark m_currentPoint;

private:
    int32_t m_state = 0;
    CString m_landmarkName;
    XVector3by1 m_landmarkOrientation;
};
