#pragma once

#include <QImage>
#include <QString>
#include <cstdint>

// The facts of one transducer in a form Qt code can copy freely. Every field
// has a getter of its name and a chainable setter of the same name.
class ProbeDetails
{
public:
    enum ReleaseStatus { Released = 0, Demo = 1, NotReleased = 2 };

// Getter returning the value (a copy for texts and images) and a chainable setter.
#define KVZ_PROBE_FIELD(Type, field, initial)     \
public:                                           \
    Type field() const { return m_##field; }      \
    ProbeDetails& field(Type value)               \
    {                                             \
        m_##field = value;                        \
        return *this;                             \
    }                                             \
                                                  \
private:                                          \
    Type m_##field = initial;

    KVZ_PROBE_FIELD(std::int32_t, id, -1)
    KVZ_PROBE_FIELD(std::int32_t, numberOfElements, 128)
    KVZ_PROBE_FIELD(std::int32_t, pitch, 0)
    KVZ_PROBE_FIELD(std::int32_t, radius, 0)

public:
    // Stored as a whole number: the setter truncates toward zero.
    double transmitOffset() const;
    ProbeDetails& transmitOffset(double value);

private:
    std::int32_t m_transmitOffset = 0;

    KVZ_PROBE_FIELD(std::int32_t, maxSteerAngle, 0)
    KVZ_PROBE_FIELD(bool, hasInvertedElements, false)
    KVZ_PROBE_FIELD(std::int32_t, centerFrequency, 0)
    KVZ_PROBE_FIELD(std::int32_t, frequencyBandwidth, 0)
    KVZ_PROBE_FIELD(std::int32_t, maxFocusDistance, 0)
    KVZ_PROBE_FIELD(std::int32_t, minLineDuration, 0)
    KVZ_PROBE_FIELD(std::int32_t, minFocusDistanceDoppler, 0)
    KVZ_PROBE_FIELD(std::uint8_t, pinOffset, 0)
    KVZ_PROBE_FIELD(std::int32_t, motorFOV, 0)
    KVZ_PROBE_FIELD(std::int32_t, biopsyDepth, 0)
    KVZ_PROBE_FIELD(std::int32_t, biopsyAngle, 0)
    KVZ_PROBE_FIELD(std::int32_t, biopsyDistance, 0)
    KVZ_PROBE_FIELD(std::int32_t, motorSteps, 0)
    KVZ_PROBE_FIELD(std::int32_t, motorRadius, 0)
    KVZ_PROBE_FIELD(std::uint16_t, motorMinTimeBetweenPulses, 0)
    KVZ_PROBE_FIELD(char, motorHomeMethod, 0)
    KVZ_PROBE_FIELD(std::int32_t, motorHomeCorrection, 0)
    KVZ_PROBE_FIELD(std::int32_t, biopsyWidth, 0)
    KVZ_PROBE_FIELD(std::int32_t, muxWrapRx, 0)
    KVZ_PROBE_FIELD(std::int32_t, muxWrapTx, 0)
    KVZ_PROBE_FIELD(std::int32_t, epiduralWidth, 0)
    KVZ_PROBE_FIELD(std::int32_t, epiduralDepthOffset, 0)
    KVZ_PROBE_FIELD(ReleaseStatus, releaseStatus, NotReleased)
    KVZ_PROBE_FIELD(QString, name, QString())
    KVZ_PROBE_FIELD(double, elevationLength, 1.0)
    KVZ_PROBE_FIELD(bool, isDualPlane, false)
    KVZ_PROBE_FIELD(bool, supportsFreehand3dMode, false)
    KVZ_PROBE_FIELD(bool, supportsTempAngleSensor, false)
    KVZ_PROBE_FIELD(bool, supportsTRUS, false)
    KVZ_PROBE_FIELD(bool, supportsDIZE, false)
    KVZ_PROBE_FIELD(bool, supportsGPS, false)
    KVZ_PROBE_FIELD(bool, supportsVerticalLine, false)
    KVZ_PROBE_FIELD(bool, supportsBiplane, false)
    KVZ_PROBE_FIELD(bool, isHidden, false)
    // Replaces the image only; iconPath stays as it was.
    KVZ_PROBE_FIELD(QImage, icon, QImage())

#undef KVZ_PROBE_FIELD

public:
    QString iconPath() const;
    // Stores the path and loads the icon from it; a file that cannot be read
    // leaves a null icon.
    ProbeDetails& iconPath(const QString& path);

    bool isConvexArray() const;
    bool isConcaveArray() const;
    bool isLinearArray() const;
    bool isPhasedArray() const;
    bool hasBiopsy() const;
    bool hasEpidural() const;
    bool hasMotor() const;
    bool hasMotorSensor() const;
    // One of the three high-frequency models, by exact name.
    bool isHighFrequency() const;

private:
    QString m_iconPath;
};
