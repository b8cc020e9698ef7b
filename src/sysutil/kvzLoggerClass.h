#pragma once

#include "sysutil/kvzLogger.h"

class ILogConsumer;

// The logger's start-up and shut-down face. initialize comes before any other
// library call, terminate after the last; every log call outside that span is
// dropped. These functions run while no other thread logs.
class kvzLoggerClass {
public:
    kvzLoggerClass() = delete;

    // Opens a session folder under folder, keeping months of log folders.
    // Always true: a folder or file that cannot be made only loses its lines.
    static bool initialize(const wchar_t* folder, int months);
    // Starts the logger without its log folders: the lines go only to the
    // consumers registered, and the process keeps its standard streams (a
    // program that shows the log on them itself).
    static void initializeForConsumers();
    static void terminate();
    // Whether a logger runs, between initialize (or initializeForConsumers)
    // and terminate: a line logged then reaches its files or consumers.
    static bool isRunning();

    static void registerLogConsumer(ILogConsumer* consumer);
    static void deregisterLogConsumer(ILogConsumer* consumer);
    static void loadFilters(const wchar_t* path);

    // The level's name; empty for a value without one.
    static const wchar_t* getTypeName(kvzLogger::LogType level);
};
