// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The pane-width rule: the folder pane is at least 220 wide, and the file
// side (file group plus the 3-pixel splitter) at least 170; when the left
// panel cannot hold both, the file side wins. A left panel narrower than 170
// (which the window's minimum size rules out) gives a folder pane of 0 rather
// than a negative width.
inline constexpr int MinDirPaneWidth = 220;
inline constexpr int MinFileSideWidth = 170;

constexpr int CheckedDirWidth(int dirWidth, int leftPanelWidth)
{
    if (dirWidth < MinDirPaneWidth)
        dirWidth = MinDirPaneWidth;
    if (leftPanelWidth - dirWidth < MinFileSideWidth)
        dirWidth = leftPanelWidth - MinFileSideWidth;
    return dirWidth < 0 ? 0 : dirWidth;
}
