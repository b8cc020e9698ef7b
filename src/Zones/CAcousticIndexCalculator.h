#pragma once

#include "actions/ActionEnums.h"
#include "foundation/CEntity.h"
#include "platform/CString.h"

class VariableReader;

// The acoustic output indices of the current acquisition: the mechanical
// index (MI) and the thermal indices for soft tissue (TIS), bone (TIB) and
// cranial bone (TIC). acoustic.xml in the Settings folder gives, per probe,
// imaging mode and index, a maximum and piecewise-linear correction factors
// over the acquisition settings; the calculator combines them by fixed
// formulas. A negative index is not available.
class CAcousticIndexCalculator {
public:
    // One linear piece of a coefficient: the bounds as tested (negated for
    // the power coefficient), then slope and intercept.
    struct indexCoeff {
        double lower = 0;
        double upper = 0;
        double slope = 0;
        double c = 0;
    };

    // Loads acoustic.xml once.
    CAcousticIndexCalculator();
    // Share the loaded document.
    CAcousticIndexCalculator(const CAcousticIndexCalculator& other) = default;
    CAcousticIndexCalculator& operator=(const CAcousticIndexCalculator& other) = default;
    virtual ~CAcousticIndexCalculator() = default;

    // The indices of the current mode, from the table of the mode it maps
    // to (Triplex: the larger of the colour and Doppler values). Outputs the
    // table mode does not compute keep what the caller put in them.
    void FindModeIndices(const VariableReader& reader, int probeId, imagingMode mode, double& mi, double& tis,
                         double& tib, double& tic) const;
    // The indices of one table mode, from the nine acquisition variables.
    void CalculateModeIndices(const VariableReader& reader, int probeId, imagingMode mode, double& mi, double& tis,
                              double& tib, double& tic) const;

protected:
    int LoadDataSource();
    double calculateMI(const CEntity& root, int probeId, imagingMode mode, double focus, double frequency,
                       double power) const;
    double calculateTIM(const CEntity& root, const CString& type, int probeId, imagingMode mode, double power) const;
    double calculateTIColor(const CEntity& root, const CString& type, int probeId, imagingMode mode, double focus,
                            double frequency, double power, double frameRate) const;
    double calculateTIPW(const CEntity& root, const CString& type, int probeId, imagingMode mode, double gate,
                         double frequency, double power, double prf) const;
    double convertPowerToScreen(double power) const { return 30 - 2 * power; }
    bool findCoeff(const CEntity& index, const CString& type, double x, indexCoeff& coeff) const;

private:
    // The index element of the probe, mode and index type; empty when absent.
    CEntity indexElement(const CEntity& root, int probeId, imagingMode mode, const CString& type) const;
    // slope × x + c of the piece that holds x; 1 without one.
    double factor(const CEntity& index, const wchar_t* type, double x) const;

    CEntity m_root;
};
