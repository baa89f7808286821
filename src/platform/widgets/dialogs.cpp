// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/dialogs.h"

#include <deque>

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

#include "platform/widgets/application.h"

namespace {

// The time spent in modal dialogs: summed as the outermost one closes.
struct ModalClock {
    QElapsedTimer open;
    int depth = 0;
    qint64 closed = 0;
};

ModalClock& modalClock()
{
    static ModalClock clock;
    return clock;
}

struct HookState {
    std::deque<ModalTestHooks::Answer> answers;
    bool closeUnanswered = false;
    int unanswered = 0;
    QStringList shown;
};

HookState& hooks()
{
    static HookState state;
    return state;
}

QString buttonCaption(TMsgDlgBtn button)
{
    switch (button) {
    case TMsgDlgBtn::OK:
        return QCoreApplication::translate("MessageDlg", "OK");
    case TMsgDlgBtn::Cancel:
        return QCoreApplication::translate("MessageDlg", "Cancel");
    case TMsgDlgBtn::Abort:
        return QCoreApplication::translate("MessageDlg", "&Abort");
    }
    return {};
}

TModalResult buttonResult(TMsgDlgBtn button)
{
    switch (button) {
    case TMsgDlgBtn::OK:
        return mrOk;
    case TMsgDlgBtn::Cancel:
        return mrCancel;
    case TMsgDlgBtn::Abort:
        return mrAbort;
    }
    return mrNone;
}

QMessageBox::ButtonRole buttonRole(TMsgDlgBtn button)
{
    return button == TMsgDlgBtn::OK ? QMessageBox::AcceptRole : QMessageBox::RejectRole;
}

QMessageBox::Icon dialogIcon(TMsgDlgType type)
{
    switch (type) {
    case TMsgDlgType::Warning:
        return QMessageBox::Warning;
    case TMsgDlgType::Error:
        return QMessageBox::Critical;
    case TMsgDlgType::Information:
        return QMessageBox::Information;
    case TMsgDlgType::Confirmation:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// The lines of a box's details, one a file, wide enough to read a name with
// both times. Qt's own rich text edit lays out every line as soon as it has
// its text, shown or not: a thousand lines cost milliseconds before the
// question comes up. A plain text edit lays out only the lines in view, and
// it takes its text as the details are first shown.
class TDetailLines : public QPlainTextEdit {
public:
    TDetailLines(const QString& lines, QWidget* parent)
        : QPlainTextEdit(parent)
        , m_lines(lines)
    {
        setObjectName(QStringLiteral("DetailLines"));
        setReadOnly(true);
        setLineWrapMode(QPlainTextEdit::NoWrap);
        setMinimumWidth(fontMetrics().averageCharWidth() * 64);
    }
    const QString& Lines() const { return m_lines; }

protected:
    void showEvent(QShowEvent* event) override
    {
        if (!m_filled) {
            m_filled = true;
            setPlainText(m_lines);
        }
        QPlainTextEdit::showEvent(event);
    }

private:
    QString m_lines;
    bool m_filled = false;
};

// QMessageBox answers both Escape and a closed window with its escape button;
// the design lets the two differ (an error box where Escape goes on but
// closing it stops), so Escape is routed here.
class TMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;
    QAbstractButton* escapeAnswer = nullptr;

    // A box with details can be made larger, as a long list of them needs.
    // QMessageBox fixes its size whenever it lays itself out; the fix is
    // undone at once, down to the size the box asks for.
    void SetResizable()
    {
        m_resizable = true;
        setSizeGripEnabled(true);
    }

    // The box's own details area and its Show/Hide button, with the lines
    // in place of its text edit.
    void SetDetails(const QString& details)
    {
        setDetailedText(QStringLiteral(" "));
        auto* rich = findChild<QTextEdit*>();
        QLayout* area = rich && rich->parentWidget() ? rich->parentWidget()->layout() : nullptr;
        if (!area) {
            setDetailedText(details);
            return;
        }
        m_lines = new TDetailLines(details, rich->parentWidget());
        delete area->replaceWidget(rich, m_lines);
        rich->hide();
    }
    QString Details() const { return m_lines ? m_lines->Lines() : detailedText(); }

protected:
    bool event(QEvent* event) override
    {
        const bool handled = QMessageBox::event(event);
        if (m_resizable
            && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show
                || event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange))
            unfixSize();
        return handled;
    }
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        if (!m_resizable)
            return;
        // The button that shows the details, made as the box is first
        // shown, fixes the size again.
        if (!m_detailsButtonWatched) {
            m_detailsButtonWatched = true;
            for (QAbstractButton* button : buttons()) {
                if (buttonRole(button) == QMessageBox::ActionRole)
                    connect(button, &QAbstractButton::clicked, this, [this] { unfixSize(); });
            }
        }
        unfixSize();
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier
            && escapeAnswer) {
            escapeAnswer->click();
            event->accept();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }

private:
    void unfixSize()
    {
        if (minimumSize() != maximumSize())
            return;
        setMinimumSize(size());
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        if (m_lines)
            m_lines->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }

