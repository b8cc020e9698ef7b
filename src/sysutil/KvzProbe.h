#pragma once

#include <cstdint>
#include <string>

class kvzXMLNode;

// The kinds createRandom can make; PROBE_ANY draws one of the other four.
enum probeType : std::int32_t {
    PROBE_CONVEX = 0,
    PROBE_LINEAR = 1,
    PROBE_PHASED = 2,
    PROBE_OTHER = 3,
    PROBE_ANY = 4,
};

// One transducer probe as probes.xml describes it. The members are read
// directly by the rest of the system. Distances are in micrometres, angles
// in thousandths of a degree; the acoustic, motor, biopsy and epidural
// values are passed on as the file gives them.
class KvzProbe {
public:
    // The release state of a probe for the running hardware module version.
    enum ReleaseStatus : std::int32_t {
        RELEASED = 0,
        DEMO = 1,
        NOT_ENABLED = 2,
    };

    KvzProbe();
    KvzProbe(const KvzProbe& other) = default;
    KvzProbe& operator=(const KvzProbe& other) = default;
    // A cleared description when the node is invalid.
    KvzProbe(const kvzXMLNode& element, int moduleVersion);
    virtual ~KvzProbe() = default;

    // Clears, then reads the probe element; an invalid node changes nothing.
    void loadFromXML(const kvzXMLNode& element, int moduleVersion);
    // Reads the probe of that id from probes.xml in the Settings folder.
    // False, with a cleared description, when the file does not open or
    // holds no probe of that id.
    bool load(int id, int moduleVersion);
    // Fills every member with random values from a generator seeded with the
    // current time in seconds.
    void createRandom(probeType kind);

    // The steering angle of one of lineCount lines spread over span around
    // centre, limited to the largest steering angle. lineCount must be at
    // least 2; a smaller count gives the first line's angle.
    int computeAngle(int line, int lineCount, int centre, int span) const;

    int getId() const { return m_id; }
    const std::wstring& getName() const { return m_name; }
    const std::wstring& getMfg() const { return m_mfg; }
    ReleaseStatus getReleaseStatus() const { return m_releaseStatus; }
    double getTransmitOffset() const { return m_transmitOffset; }
    double getElevationLength() const { return m_elevationLength; }
    void setName(const std::wstring& name) { m_name = name; }
    void setMfg(const std::wstring& mfg) { m_mfg = mfg; }
    // The picture in the Icons folder; empty when the probe has none.
    std::wstring getImgPath() const;

    bool isConvexArray() const { return m_type == 0; }
    bool isLinearArray() const { return m_type == 2 && m_transmitOffset == 0.0; }
    bool isPhasedArray() const { return m_type == 2 && m_transmitOffset != 0.0; }
    bool hasMotor() const { return m_motorSteps != 0; }
    bool hasMotorSensor() const { return hasMotor() && m_motorHomeMethod == 1; }
    bool hasBiopsy() const { return m_biopsyDepth != 0 && m_biopsyAngle != 0 && m_biopsyDistance != 0; }
    bool hasEpidural() const { return m_epiduralDepthOffset != 0 && m_epiduralWidth != 0; }
    bool hasInvertedElements() const { return m_invertedElements; }
    bool isHidden() const { return m_hidden; }
    bool isHighFrequency() const;
    bool supportsFreehand3dMode() const { return m_freehand3d; }
    bool supportsTempAngleSensor() const { return m_tempAngleSensor; }
    bool supportsTRUS() const { return m_trus; }
    bool supportsDIZE() const { return m_dize; }
    bool supportsGPS() const { return m_gps; }
    bool supportsVerticalLine() const { return m_verticalLine; }
    bool supportsBiplane() const { return m_biplane; }

    std::int32_t m_id;
    std::int32_t m_type;
    std::int32_t m_numberOfElements;
    std::int32_t m_pitch;
    std::int32_t m_radius;
    std::int32_t m_centerFrequency;
    std::int32_t m_frequencyBandwidth;
    double m_transmitOffset;
    std::int32_t m_maxSteerAngle;
    std::int32_t m_maxFocusDistance;
    std::int32_t m_minLineDuration;
    std::int32_t m_minFocusDistanceDoppler;
    std::uint8_t m_pinOffset;
    std::int32_t m_motorFOV;
    std::int32_t m_biopsyDepth;
    std::int32_t m_biopsyAngle;
    std::int32_t m_biopsyDistance;
    std::int32_t m_motorSteps;
    std::int32_t m_motorRadius;
    std::uint16_t m_motorMinTimeBetweenPulses;
    std::uint8_t m_motorHomeMethod;
    std::int32_t m_motorHomeCorrection;
    std::int32_t m_biopsyWidth;
    std::int32_t m_muxWrapRx;
    std::int32_t m_muxWrapTx;
    std::int32_t m_epiduralWidth;
    std::int32_t m_epiduralDepthOffset;
    bool m_freehand3d;
    bool m_tempAngleSensor;
    bool m_trus;
    bool m_dize;
    bool m_gps;
    bool m_verticalLine;
    bool m_biplane;
    ReleaseStatus m_releaseStatus;
    std::wstring m_icon;
    std::wstring m_name;
    std::wstring m_mfg;
    double m_elevationLength;
    bool m_invertedElements;
    bool m_hidden;

private:
    void clear();
    void readChildren(const kvzXMLNode& element);
    void readReleaseStatus(const kvzXMLNode& enabled, int moduleVersion);

    // Appends a child holding value with six decimals.
    static void SaveChild(const kvzXMLNode& element, const wchar_t* name, double value);
};
