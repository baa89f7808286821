// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QList>
#include <QTimer>

#include "adjustdates/adjustpreview.h"
#include "mediadate/adjustplan.h"

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableView;
class QTimeEdit;

// A drop-down list that a screen reader names by its accessible name and
// reads its shown item as its value. (Qt's own interface for a combo box
// names it after its shown item on Linux: "+", or "Local time".)
class TNamedComboBox : public QComboBox {
    Q_OBJECT
public:
    TNamedComboBox(const QString& accessibleName, QWidget* parent = nullptr);
};

// A signed span of days, hours, minutes and seconds.
class TDurationEdit : public QWidget {
    Q_OBJECT
public:
    explicit TDurationEdit(const QString& accessibleName, QWidget* parent = nullptr);
    qint64 Seconds() const;
    void SetSeconds(qint64 seconds);

    TNamedComboBox* Sign = nullptr;
    QSpinBox* Days = nullptr;
    QSpinBox* Hours = nullptr;
    QSpinBox* Minutes = nullptr;
    QSpinBox* Seconds_ = nullptr;

signals:
    void changed();
};

// Adjust Dates: a new time for each considered file from one source, with
// a preview that fills file by file while the dialog keeps taking keys. Its
// settings are kept while the program runs. Accepted, Plan() is the plan to
// write; the dialog itself writes nothing.
class TAdjustDatesDialog : public QDialog {
    Q_OBJECT
public:
    TAdjustDatesDialog(
        const QByteArray& folder, const QList<TAdjustInput>& files, QWidget* parent = nullptr);
    ~TAdjustDatesDialog() override;

    // The settings of the dialog last accepted or changed in this run.
    static TAdjustSettings& SessionSettings();
    // The time the preview plans in one turn of the event loop (at least
    // one file); negative puts back the default.
    static void SetFillSliceMsForTest(qint64 ms);

    TAdjustSettings Settings() const;
    bool Filled() const { return next_ >= files_.size(); }
    const QList<TAdjustEntry>& Plan() const { return Model->Entries(); }

    QRadioButton* SourceShift = nullptr;
    QRadioButton* SourceMedia = nullptr;
    QRadioButton* SourceName = nullptr;
    QRadioButton* SourceTwin = nullptr;
    TDurationEdit* ShiftEdit = nullptr;
    QCheckBox* EditTimeBox = nullptr;
    TNamedComboBox* ZoneBox = nullptr;
    QLineEdit* PatternEdit = nullptr;
    QTimeEdit* TimeWhenNoneEdit = nullptr;
    QLineEdit* TwinFolderEdit = nullptr;
    QPushButton* TwinBrowseButton = nullptr;
    QCheckBox* IgnoreExtensionBox = nullptr;
    TDurationEdit* AddedEdit = nullptr;
    QTableView* Preview = nullptr;
    QCheckBox* OnlyChangesBox = nullptr;
    QLabel* CountLabel = nullptr;
    QDialogButtonBox* Buttons = nullptr;
    TAdjustPreviewModel* Model = nullptr;
    TAdjustPreviewFilter* Filter = nullptr;

protected:
    void changeEvent(QEvent* event) override;

private:
    void createLayout();
    void fitColumns();
    int cellWidth(const QString& text) const;
    QSize defaultSize() const;
    void connectHandlers();
    void showSettings(const TAdjustSettings& settings);
    void SettingsChange();
    void RestartFill();
    void FillStep();
    void TwinBrowseClick();
    void OnlyChangesClick();
    void updateCount();
    void updateEnabling();
    void AcceptClick();

    QByteArray folder_;
    QList<TAdjustInput> files_;
    qsizetype next_ = 0;
    std::unique_ptr<TAdjustPlanner> planner_;
    QTimer fillTimer_;
    QTimer settleTimer_;
};
