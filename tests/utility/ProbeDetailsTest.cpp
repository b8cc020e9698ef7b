#include "utility/ProbeDetails.h"
#include "QStringPrinter.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(ProbeDetails, DefaultsDescribeAPlainLinearArray)
{
    const ProbeDetails probe;
    EXPECT_EQ(probe.id(), -1);
    EXPECT_EQ(probe.numberOfElements(), 128);
    EXPECT_EQ(probe.releaseStatus(), ProbeDetails::NotReleased);
    EXPECT_EQ(probe.releaseStatus(), 2);
    EXPECT_EQ(probe.elevationLength(), 1.0);
    EXPECT_TRUE(probe.name().isEmpty());
    EXPECT_TRUE(probe.icon().isNull());
    EXPECT_TRUE(probe.isLinearArray());
    EXPECT_FALSE(probe.isPhasedArray() || probe.isConvexArray() || probe.isConcaveArray());
    EXPECT_FALSE(probe.hasBiopsy() || probe.hasEpidural() || probe.hasMotor() || probe.hasMotorSensor());
}

TEST(ProbeDetails, ArrayShapeFollowsRadiusAndTransmitOffset)
{
    ProbeDetails probe;
    probe.transmitOffset(2.9);
    EXPECT_EQ(probe.transmitOffset(), 2.0);
    EXPECT_TRUE(probe.isPhasedArray());
    probe.transmitOffset(-0.5);
    EXPECT_EQ(probe.transmitOffset(), 0.0);
    EXPECT_TRUE(probe.isLinearArray());
    EXPECT_TRUE(probe.radius(60).isConvexArray());
    EXPECT_TRUE(probe.radius(-60).isConcaveArray());
    probe.transmitOffset(1e12);
    EXPECT_EQ(probe.transmitOffset(), 2147483647.0);
}

TEST(ProbeDetails, GuidesAndMotor)
{
    ProbeDetails probe;
    probe.biopsyDepth(40).biopsyAngle(25);
    EXPECT_FALSE(probe.hasBiopsy());
    EXPECT_TRUE(probe.biopsyDistance(12).hasBiopsy());
    EXPECT_FALSE(probe.epiduralWidth(3).hasEpidural());
    EXPECT_TRUE(probe.epiduralDepthOffset(5).hasEpidural());

    probe.motorSteps(200).motorHomeMethod(2);
    EXPECT_TRUE(probe.hasMotor());
    EXPECT_FALSE(probe.hasMotorSensor());
    EXPECT_TRUE(probe.motorHomeMethod(1).hasMotorSensor());
}

TEST(ProbeDetails, HighFrequencyModelsByExactName)
{
    ProbeDetails probe;
    for (const char* model : {"PRB-D28", "PRB-E19", "PRB-F53"})
        EXPECT_TRUE(probe.name(QString::fromLatin1(model)).isHighFrequency()) << model;
    for (const char* other : {"prb-d28", "PRB-D28 ", "PRB-D29"})
        EXPECT_FALSE(probe.name(QString::fromLatin1(other)).isHighFrequency()) << other;
}

TEST(ProbeDetails, IconPathLoadsTheIcon)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("probe.png"));
    QImage image(12, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(path));

    ProbeDetails probe;
    probe.iconPath(path);
    EXPECT_EQ(probe.icon().size(), QSize(12, 8));
    EXPECT_EQ(probe.iconPath(), path);

    probe.icon(QImage(3, 3, QImage::Format_RGB32));
    EXPECT_EQ(probe.icon().size(), QSize(3, 3));
    EXPECT_EQ(probe.iconPath(), path);

    const QString missing = dir.filePath(QStringLiteral("missing.png"));
    probe.iconPath(missing);
    EXPECT_TRUE(probe.icon().isNull());
    EXPECT_EQ(probe.iconPath(), missing);
}

TEST(ProbeDetails, CopiesAndMovesKeepEveryField)
{
    ProbeDetails probe;
    probe.id(7).name(QStringLiteral("PRB-E19")).pinOffset(3).motorMinTimeBetweenPulses(500).supportsGPS(true);
    const ProbeDetails copy = probe;
    ProbeDetails moved = ProbeDetails(copy);
    ProbeDetails assigned;
    assigned = moved;
    for (const ProbeDetails* p : {&copy, static_cast<const ProbeDetails*>(&moved), static_cast<const ProbeDetails*>(&assigned)})
    {
        EXPECT_EQ(p->id(), 7);
        EXPECT_EQ(p->name(), QStringLiteral("PRB-E19"));
        EXPECT_EQ(p->pinOffset(), 3);
        EXPECT_EQ(p->motorMinTimeBetweenPulses(), 500);
        EXPECT_TRUE(p->supportsGPS());
    }
}
