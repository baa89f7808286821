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
#include <QStyleOptionGroupBox>

#include "platform/core/guard.h"

// Places and paints controls by explicit geometry, without Qt layout objects. TAligner watches its
// container for resize and layout events and docks the registered children against its edges;
// TSplitter changes the width of one control and then has the aligner place them all again. In the
// radio group, mouse, arrow keys and SetItemIndex all end in a button being checked, and that
// change comes out as Click. TBitBtn lets the style draw an empty button and puts picture and
// caption on it at fixed places.
TAligner::TAligner(QWidget* container, QMargins margins)
    : QObject(container)
    , m_container(container)
    , m_margins(margins)
{
    container->installEventFilter(this);
}

void TAligner::Add(QWidget* child, TAlign align)
{
    // Children with the same alignment are placed in the order they were added, the first one
    // nearest the edge.
    m_children.append({ child, align });
    Realign();
}

bool TAligner::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_container
        && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        Realign();
    // The event is only observed; the container still handles it itself.
    return false;
}

void TAligner::Realign()
{
    // The area not yet taken; each docked child cuts its strip off before the next one is placed.
    QRect free = m_container->rect().marginsRemoved(m_margins);
    // Top and bottom children get the full width, left and right ones only the height between
    // them, and the client what remains, whatever the order of Add across alignments.
    static constexpr TAlign order[]
        = { TAlign::Top, TAlign::Bottom, TAlign::Left, TAlign::Right, TAlign::Client };
    for (TAlign pass : order) {
        for (const auto& [child, align] : std::as_const(m_children)) {
            // Tests isHidden, not isVisible: before the container is first shown its children are
            // not visible yet, but still need their places.
            if (align != pass || child->isHidden())
                continue;
            switch (align) {
            case TAlign::Top:
                child->setGeometry(free.left(), free.top(), free.width(), child->height());
                free.setTop(free.top() + child->height());
                break;
            case TAlign::Bottom:
                // QRect's bottom() is the last row inside, hence the + 1. With rows 0 to 99 free
                // and a child 20 high, it goes to 100 - 20 = 80 and bottom becomes 79.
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
                // The free area is not reduced here, so several client children would lie on top
                // of each other.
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
        // The id is the item's index, which lets ItemIndex return checkedId directly; that is -1
        // while nothing is checked.
        m_group->addButton(button, i);
        m_buttons.append(button);
    }
    m_group->setExclusive(true);
    for (QRadioButton* button : std::as_const(m_buttons))
        button->installEventFilter(this);
    // A change of selection toggles two buttons, the old one off and the new one on; only the
    // second counts, so Click comes once.
    connect(m_group, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            Q_EMIT Click();
    });
}

bool TRadioGroup::eventFilter(QObject* watched, QEvent* event)
{
    // The arrow keys select the next or previous item and wrap around at
    // either end (Qt's radio buttons stop there).
    if (event->type() != QEvent::KeyPress)
        return QGroupBox::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const int index = int(m_buttons.indexOf(static_cast<QRadioButton*>(watched)));
    // Arrow keys on the numeric pad carry KeypadModifier, so it is ignored; with any other
    // modifier the key is left to the button.
    if (index < 0 || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    int step = 0;
    if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Right)
        step = 1;
    else if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Left)
        step = -1;
    if (step == 0)
        return false;
    const int count = int(m_buttons.size());
    // Adding count keeps the left side of % from going negative. With four items, up from the
    // first gives (0 - 1 + 4) % 4 = 3, and down from the last (3 + 1 + 4) % 4 = 0.
    QRadioButton* next = m_buttons[(index + step + count) % count];
    next->setFocus(Qt::TabFocusReason);
    next->setChecked(true);
    // Consumed, or the radio button's own arrow handling would act on the same key press.
    return true;
}

int TRadioGroup::ItemIndex() const
{
    return m_group->checkedId();
}

void TRadioGroup::SetItemIndex(int index)
{
    // An index out of range leaves the selection as it is, so -1 does not clear it.
    if (index >= 0 && index < m_buttons.size())
        m_buttons[index]->setChecked(true);
    // Click's handler failed: the caller's event ends too.
    ThrowPendingError();
}

