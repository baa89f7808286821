// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <utility>

#include <QObject>

#include "platform/core/fontspec.h"

// A font dialog that keeps the font it edits between runs.
//
// Font is the master copy: each run opens with it, Apply and OK write the
// user's choice back into it, Cancel leaves it as it is (an earlier Apply of
// the same run stays). The dialog is Qt's own, with an Apply button when an
// apply handler is set, and, with effects, underline, strike-out and a colour
// box of the classic colours and the window-text colour; without effects the
// user chooses face, style and size only. Sizes are shown in points through
// PixelsPerInch.
class TFontDialog : public QObject {
    Q_OBJECT
public:
    enum Options { WithoutEffects, WithEffects };

    explicit TFontDialog(Options options = WithoutEffects, QObject* parent = nullptr);

    TFontSpec& Font() noexcept { return m_font; }
    const TFontSpec& Font() const noexcept { return m_font; }

    // With effects the user also chooses underline, strike-out and colour.
    bool Effects() const noexcept { return m_options == WithEffects; }

    // Runs when the user presses Apply, after Font has taken the choice, inside
    // the handler guard: an error goes to the application's error handler and
    // the dialog stays open. The Apply button is offered only while a handler
    // is set.
    void SetApplyHandler(std::function<void()> handler) { m_applyHandler = std::move(handler); }

    // The density that converts between points and pixels: by default the
    // logical density of the primary screen, which is the one the window
    // converts the stored sizes with.
    double PixelsPerInch() const;
    void SetPixelsPerInch(double pixelsPerInch) { m_pixelsPerInch = pixelsPerInch; }

    // Runs the dialog modally; true when the user chose OK.
    bool Execute();

private:
    Options m_options;
    TFontSpec m_font;
    std::function<void()> m_applyHandler;
    double m_pixelsPerInch = 0.0;
};

// The object names of the controls the dialog adds to Qt's, for tests and
// style sheets.
inline constexpr char FontDialogColorBoxName[] = "fontDialogColorBox";
inline constexpr char FontDialogApplyButtonName[] = "fontDialogApplyButton";
