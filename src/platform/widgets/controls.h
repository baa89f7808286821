// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QGroupBox>
#include <QList>
#include <QMargins>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

class QButtonGroup;
class QRadioButton;
class QRubberBand;

// Aligned children, as the layout describes them: each child keeps its height
// (top, bottom) or width (left, right) and is stretched along the other
// side; the client child fills what is left; unaligned children keep their
// place. Children are placed in the order top, bottom, left, right, client,
// and in the order they were added within each kind.
enum class TAlign { None, Top, Bottom, Left, Right, Client };

class TAligner : public QObject {
public:
    // margins: the parts of the container that are not its client area (a
    // group box's caption and frame, a panel's border).
    TAligner(QWidget* container, QMargins margins);
    void Add(QWidget* child, TAlign align);
    void Realign();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_container;
    QMargins m_margins;
    QList<QPair<QWidget*, TAlign>> m_children;
};

// A group of radio buttons in one column; ItemIndex is the selected item.
// Click is raised whenever the selected item changes, by the user or by the
// program, and never when the selected item is picked again.
class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent = nullptr);
    int ItemIndex() const;
    void SetItemIndex(int index);
    QRadioButton* Button(int index) const;
    int Count() const;

Q_SIGNALS:
    void Click();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QButtonGroup* m_group;
    QList<QRadioButton*> m_buttons;
};

// A one-shot-free interval timer whose Enabled state works as the layout's
// timer: switching it on starts a fresh period, switching it to the state it
// already has does nothing.
class TTimer : public QObject {
    Q_OBJECT
public:
    explicit TTimer(int interval, QObject* parent = nullptr);
    bool Enabled() const { return m_timer.isActive(); }
    void SetEnabled(bool enabled);
    int Interval() const { return m_timer.interval(); }
    // How many periods were started: the seam that shows, without waiting,
    // that switching a running timer on again left its period alone.
    int PeriodStarts() const { return m_periodStarts; }

Q_SIGNALS:
    void Timer();

private:
    QTimer m_timer;
    int m_periodStarts = 0;
};

// A push button with a 16 x 16 picture (a normal and a disabled look), placed
// 8 pixels from the left edge and 4 pixels left of the caption.
class TBitBtn : public QPushButton {
    Q_OBJECT
public:
    // Paints the 16 x 16 picture, normal or disabled, at a device pixel ratio.
    using TGlyph = QPixmap (*)(bool enabled, qreal devicePixelRatio);

    TBitBtn(const QString& caption, TGlyph glyph, QWidget* parent = nullptr);
    static constexpr int PictureMargin = 8;
    static constexpr int PictureSpacing = 4;
    QRect PictureRect() const;
    QRect CaptionRect() const;
    // The picture as the button paints it on its screen now.
    QPixmap Picture() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TGlyph m_glyph;
    // Painted again when the button moves to a screen of another density.
    mutable QPixmap m_picture;
    mutable bool m_pictureEnabled = true;
};

// A vertical splitter bar between a left-aligned sibling and the rest. A drag
// shows a moving line and resizes the sibling only when the button is
// released; during the drag the width is held between MinSize and the
// container's width minus (the bar's width + MinSize). Esc cancels. Moved is
// raised at the end of every drag, also a cancelled one.
class TSplitter : public QWidget {
    Q_OBJECT
public:
    TSplitter(QWidget* resized, TAligner* aligner, QWidget* parent);
    static constexpr int MinSize = 30;
    bool Dragging() const { return m_dragging; }

Q_SIGNALS:
    void Moved();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int clampedWidth(int proposed) const;
    void endDrag(bool apply);

    QWidget* m_resized;
    TAligner* m_aligner;
    QRubberBand* m_line = nullptr;
    bool m_dragging = false;
    int m_grabOffset = 0;
    int m_newWidth = 0;
    QWidget* m_previousFocus = nullptr;
};
