// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessibleWidget>

class QComboBox;

// A combo box as assistive tools see it: named by its own accessible name,
// its value the item shown. Qt's own interface for a combo box names it
// after its current text on Linux, so that a screen reader would only hear
// "/" or "+". The drop-down list is its one child, and showing the menu or
// pressing it opens or closes the list through the box's own showPopup.
class TComboBoxAccessible : public QAccessibleWidget {
public:
    explicit TComboBoxAccessible(QComboBox* box);

    QComboBox* box() const;
    QString text(QAccessible::Text kind) const override;
    QAccessible::State state() const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QStringList actionNames() const override;
    void doAction(const QString& action) override;
};
