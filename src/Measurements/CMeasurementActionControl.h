#pragma once

class CAutoTraceMeasurementActionControl;
class CMeasurement;
class CMeasurementCollection;
class CMeasurementDescriptor;
class CModeVariableCollection;

// Stands between the operator's measurement actions and the study's
// measurements: bound to the measurement collection and the mode variables,
// neither of which it owns.
class CMeasurementActionControl {
public:
    CMeasurementActionControl() = default;
    CMeasurementActionControl(CMeasurementCollection* collection, CModeVariableCollection* modeVariables)
        : m_collection(collection), m_modeVariables(modeVariables)
    {
    }
    CMeasurementActionControl(const CMeasurementActionControl&) = default;
    CMeasurementActionControl& operator=(const CMeasurementActionControl&) = default;
    virtual ~CMeasurementActionControl();

    virtual void reset() {}
    virtual void connect() {}
    virtual void disconnect() {}

    void assignMmtCollection(CMeasurementCollection* collection) { m_collection = collection; }
    void assignModeVarCollection(CModeVariableCollection* modeVariables) { m_modeVariables = modeVariables; }
    CMeasurementCollection* getMmtCollection() const { return m_collection; }
    bool getCurrPackage() const { return false; }
    CMeasurement* createMmt(CMeasurementDescriptor& descriptor);

    // Follicles are traced automatically in B and Compound; the demo data only in B.
    bool isSupportAutoTraceFeature() const;
    bool isSupportAutoFollicle() const { return isSupportAutoTraceFeature(); }
    bool isSupportAutoFollicleDemo() const;

protected:
    CMeasurementCollection* m_collection = nullptr;
    CModeVariableCollection* m_modeVariables = nullptr;

private:
    bool supportsFollicles(bool compoundToo) const;
};

// Holds the one basic and the one auto-trace controller that the host
// creates and destroys.
class CMeasurementActionControlFactory {
public:
    static CMeasurementActionControl* newBasicCtrl(CMeasurementCollection* collection,
                                                   CModeVariableCollection* modeVariables);
    static void destroyBasicCtrl();
    static CMeasurementActionControl* getBasicCtrl() { return m_mmtCtrl; }
    static CAutoTraceMeasurementActionControl* newAutoTraceCtrl(CMeasurementCollection* collection,
                                                                CModeVariableCollection* modeVariables);
    static void destroyAutoTraceCtrl();
    static CAutoTraceMeasurementActionControl* getAutoTraceCtrl() { return m_autoTraceCtrl; }

private:
    CMeasurementActionControlFactory() = default;
    virtual ~CMeasurementActionControlFactory() = default;

    static inline CMeasurementActionControl* m_mmtCtrl = nullptr;
    static inline CAutoTraceMeasurementActionControl* m_autoTraceCtrl = nullptr;
};
