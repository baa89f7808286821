// SPDX-License-Identifier: GPL-3.0-or-later
// Linked into the start-up benchmark's programs: once the first window has
// been exposed and painted, writes the monotonic clock in nanoseconds to
// standard output and quits. It installs itself from the application
// object's constructor, so that the program's own main() runs unchanged.
#include <cstdio>
#include <ctime>

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWindow>

namespace {
class FirstExposeWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_seen && event->type() == QEvent::Expose && watched->isWindowType()
            && static_cast<QWindow*>(watched)->isExposed()) {
            m_seen = true;
            // Runs once this event, and with it the window's paint, is done.
            QTimer::singleShot(0, this, [] {
                timespec now {};
                clock_gettime(CLOCK_MONOTONIC, &now);
                std::printf(
                    "%lld\n", static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec);
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    bool m_seen = false;
};

void watchFirstExpose()
{
    QCoreApplication* application = QCoreApplication::instance();
    application->installEventFilter(new FirstExposeWatch(application));
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(watchFirstExpose)
