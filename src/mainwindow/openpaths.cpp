// SPDX-License-Identifier: GPL-3.0-or-later
// Opening paths from outside the window: the command line's and the ones
// dropped on it. They go through the linked controls as a change of folder by
// the user does (the folder list moves, the drive box and the file list
// follow), then the given files are selected and the first of them made
// current, as a click and Ctrl+clicks would leave them.
#include "mainwindow/mainwindow.h"

#include <QApplication>
#include <QDropEvent>
#include <QHash>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QSet>
#include <QTimer>
#include <QUrl>

#include "platform/core/filenames.h"
#include "platform/core/guard.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/directorylistbox.h"
#include "platform/widgets/filelistbox.h"
#include "opening/pathopening.h"

namespace {

// The local files of a drag, as bytes: a URL carries a name that is not
// valid UTF-8 percent-encoded, and decoding it to text would lose it.
QList<QByteArray> localPaths(const QMimeData* data)
{
    QList<QByteArray> paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            paths.append(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
    }
    return paths;
}

// Drops anywhere on the window open what they carry, also over a control
// that would take text itself (the mask field). The drop is taken as a copy
// so that the source never deletes what it thinks was moved, and opened once
// it has returned: the source's drag does not wait for the folder to be read
// nor for a box to be answered.
class PathDropFilter : public QObject {
public:
    explicit PathDropFilter(TMainWindow* window)
        : QObject(window)
        , m_window(window)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
            return false;
        if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != m_window)
            return false;
        auto* drop = static_cast<QDropEvent*>(event);
        const QList<QByteArray> paths = localPaths(drop->mimeData());
        if (paths.isEmpty())
            return false;
        const Qt::DropActions possible = drop->possibleActions();
        if (!(possible & (Qt::CopyAction | Qt::LinkAction)))
            return false;
        drop->setDropAction(possible & Qt::CopyAction ? Qt::CopyAction : Qt::LinkAction);
        drop->accept();
        if (type == QEvent::Drop) {
            QTimer::singleShot(0, m_window, [window = m_window, paths] {
                RunGuarded([window, &paths] { window->OpenPaths(paths); });
            });
        }
        return true;
    }

private:
    TMainWindow* m_window;
};

} // namespace

void TMainWindow::acceptPathDrops()
{
    setAcceptDrops(true);
    qApp->installEventFilter(new PathDropFilter(this));
}

void TMainWindow::OpenPaths(const QList<QByteArray>& paths)
{
    const TOpening plan = PlanOpening(paths, QByteArray());
    if (!plan.problems.isEmpty()) {
        QStringList lines;
        for (const TPathProblem& problem : plan.problems) {
            lines.append(
                tr("Cannot open %1: %2").arg(DisplayFileName(problem.path), problem.reason));
        }
        throw Exception(lines.join(QLatin1Char('\n')));
    }
    OpenPlan(plan);
}

void TMainWindow::OpenPlan(const TOpening& plan)
{
    if (plan.folder.isEmpty())
        return;
    DirectoryListBox->SetDirectory(plan.folder);

    // One pass over the list, however long, and one selection of runs of
    // rows: row by row, a few thousand names given would take seconds. A
    // name listed twice (it matches two patterns of the mask) is selected
    // twice.
    const QSet<QByteArray> wanted(plan.fileNames.cbegin(), plan.fileNames.cend());
    QHash<QByteArray, int> firstRowOf;
    QItemSelection selection;
    const QAbstractItemModel* rows = FileListBox->model();
    int runStart = -1;
    for (int row = 0; row <= FileListBox->Count(); ++row) {
        const QByteArray name = FileListBox->Item(row);
        const bool given = row < FileListBox->Count() && wanted.contains(name);
        if (given) {
            firstRowOf.insert(name, firstRowOf.value(name, row));
            if (runStart < 0)
                runStart = row;
        } else if (runStart >= 0) {
            selection.select(rows->index(runStart, 0), rows->index(row - 1, 0));
            runStart = -1;
        }
    }
    FileListBox->selectionModel()->select(selection, QItemSelectionModel::Select);
    // Hidden files and those the mask hides are not in the list.
    QList<QByteArray> leftOut = plan.leftOut;
    int firstRow = -1;
    for (const QByteArray& name : plan.fileNames) {
        if (!firstRowOf.contains(name))
            leftOut.append(JoinPath(FileListBox->Directory(), name));
        else if (firstRow < 0)
            firstRow = firstRowOf.value(name);
    }
    if (firstRow >= 0) {
        const QModelIndex current = rows->index(firstRow, 0);
        FileListBox->selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
        FileListBox->scrollTo(current);
    }
    // The pickers follow the files now selected and current, as the list's
    // own change would make them.
    if (firstRow >= 0)
        FileListBoxChange();

    // Told over the window, once it has been placed (on a first run the
    // window system places it after the command line's paths are opened).
    if (!leftOut.isEmpty()) {
        WhenPlaced([text = tr("Stampkin shows the files of one folder at a time. "
                              "These were left out:\n\n")
                           + LeftOutText(leftOut)] { ShowInformation(text); });
    }
}
