/*
 * Ties a keyboard process to the lifetime of an object. When the constructor gives up or the start
 * fails, m_process stays empty, so IsRunning is false and the destructor has nothing to end.
 */
#include "widgets/OnScreenKeyboard.h"

#include "sysutil/kvzLogger.h"
#include "sysutil/sysutil.h"
#include "utility/OperatingSystem.h"

#include <QDir>
#include <QString>

OnScreenKeyboard::OnScreenKeyboard(HWND)
{
    const kvz::os::DisableWow64 redirection;
    if (!redirection.isValid())
        return;
    const std::wstring program = sysutil::GetProfileStringW(L"Settings", L"OnScreenKeyboard", kDefaultProgram);
    // Started by absolute path only: a bare name would go through the path
    // search.
    const QString path = QString::fromStdWString(program);
    if (path.isEmpty() || !QDir::isAbsolutePath(path)) {
        kvzLogger::kvzLogHelper(__FILE__, "OnScreenKeyboard::OnScreenKeyboard", __LINE__, kvzLogger::LOG_ERROR, 0)(
            L"On-screen keyboard not started: %s is no absolute path", program.c_str());
        return;
    }
    auto started = kvz::Process::spawn(QStringList{path});
    // The right side of the result holds the process, which is moved into m_process; otherwise the
    // failure is only logged.
    if (started.isRight())
        m_process = std::make_unique<kvz::Process>(std::move(started.right()));
    else
        kvzLogger::kvzLogHelper(__FILE__, "OnScreenKeyboard::OnScreenKeyboard", __LINE__, kvzLogger::LOG_ERROR, 0)(
            L"On-screen keyboard %s could not be started", program.c_str());
}

OnScreenKeyboard::~OnScreenKeyboard()
{
    if (!m_process)
        return;
    m_process->terminate();
    // The first wait is limited to 1000 ms. After kill, the second wait has no limit, so the
    // process has ended before its object goes.
    if (!m_process->wait(boost::chrono::milliseconds(kCloseTimeout))) {
        m_process->kill();
        m_process->wait();
    }
}
