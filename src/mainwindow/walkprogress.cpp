// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/walkprogress.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QProgressDialog>
#include <QScreen>

#include "platform/widgets/dialogs.h"

std::chrono::milliseconds TWalkProgress::ShowAfter { 500 };
std::chrono::milliseconds TWalkProgress::RefreshInterval { 50 };

TWalkProgress::TWalkProgress(const QString& title, int total, QWidget* parent)
    : m_title(title)
    , m_total(total)
    , m_parent(parent)
{
    m_clock.start();
    m_modalAtStart = ModalMilliseconds();
    m_nextRefresh = ShowAfter.count();
}

qint64 TWalkProgress::walkingMs() const
{
    return m_clock.elapsed() - (ModalMilliseconds() - m_modalAtStart);
}

TWalkProgress::~TWalkProgress()
{
    delete m_dialog.data();
}

bool TWalkProgress::Shown() const
{
    return m_dialog && m_dialog->isVisible();
}

void TWalkProgress::SetStage(const QString& line)
{
    m_stage = line;
}

void TWalkProgress::Restart(const QString& line, int total)
{
    delete m_dialog.data();
    m_stage = line;
    m_total = total;
    m_clock.restart();
    m_modalAtStart = ModalMilliseconds();
    m_nextRefresh = ShowAfter.count();
}

bool TWalkProgress::step(int done, const QString& name)
{
    bool showNow = false;
    if (!m_dialog) {
        m_dialog = new QProgressDialog(m_parent);
        m_dialog->setObjectName(QStringLiteral("WalkProgress"));
        m_dialog->setWindowTitle(m_title);
        // Application-modal: the list and its selection cannot change under
        // the walk, as while a message box is up.
        m_dialog->setWindowModality(Qt::ApplicationModal);
        m_dialog->setAutoReset(false);
        m_dialog->setAutoClose(false);
        m_dialog->setMinimumDuration(0);
        m_dialog->setRange(0, m_total);
        showNow = true;
    }
    m_dialog->setMaximum(m_total);
    m_dialog->setValue(done);
    // At most half the screen's width for the name: the dialog grows with
    // its text and would put Cancel off the screen.
    const QScreen* screen = m_dialog->screen();
    const int nameWidth = screen ? screen->availableGeometry().width() / 2 : 400;
    const QString shown = m_dialog->fontMetrics().elidedText(name, Qt::ElideMiddle, nameWidth);
    const QString count = QCoreApplication::translate("TWalkProgress", "%1 of %2 files\n%3")
                              .arg(done)
                              .arg(m_total)
                              .arg(shown);
    m_dialog->setLabelText(m_stage.isEmpty() ? count : m_stage + QLatin1Char('\n') + count);
    // Shown once it has its text and so its size: a dialog that grows while
    // the window manager is still mapping it can be put back at the corner of
    // the screen instead of over the window.
    if (showNow)
        m_dialog->show();
    QCoreApplication::processEvents();
    m_cancelled = m_dialog->wasCanceled();
    m_nextRefresh = walkingMs() + RefreshInterval.count();
    return !m_cancelled;
}
