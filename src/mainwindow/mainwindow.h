// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMainWindow>

class TMainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainWindow(QWidget* parent = nullptr);
};
