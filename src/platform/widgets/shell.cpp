// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/shell.h"

#include <memory>
#include <utility>

#include <QProcess>

#include "platform/core/guard.h"

namespace {

int& runningLaunchers()
{
    static int running = 0;
    return running;
}

} // namespace

void OpenWithUserProgram(const QString& target, QObject* context, std::function<void()> onFailure)
{
    auto* launcher = new QProcess(context);
    // The launcher's own output is no business of the program's window.
    launcher->setStandardOutputFile(QProcess::nullDevice());
    launcher->setStandardErrorFile(QProcess::nullDevice());
    launcher->setStandardInputFile(QProcess::nullDevice());
    ++runningLaunchers();
    // Either signal ends the run, once: a launcher that cannot start emits
    // errorOccurred and no finished.
    auto done = std::make_shared<bool>(false);
    auto end = [launcher, done, onFailure = std::move(onFailure)](bool failed) {
        if (*done)
            return;
        *done = true;
        --runningLaunchers();
        launcher->deleteLater();
        if (failed)
            RunGuarded(onFailure);
    };
    QObject::connect(
        launcher, &QProcess::finished, launcher, [end](int exitCode, QProcess::ExitStatus status) {
            end(status != QProcess::NormalExit || exitCode != 0);
        });
    QObject::connect(
        launcher, &QProcess::errorOccurred, launcher, [end](QProcess::ProcessError error) {
            // A crash or a failed read is followed by finished; only a launcher
            // that never started ends here.
            if (error == QProcess::FailedToStart)
                end(true);
        });
    launcher->start(QStringLiteral("xdg-open"), { target });
}

int RunningLaunchers()
{
    return runningLaunchers();
}
