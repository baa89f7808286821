// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// What a list of paths (given on the command line or dropped on the window)
// opens: the window shows one folder at a time, so the first path decides
// it: a folder itself, a file its folder. Files in that folder are selected;
// every other path is left out and the user is told which.

struct TPathProblem {
    QByteArray path;
    QString reason; // "No such file or directory", as the system words it
};

struct TOpening {
    QByteArray folder; // empty when there was nothing to open
    QList<QByteArray> fileNames; // bare names in the folder, in the order given, once each
    QList<QByteArray> leftOut; // from other folders, as given
    QList<TPathProblem> problems; // paths that cannot be opened at all
};

// Relative paths are taken from workingFolder; an empty one (the current
// folder is gone) makes every relative path a problem. Links are followed to
// find out what a path is, but a file is selected under its own name in its
// own folder, as the file list shows links.
TOpening PlanOpening(const QList<QByteArray>& paths, const QByteArray& workingFolder);

// The given paths of a plan that the opened window leaves out, each on its
// own line in readable form, at most maxLines of them and then a count of
// the rest; empty when none.
QString LeftOutText(const QList<QByteArray>& paths, int maxLines = 10);
