#pragma once

#include <QProcess>
#include <QString>

#include <string>

// The file in canonical XML without ignorable blanks, as xmllint writes it;
// what xmllint says on failure otherwise.
inline std::string canonicalXml(const std::wstring& path)
{
    QProcess xmllint;
    xmllint.start(QStringLiteral("xmllint"), {QStringLiteral("--noblanks"), QStringLiteral("--c14n"),
                                              QString::fromStdWString(path)});
    if (!xmllint.waitForFinished(30000))
        return "xmllint did not finish";
    if (xmllint.exitCode() != 0)
        return "xmllint failed: " + xmllint.readAllStandardError().toStdString();
    return xmllint.readAllStandardOutput().toStdString();
}