    TDetailLines* m_lines = nullptr;
    bool m_resizable = false;
    bool m_detailsButtonWatched = false;
};

// The design writes a line break as a lone carriage return; Qt's labels
// break lines at line feeds.
QString displayText(const QString& text)
{
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

void recordShown(const QString& title, const QString& text)
{
    hooks().shown.append(title + QLatin1String(": ") + text);
}

} // namespace

QString MessageDialogTitle(TMsgDlgType type)
{
    switch (type) {
    case TMsgDlgType::Warning:
        return QCoreApplication::translate("MessageDlg", "Warning");
    case TMsgDlgType::Error:
        return QCoreApplication::translate("MessageDlg", "Error");
    case TMsgDlgType::Information:
        return QCoreApplication::translate("MessageDlg", "Information");
    case TMsgDlgType::Confirmation:
        return QCoreApplication::translate("MessageDlg", "Confirm");
    }
    return {};
}

TModalResult MessageDlg(const QString& text, TMsgDlgType type,
    std::initializer_list<TMsgDlgBtn> buttons, TMsgDlgBtn defaultButton, TMsgDlgBtn escapeButton,
    TMsgDlgBtn closeAnswer, const QString& details)
{
    TMessageBox box(dialogIcon(type), MessageDialogTitle(type), displayText(text),
        QMessageBox::NoButton, TApplication::DialogParent());
    box.setTextFormat(Qt::PlainText);
    if (!details.isEmpty()) {
        box.SetDetails(details);
        box.SetResizable();
    }
    QAbstractButton* closeButton = nullptr;
    for (TMsgDlgBtn button : buttons) {
        QPushButton* added = box.addButton(buttonCaption(button), buttonRole(button));
        added->setProperty("modalResult", static_cast<int>(buttonResult(button)));
        if (button == defaultButton)
            box.setDefaultButton(added);
        if (button == escapeButton)
            box.escapeAnswer = added;
        if (button == closeAnswer)
            closeButton = added;
    }
    // A closed window answers closeAnswer even when no button carries it.
    if (!closeButton) {
        closeButton = box.addButton(buttonCaption(closeAnswer), buttonRole(closeAnswer));
        closeButton->setProperty("modalResult", static_cast<int>(buttonResult(closeAnswer)));
        closeButton->hide();
    }
    box.setEscapeButton(closeButton);
    recordShown(box.windowTitle(), text);
    ExecModal(box);
    QAbstractButton* clicked = box.clickedButton();
    return clicked ? static_cast<TModalResult>(clicked->property("modalResult").toInt()) : mrNone;
}

void ShowError(const QString& text)
{
    MessageDlg(text, TMsgDlgType::Error, { TMsgDlgBtn::OK }, TMsgDlgBtn::OK, TMsgDlgBtn::OK,
        TMsgDlgBtn::OK);
}

void ShowInformation(const QString& text)
{
    MessageDlg(text, TMsgDlgType::Information, { TMsgDlgBtn::OK }, TMsgDlgBtn::OK, TMsgDlgBtn::OK,
        TMsgDlgBtn::OK);
}

