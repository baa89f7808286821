// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/controls.h"

#include <QButtonGroup>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QRubberBand>
#include <QStyleOptionButton>

#include "platform/core/guard.h"

TAligner::TAligner(QWidget* container, QMargins margins)
    : QObject(container)
    , m_container(container)
    , m_margins(margins)
{
    container->installEventFilter(this);
}

void TAligner::Add(QWidget* child, TAlign align)
{
    m_children.append({ child, align });
    Realign();
}

bool TAligner::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_container
        && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        Realign();
    return false;
}

void TAligner::Realign()
{
    QRect free = m_container->rect().marginsRemoved(m_margins);
    static constexpr TAlign order[]
        = { TAlign::Top, TAlign::Bottom, TAlign::Left, TAlign::Right, TAlign::Client };
    for (TAlign pass : order) {
        for (const auto& [child, align] : std::as_const(m_children)) {
            if (align != pass || child->isHidden())
                continue;
            switch (align) {
            case TAlign::Top:
                child->setGeometry(free.left(), free.top(), free.width(), child->height());
                free.setTop(free.top() + child->height());
                break;
            case TAlign::Bottom:
                child->setGeometry(free.left(), free.bottom() + 1 - child->height(), free.width(),
                    child->height());
                free.setBottom(free.bottom() - child->height());
                break;
            case TAlign::Left:
                child->setGeometry(free.left(), free.top(), child->width(), qMax(0, free.height()));
                free.setLeft(free.left() + child->width());
                break;
            case TAlign::Right:
                child->setGeometry(free.right() + 1 - child->width(), free.top(), child->width(),
                    qMax(0, free.height()));
                free.setRight(free.right() - child->width());
                break;
            case TAlign::Client:
                child->setGeometry(
                    free.left(), free.top(), qMax(0, free.width()), qMax(0, free.height()));
                break;
            case TAlign::None:
                break;
            }
        }
    }
}

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent)
    , m_group(new QButtonGroup(this))
{
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        m_group->addButton(button, i);
        m_buttons.append(button);
    }
    m_group->setExclusive(true);
    connect(m_group, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            Q_EMIT Click();
    });
}

int TRadioGroup::ItemIndex() const
{
    return m_group->checkedId();
}

void TRadioGroup::SetItemIndex(int index)
{
    if (index >= 0 && index < m_buttons.size())
        m_buttons[index]->setChecked(true);
    // Click's handler failed: the caller's event ends too.
    ThrowPendingError();
}

QRadioButton* TRadioGroup::Button(int index) const
{
    return m_buttons.value(index);
}

int TRadioGroup::Count() const
{
    return int(m_buttons.size());
}

void TRadioGroup::resizeEvent(QResizeEvent* event)
{
    QGroupBox::resizeEvent(event);
    // One column: the items share the height below the caption evenly.
    const int top = 16;
    const int available = height() - top - 4;
    const int count = int(m_buttons.size());
    for (int i = 0; i < count; ++i) {
        const int y = top + available * i / qMax(1, count);
        const int h = available / qMax(1, count);
        m_buttons[i]->setGeometry(8, y, width() - 12, h);
    }
}

TTimer::TTimer(int interval, QObject* parent)
    : QObject(parent)
{
    m_timer.setInterval(interval);
    m_timer.setTimerType(Qt::CoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, &TTimer::Timer);
}

void TTimer::SetEnabled(bool enabled)
{
    if (enabled == m_timer.isActive())
        return;
    if (enabled)
        m_timer.start();
    else
        m_timer.stop();
}

TBitBtn::TBitBtn(
    const QString& caption, const QPixmap& normal, const QPixmap& disabled, QWidget* parent)
    : QPushButton(caption, parent)
    , m_normal(normal)
    , m_disabled(disabled)
{
}

void TBitBtn::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    option.icon = QIcon();
    style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);

    // Picture and caption as one block centred in the button, the picture
    // at least 8 pixels from the left edge.
    const QPixmap& picture = isEnabled() ? m_normal : m_disabled;
    const int gap = 4;
    const int textWidth = fontMetrics().horizontalAdvance(QString(text()).remove(QLatin1Char('&')));
    const int blockWidth = 16 + gap + textWidth;
    const int left = qMax(8, (width() - blockWidth) / 2);
    const int shift = isDown() ? 1 : 0;
    painter.drawPixmap(left + shift, (height() - 16) / 2 + shift, 16, 16, picture);
    QRect textRect(left + 16 + gap + shift, shift, width() - left - 16 - gap, height());
    style()->drawItemText(&painter, textRect,
        Qt::AlignVCenter | Qt::AlignLeft | Qt::TextShowMnemonic, palette(), isEnabled(), text(),
        QPalette::ButtonText);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(4, 4, -4, -4);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

TSplitter::TSplitter(QWidget* resized, TAligner* aligner, QWidget* parent)
    : QWidget(parent)
    , m_resized(resized)
    , m_aligner(aligner)
{
    setCursor(Qt::SplitHCursor);
    setFocusPolicy(Qt::NoFocus);
}

int TSplitter::clampedWidth(int proposed) const
{
    const int available = parentWidget()->width();
    return qMax(MinSize, qMin(proposed, available - width() - MinSize));
}

void TSplitter::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = true;
    m_grabOffset = event->position().toPoint().x();
    m_newWidth = m_resized->width();
    if (!m_line)
        m_line = new QRubberBand(QRubberBand::Line, parentWidget());
    m_line->setGeometry(x(), y(), width(), height());
    m_line->show();
    grabKeyboard();
}

void TSplitter::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return;
    const int proposed = m_resized->x() + m_resized->width()
        + (mapToParent(event->position().toPoint()).x() - x() - m_grabOffset) - m_resized->x();
    m_newWidth = clampedWidth(proposed);
    m_line->move(m_resized->x() + m_newWidth, y());
}

void TSplitter::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_dragging && event->button() == Qt::LeftButton)
        endDrag(true);
}

void TSplitter::keyPressEvent(QKeyEvent* event)
{
    if (m_dragging && event->key() == Qt::Key_Escape) {
        endDrag(false);
        return;
    }
    QWidget::keyPressEvent(event);
}

void TSplitter::endDrag(bool apply)
{
    m_dragging = false;
    releaseKeyboard();
    if (m_line)
        m_line->hide();
    if (apply && m_newWidth != m_resized->width()) {
        m_resized->resize(m_newWidth, m_resized->height());
        m_aligner->Realign();
    }
    Q_EMIT Moved();
}
