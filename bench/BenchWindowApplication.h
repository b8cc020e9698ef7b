#pragma once

// The application that windows need, made on first use on Qt's offscreen
// platform unless QT_QPA_PLATFORM names another, and kept until the
// program ends: Qt's own statics must not go before it.

#include <QApplication>

#include <cstdlib>

namespace kvzbench
{
inline void windowApplication()
{
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance())
        return;
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    new QApplication(argc, argv);
}
} // namespace kvzbench