bool Confirm(const QString& text, const QString& details)
{
    return MessageDlg(text, TMsgDlgType::Confirmation, { TMsgDlgBtn::OK, TMsgDlgBtn::Cancel },
               TMsgDlgBtn::OK, TMsgDlgBtn::Cancel, TMsgDlgBtn::Cancel, details)
        == mrOk;
}

bool ConfirmError(const QString& text)
{
    return MessageDlg(text, TMsgDlgType::Error, { TMsgDlgBtn::OK, TMsgDlgBtn::Cancel },
               TMsgDlgBtn::OK, TMsgDlgBtn::Cancel, TMsgDlgBtn::Cancel)
        == mrOk;
}

bool GoOnAfterError(const QString& text)
{
    return MessageDlg(text, TMsgDlgType::Error, { TMsgDlgBtn::OK, TMsgDlgBtn::Abort },
               TMsgDlgBtn::OK, TMsgDlgBtn::OK, TMsgDlgBtn::Abort)
        == mrOk;
}

void ShowMessageBox(const QString& text, const QString& caption, QMessageBox::Icon icon)
{
    QMessageBox box(
        icon, caption, displayText(text), QMessageBox::NoButton, TApplication::DialogParent());
    box.setTextFormat(Qt::PlainText);
    // The same button as a message dialog's OK (a standard button would take
    // the style's icon and look different from it).
    QPushButton* ok = box.addButton(buttonCaption(TMsgDlgBtn::OK), buttonRole(TMsgDlgBtn::OK));
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    recordShown(caption, text);
    ExecModal(box);
}

qint64 ModalMilliseconds()
{
    const ModalClock& clock = modalClock();
    return clock.closed + (clock.depth > 0 ? clock.open.elapsed() : 0);
}

int ExecModal(QDialog& dialog)
{
    ModalClock& clock = modalClock();
    if (clock.depth++ == 0)
        clock.open.start();
    struct Closing {
        ModalClock& clock;
        ~Closing()
        {
            if (--clock.depth == 0)
                clock.closed += clock.open.elapsed();
        }
    } closing { clock };
    HookState& state = hooks();
    if (!state.answers.empty()) {
        ModalTestHooks::Answer answer = std::move(state.answers.front());
        state.answers.pop_front();
        QTimer::singleShot(0, &dialog, [&dialog, answer = std::move(answer)]() { answer(dialog); });
    } else if (state.closeUnanswered) {
        ++state.unanswered;
        QTimer::singleShot(0, &dialog, [&dialog]() { dialog.close(); });
    }
    return dialog.exec();
}

namespace ModalTestHooks {
void Enqueue(Answer answer)
{
    hooks().answers.push_back(std::move(answer));
}
int Pending()
{
    return static_cast<int>(hooks().answers.size());
}
void Clear()
{
    hooks().answers.clear();
    hooks().unanswered = 0;
    hooks().shown.clear();
}
void SetCloseUnanswered(bool close)
{
    hooks().closeUnanswered = close;
}
int UnansweredCount()
{
    return hooks().unanswered;
}
QStringList ShownMessages()
{
    return hooks().shown;
}

QString Details(const QDialog& dialog)
{
    if (const auto* box = dynamic_cast<const TMessageBox*>(&dialog))
        return box->Details();
    if (const auto* box = qobject_cast<const QMessageBox*>(&dialog))
        return box->detailedText();
    return QString();
}

Answer ClickButton(const QString& caption)
{
    return [caption](QDialog& dialog) {
        const auto buttons = dialog.findChildren<QAbstractButton*>();
        for (QAbstractButton* button : buttons) {
            if (button->text() == caption && button->isVisible()) {
                button->click();
                return;
            }
        }
        ++hooks().unanswered;
        dialog.close();
    };
}

Answer PressKey(int key)
{
    return [key](QDialog& dialog) {
        // The dialog's own focus: without a window manager the dialog may
        // not be the active window, and the application's focus elsewhere.
        QWidget* focus = dialog.focusWidget();
        QWidget* target = focus && focus->window() == &dialog ? focus : &dialog;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(target, &release);
    };
}

Answer CloseWindow()
{
    return [](QDialog& dialog) { dialog.close(); };
}
} // namespace ModalTestHooks
