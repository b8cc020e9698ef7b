#pragma once

#include <QProcessEnvironment>

// The environment of a program of a researcher's own: the simulated board
// is the one the SDK makes for it.
inline QProcessEnvironment outsideProgramEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("KVZ_SIMULATED_BOARD");
    return environment;
}
