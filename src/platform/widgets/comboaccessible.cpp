// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/comboaccessible.h"

#include <QAbstractItemView>
#include <QComboBox>

// Presents a combo box to assistive tools as a widget with a value, an expanded state and a single
// child, the view of its drop-down list. Everything is read from the live box at each query, so
// nothing here has to be kept in step with it.
TComboBoxAccessible::TComboBoxAccessible(QComboBox* box)
    : QAccessibleWidget(box, QAccessible::ComboBox)
{
    addControllingSignal(QStringLiteral("activated(int)"));
}

QComboBox* TComboBoxAccessible::box() const
{
    return static_cast<QComboBox*>(widget());
}

QString TComboBoxAccessible::text(QAccessible::Text kind) const
{
    // Only the value is answered here; the name and the other kinds come from the base class.
    if (kind == QAccessible::Value)
        return box()->currentText();
    return QAccessibleWidget::text(kind);
}

QAccessible::State TComboBoxAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.expandable = true;
    state.expanded = box()->view()->isVisible();
    return state;
}

int TComboBoxAccessible::childCount() const
{
    return 1;
}

QAccessibleInterface* TComboBoxAccessible::child(int index) const
{
    return index == 0 ? QAccessible::queryAccessibleInterface(box()->view()) : nullptr;
}

int TComboBoxAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    // Must mirror child(): the view is at 0, and anything else, null included, gives -1.
    return child && child->object() == box()->view() ? 0 : -1;
}

QStringList TComboBoxAccessible::actionNames() const
{
    return { showMenuAction(), pressAction() };
}

void TComboBoxAccessible::doAction(const QString& action)
{
    if (action != showMenuAction() && action != pressAction())
        return;
    // Both actions toggle: the list's visibility decides, not which of the two was asked for.
    if (box()->view()->isVisible())
        box()->hidePopup();
    else
        box()->showPopup();
}
