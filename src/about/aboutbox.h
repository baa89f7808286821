// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QLabel>
#include <QString>

class QFrame;
class QKeyEvent;
class QMouseEvent;
class QPushButton;
class QShowEvent;

// The modal about window: the program's name and version, the copyright line
// and two links, one starting an e-mail to the maker and one opening the home
// page. It is created once at start-up and shown again and again; its texts
// are set when it is created and never recomputed.

// The mail link's target: "mailto:", the address and the subject
// "About Stampkin v1.2", with the subject's blanks sent as "%20" because a
// URL cannot carry a raw blank.
QString MailTarget(const QString& address);

// A label that reports a click of the left button (pressed and released over
// it), the way the two links are clicked. It keeps the ordinary pointer, is
// painted in the palette's link colour and is announced as a link.
class TClickLabel : public QLabel {
    Q_OBJECT
public:
    explicit TClickLabel(QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed = false;
};

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    // Shows the box modally until OK, Enter or the frame's close button ends
    // it; the result is QDialog::Accepted for OK and Enter.
    int ShowModal();

    // The controls, in the order of the form's fields.
    QFrame* Panel = nullptr;
    QLabel* ProgTitle = nullptr;
    QLabel* ProgIdn = nullptr;
    QLabel* ProgComment = nullptr;
    QLabel* Copyright = nullptr;
    TClickLabel* AuthorEmail = nullptr;
    QPushButton* OKButton = nullptr;
    TClickLabel* AuthorURL = nullptr;

    void FormCreate();
    void AuthorEmailClick();
    void AuthorURLClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void createLayout();
    void connectHandlers();
    void centreOnScreen();
};