QRadioButton* TRadioGroup::Button(int index) const
{
    // Null for an index out of range.
    return m_buttons.value(index);
}

int TRadioGroup::Count() const
{
    return int(m_buttons.size());
}

void TRadioGroup::resizeEvent(QResizeEvent* event)
{
    QGroupBox::resizeEvent(event);
    // One column: the items share the height inside the frame evenly, the
    // first one clear of the frame's top line and caption.
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    const QRect inside
        = style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxContents, this);
    const int top = qMax(16, inside.top() + 2);
    const int available = qMax(0, inside.bottom() - 2 - top);
    const int count = int(m_buttons.size());
    for (int i = 0; i < count; ++i) {
        // Multiplied before dividing, so that rounding does not add up: 200 pixels for three items
        // give offsets 0, 66 and 133, each item 66 high.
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
    // Enabling a running timer must not call start again, which would begin its period anew.
    if (enabled == m_timer.isActive())
        return;
    if (enabled) {
        m_timer.start();
        ++m_periodStarts;
    } else {
        m_timer.stop();
    }
}

TBitBtn::TBitBtn(const QString& caption, TGlyph glyph, QWidget* parent)
    : QPushButton(caption, parent)
    , m_glyph(glyph)
{
}

QPixmap TBitBtn::Picture() const
{
    const qreal ratio = devicePixelRatioF();
    // The picture is kept between paints and made again only when the enabled state or the
    // screen's pixel ratio has changed.
    if (m_picture.isNull() || m_picture.devicePixelRatio() != ratio
        || m_pictureEnabled != isEnabled()) {
        m_picture = m_glyph(isEnabled(), ratio);
        m_pictureEnabled = isEnabled();
    }
    return m_picture;
}

// The picture at a fixed place, not centred with the caption: buttons with
// captions of different lengths then line up.
QRect TBitBtn::PictureRect() const
{
    return QRect(PictureMargin, (height() - 16) / 2, 16, 16);
}

QRect TBitBtn::CaptionRect() const
{
    const int left = PictureMargin + 16 + PictureSpacing;
    return QRect(left, 0, width() - left, height());
}

void TBitBtn::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Emptied so that the style draws the bare button; its own centred caption and icon would
    // otherwise appear as well.
    option.text.clear();
    option.icon = QIcon();
    style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);

    // Picture and caption move together by one pixel while the button is pressed.
    const int shift = isDown() ? 1 : 0;
    painter.drawPixmap(PictureRect().translated(shift, shift), Picture());
    const QRect textRect = CaptionRect().translated(shift, shift);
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
    // The upper bound leaves MinSize beyond the splitter. The outer qMax wins when the parent is
    // too narrow for both, so the result is never below MinSize. A parent widget is required.
    return qMax(MinSize, qMin(proposed, available - width() - MinSize));
}

void TSplitter::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = true;
    // Where inside the splitter it was grabbed; taking this off later keeps the line from jumping
    // to the pointer.
    m_grabOffset = event->position().toPoint().x();
    m_newWidth = m_resized->width();
    // Made at the first drag and used again afterwards; the parent widget owns it.
    if (!m_line)
        m_line = new QRubberBand(QRubberBand::Line, parentWidget());
    m_line->setGeometry(x(), y(), width(), height());
    m_line->show();
    // The splitter takes no focus, so Escape reaches it only through this grab, which endDrag
    // releases.
    grabKeyboard();
}

void TSplitter::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return;
    // Comes down to the old width plus the pointer's travel: width 200, grabbed at 3 and now at 53
    // gives 200 + 53 - 3 = 250. The splitter itself stays put during the drag, so its coordinates
    // remain a steady base.
    const int proposed = m_resized->x() + m_resized->width()
        + (mapToParent(event->position().toPoint()).x() - x() - m_grabOffset) - m_resized->x();
    m_newWidth = clampedWidth(proposed);
    // Only the line follows the pointer; the controls keep their sizes until the button is
    // released.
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
        // Sets the width alone; Realign then reads it from the control and moves the neighbours to
        // suit.
        m_resized->resize(m_newWidth, m_resized->height());
        m_aligner->Realign();
    }
    // Sent at the end of either kind of drag, also when Escape left the width unchanged.
    Q_EMIT Moved();
}
