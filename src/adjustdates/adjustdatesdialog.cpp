// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog reads as a script: its controls, their handlers, then the
// preview. Every change of a setting waits a moment for the next (typing a
// pattern), then the plan is built anew from the first file, a slice per
// turn of the event loop, so that keys are taken while it fills.
#include "adjustdates/adjustdatesdialog.h"

#include <QAccessible>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTimeEdit>
#include <QTimeZone>
#include <QVBoxLayout>

#include "platform/core/guard.h"
#include "platform/widgets/comboaccessible.h"

namespace {
// The time planned per turn of the event loop: short enough for keys to be
// taken at once, long enough that the view's repaints between turns stay a
// small part of the fill.
constexpr qint64 DefaultFillSliceMs = 40;
// A variable and not a constant because SetFillSliceMsForTest changes it; the value holds for
// every dialog of the process until it is set again.
qint64 fillSliceMs = DefaultFillSliceMs;
// Milliseconds of quiet before the preview is rebuilt. Each change starts the wait anew, so five
// letters typed 100 ms apart cause one rebuild, 250 ms after the last.
constexpr int SettleMs = 250;

QAccessibleInterface* namedComboAccessible(const QString& className, QObject* object)
{
    // Only an exact match of the class name is taken, which is what makes the static_cast below
    // valid. For any other object the null result lets Qt go on to its other factories.
    if (className == QLatin1String(TNamedComboBox::staticMetaObject.className())
        && object->isWidgetType())
        return new TComboBoxAccessible(static_cast<TNamedComboBox*>(object));
    return nullptr;
}
} // namespace

TNamedComboBox::TNamedComboBox(const QString& accessibleName, QWidget* parent)
    : QComboBox(parent)
{
    // The initialiser of a local static runs once, so the factory is installed with the first box
    // and not again for each further one.
    static const bool installed = [] {
        QAccessible::installFactory(namedComboAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    setAccessibleName(accessibleName);
}

// One signed span of time spread over a sign box and four number boxes. Each of the five passes
// its own change on as changed(), so the owner listens to this widget alone.
TDurationEdit::TDurationEdit(const QString& accessibleName, QWidget* parent)
    : QWidget(parent)
{
    setAccessibleName(accessibleName);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Sign = new TNamedComboBox(tr("%1: later or earlier").arg(accessibleName), this);
    // The order matters: Seconds and SetSeconds know the sign by its index, 0 for plus and 1 for
    // minus, and never by its text.
    Sign->addItem(QStringLiteral("+"));
    Sign->addItem(QStringLiteral("\u2212"));
    layout->addWidget(Sign);
    // The box shows its unit short; a screen reader says it in full.
    const auto addField
        = [&](QSpinBox*& box, int highest, const QString& unit, const QString& unitName) {
              // The box is taken by reference to the member pointer, so this assignment is what
              // fills Days, Hours, Minutes and Seconds_.
              box = new QSpinBox(this);
              box->setRange(0, highest);
              box->setSuffix(unit);
              box->setAccessibleName(accessibleName + QStringLiteral(": ") + unitName);
              layout->addWidget(box);
              connect(box, &QSpinBox::valueChanged, this, &TDurationEdit::changed);
          };
    // Days take what is left over, up to about a hundred years. The smaller fields stop just below
    // the next unit, so that a span has only one way of being written.
    addField(Days, 36500, tr(" d"), tr("days"));
    addField(Hours, 23, tr(" h"), tr("hours"));
    addField(Minutes, 59, tr(" min"), tr("minutes"));
    addField(Seconds_, 59, tr(" s"), tr("seconds"));
    layout->addStretch();
    connect(Sign, &QComboBox::currentIndexChanged, this, &TDurationEdit::changed);
}

// Folds the fields from the largest down: 1 d 2 h 3 min 4 s is ((1 * 24 + 2) * 60 + 3) * 60 + 4 =
// 93784, or -93784 with the minus sign. The sum is made in 64 bits because 36500 days are
// 3,153,600,000 seconds, more than an int holds. A minus before all zeros gives plain 0.
qint64 TDurationEdit::Seconds() const
{
    const qint64 seconds
        = ((qint64(Days->value()) * 24 + Hours->value()) * 60 + Minutes->value()) * 60
        + Seconds_->value();
    return Sign->currentIndex() == 1 ? -seconds : seconds;
}

// The reverse of Seconds: -93784 sets the minus sign, then 93784 / 86400 = 1 day, 26 % 24 = 2
// hours, 1563 % 60 = 3 minutes and 93784 % 60 = 4 seconds.
void TDurationEdit::SetSeconds(qint64 seconds)
{
    // With all five boxes blocked, changed() is not emitted, neither for the half-set states in
    // between nor for the final one. A caller that depends on the new value must act on it itself.
    const QSignalBlocker blockers[] = { QSignalBlocker(Sign), QSignalBlocker(Days),
        QSignalBlocker(Hours), QSignalBlocker(Minutes), QSignalBlocker(Seconds_) };
    Sign->setCurrentIndex(seconds < 0 ? 1 : 0);
    const qint64 span = qAbs(seconds);
    // The limit is applied while the number still has 64 bits; a longer span shows the highest day
    // count together with its own hours, minutes and seconds.
    Days->setValue(int(qMin<qint64>(span / 86400, Days->maximum())));
    Hours->setValue(int(span / 3600 % 24));
    Minutes->setValue(int(span / 60 % 60));
    Seconds_->setValue(int(span % 60));
}

// A negative value brings the default back. Zero makes FillStep plan exactly one file a turn, as
// its loop always takes the first.
void TAdjustDatesDialog::SetFillSliceMsForTest(qint64 ms)
{
    fillSliceMs = ms < 0 ? DefaultFillSliceMs : ms;
}

// Handed out by reference, so that callers write to it directly. It lasts until the process ends,
// which is how a dialog opened later starts with the settings of the one before.
TAdjustSettings& TAdjustDatesDialog::SessionSettings()
{
    static TAdjustSettings settings;
    return settings;
}

TAdjustDatesDialog::TAdjustDatesDialog(
    const QByteArray& folder, const QList<TAdjustInput>& files, QWidget* parent)
    : QDialog(parent)
    , folder_(folder)
    , files_(files)
{
    // The order counts. The controls must exist before they are filled, and they are filled before
    // the handlers are connected: otherwise the first control set would call SettingsChange, which
    // would overwrite the session's settings with a half-filled form. RestartFill comes last, as
    // it reads the settings back from the controls.
    createLayout();
    showSettings(SessionSettings());
    connectHandlers();
    RestartFill();
}

TAdjustDatesDialog::~TAdjustDatesDialog() = default;

void TAdjustDatesDialog::createLayout()
{
    setWindowTitle(tr("Adjust Dates"));
    setAccessibleName(tr("Adjust Dates"));
    auto* layout = new QVBoxLayout(this);

    auto* sources = new QGroupBox(tr("New time"), this);
    auto* grid = new QGridLayout(sources);
    // The four source buttons share one parent, which makes them exclusive: checking one unchecks
    // the others. A button moved to another parent would drop out of that group.
    SourceShift = new QRadioButton(tr("&Shift by"), sources);
    ShiftEdit = new TDurationEdit(tr("Shift by"), sources);
    grid->addWidget(SourceShift, 0, 0);
    grid->addWidget(ShiftEdit, 0, 1, 1, 3);

    SourceMedia = new QRadioButton(tr("From the &photo or video"), sources);
    EditTimeBox = new QCheckBox(tr("Else the time of the last &edit"), sources);
    ZoneBox = new TNamedComboBox(tr("Camera's time zone"), sources);
    // As wide as a usual zone's name, not the longest of some six hundred.
    ZoneBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ZoneBox->setMinimumContentsLength(16);
    // The item's data, not its shown text, is what Settings reads and showSettings looks for;
    // local time, first in the list, carries an empty zone id.
    ZoneBox->addItem(tr("Local time"), QByteArray());
    for (const QByteArray& zone : QTimeZone::availableTimeZoneIds())
        ZoneBox->addItem(QString::fromLatin1(zone), zone);
    auto* zoneLabel = new QLabel(tr("Camera's &zone:"), sources);
    zoneLabel->setBuddy(ZoneBox);
    grid->addWidget(SourceMedia, 1, 0);
    grid->addWidget(EditTimeBox, 1, 1);
    grid->addWidget(zoneLabel, 1, 2);
    grid->addWidget(ZoneBox, 1, 3);

    SourceName = new QRadioButton(tr("From the &name"), sources);
    PatternEdit = new QLineEdit(sources);
    PatternEdit->setPlaceholderText(tr("the common names"));
    PatternEdit->setAccessibleName(tr("Pattern"));
    PatternEdit->setToolTip(tr("YYYY MM DD hh mm ss fff for the fields, * for any run of "
                               "characters, ? for any one"));
    TimeWhenNoneEdit = new QTimeEdit(sources);
    TimeWhenNoneEdit->setAccessibleName(tr("Time of a name without one"));
    auto* timeLabel = new QLabel(tr("&Time when none:"), sources);
    timeLabel->setBuddy(TimeWhenNoneEdit);
    grid->addWidget(SourceName, 2, 0);
    grid->addWidget(PatternEdit, 2, 1);
    grid->addWidget(timeLabel, 2, 2);
    grid->addWidget(TimeWhenNoneEdit, 2, 3);

    SourceTwin = new QRadioButton(tr("From a &file of the same name in"), sources);
    TwinFolderEdit = new QLineEdit(sources);
    TwinFolderEdit->setAccessibleName(tr("Folder of the files of the same name"));
    TwinBrowseButton = new QPushButton(tr("&Browse..."), sources);
    IgnoreExtensionBox = new QCheckBox(tr("&Ignore the extension"), sources);
    grid->addWidget(SourceTwin, 3, 0);
    grid->addWidget(TwinFolderEdit, 3, 1);
    grid->addWidget(TwinBrowseButton, 3, 2);
    grid->addWidget(IgnoreExtensionBox, 3, 3);

    AddedEdit = new TDurationEdit(tr("Add"), sources);
    auto* addedLabel = new QLabel(tr("&Add:"), sources);
    // The label's shortcut goes to the sign box, the first control inside the composite widget.
    addedLabel->setBuddy(AddedEdit->Sign);
    grid->addWidget(addedLabel, 4, 0);
    grid->addWidget(AddedEdit, 4, 1, 1, 3);
    layout->addWidget(sources);

    Model = new TAdjustPreviewModel(this);
    Filter = new TAdjustPreviewFilter(this);
    // The table sees the model only through the filter. The counts are taken from the model
    // itself, so hiding rows does not alter them.
    Filter->setSourceModel(Model);
    Preview = new QTableView(this);
    Preview->setAccessibleName(tr("Preview"));
    Preview->setModel(Filter);
    Preview->setSortingEnabled(true);
    // Turning sorting on sorts at once by the header's current column. Column -1 undoes that and
    // shows the rows in the model's order until the user clicks a header.
    Preview->sortByColumn(-1, Qt::AscendingOrder);
    Preview->setSelectionBehavior(QAbstractItemView::SelectRows);
    Preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Preview->verticalHeader()->hide();
    QHeaderView* header = Preview->horizontalHeader();
    header->setSectionResizeMode(TAdjustPreviewModel::NameColumn, QHeaderView::Stretch);
    header->setStretchLastSection(true);
    // Must follow setModel, since the header has no sections to size before it, and come before
    // defaultSize, which adds these widths up.
    fitColumns();
    layout->addWidget(Preview, 1);

    auto* footer = new QHBoxLayout;
    OnlyChangesBox = new QCheckBox(tr("&Only the files that change"), this);
    CountLabel = new QLabel(this);
    footer->addWidget(OnlyChangesBox);
    footer->addStretch();
    footer->addWidget(CountLabel);
    layout->addLayout(footer);

    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(Buttons);
    resize(defaultSize());

    // An interval of zero fires whenever the event loop has dealt with its waiting events, so
    // input gets its turn between two slices.
    fillTimer_.setInterval(0);
    settleTimer_.setSingleShot(true);
    settleTimer_.setInterval(SettleMs);
}

// Each time shown whole, in its widest month and with all nine digits of
// a fraction of its second, and the usual name pattern as the origin; the
// name and the note share what is left. Done again when the font or the
// style changes.
void TAdjustDatesDialog::fitColumns()
{
    Preview->verticalHeader()->setDefaultSectionSize(Preview->fontMetrics().height() + 6);
    QHeaderView* header = Preview->horizontalHeader();
    const int timeWidth = cellWidth(WidestPreviewTimeText(Preview->font()));
    // The header's own hint is the lower limit, so that a title wider than the times is not cut
    // off.
    for (const int column : { TAdjustPreviewModel::CurrentColumn, TAdjustPreviewModel::NewColumn })
        header->resizeSection(column, qMax(timeWidth, header->sectionSizeHint(column)));
    header->resizeSection(
        TAdjustPreviewModel::OriginColumn, cellWidth(QStringLiteral("IMG_YYYYMMDD_hhmmss*")));
}

// The width of a cell of the preview that shows the text whole, as the
// view's own items ask the style for it, with the grid's line.
int TAdjustDatesDialog::cellWidth(const QString& text) const
{
    QStyleOptionViewItem option;
    option.initFrom(Preview);
    option.font = Preview->font();
    // initFrom does not set the item's font, so it is given by hand, and the metrics with it, to
    // measure in the font the table draws with.
    option.fontMetrics = QFontMetrics(option.font);
    // Without this flag the style takes the item to have no text and leaves it out of the size.
    option.features = QStyleOptionViewItem::HasDisplay;
    option.text = text;
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    return Preview->style()
               ->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), Preview)
               .width()
        + (Preview->showGrid() ? 1 : 0);
}

// Wide enough for the times, the origin, and a name and a note as wide as
// the origin (a camera's usual name).
QSize TAdjustDatesDialog::defaultSize() const
{
    const QHeaderView* header = Preview->horizontalHeader();
    int columns = 0;
    // The name and the note stretch, so their present widths say nothing yet; each is counted as
    // wide as the origin. With an origin of 150 pixels the two add 300.
    for (int column = 0; column < TAdjustPreviewModel::ColumnCount; ++column)
        columns += header->sectionSize(
            column == TAdjustPreviewModel::NameColumn || column == TAdjustPreviewModel::NoteColumn
                ? TAdjustPreviewModel::OriginColumn
                : column);
    const QMargins margins = layout()->contentsMargins();
    const int width = columns + Preview->verticalScrollBar()->sizeHint().width()
        + 2 * Preview->frameWidth() + margins.left() + margins.right();
    // Wider than 900 only as far as the screen has room.
    const int room = screen() ? screen()->availableGeometry().width() * 9 / 10 : width;
    // 900 is the lower limit whatever the screen. If 1100 is wanted, a screen 1920 wide has room
    // for 1728 and gives 1100, while one 1100 wide gives 990. Without a screen, the room equals
    // the wanted width and sets no limit.
    return QSize(qMax(900, qMin(width, room)), 540);
}

void TAdjustDatesDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Change events can arrive before createLayout has made the table, setting the window title
    // being one cause; hence the test of Preview first.
    if (Preview && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange))
        fitColumns();
}

void TAdjustDatesDialog::connectHandlers()
{
    // A switch of source fires toggled twice, for the button left and for the one taken. Both
    // calls fall within one settling wait, so the preview is rebuilt once.
    for (QRadioButton* button : { SourceShift, SourceMedia, SourceName, SourceTwin })
        ConnectHandler(button, &QRadioButton::toggled, this, &TAdjustDatesDialog::SettingsChange);
    for (QCheckBox* box : { EditTimeBox, IgnoreExtensionBox })
        ConnectHandler(box, &QCheckBox::toggled, this, &TAdjustDatesDialog::SettingsChange);
    ConnectHandler(
        ZoneBox, &QComboBox::currentIndexChanged, this, &TAdjustDatesDialog::SettingsChange);
    ConnectHandler(PatternEdit, &QLineEdit::textChanged, this, &TAdjustDatesDialog::SettingsChange);
    ConnectHandler(
        TwinFolderEdit, &QLineEdit::textChanged, this, &TAdjustDatesDialog::SettingsChange);
    ConnectHandler(
        TimeWhenNoneEdit, &QTimeEdit::timeChanged, this, &TAdjustDatesDialog::SettingsChange);
    ConnectHandler(ShiftEdit, &TDurationEdit::changed, this, &TAdjustDatesDialog::SettingsChange);
    ConnectHandler(AddedEdit, &TDurationEdit::changed, this, &TAdjustDatesDialog::SettingsChange);
    ConnectHandler(
        TwinBrowseButton, &QPushButton::clicked, this, &TAdjustDatesDialog::TwinBrowseClick);
    ConnectHandler(
        OnlyChangesBox, &QCheckBox::toggled, this, &TAdjustDatesDialog::OnlyChangesClick);
    ConnectHandler(&settleTimer_, &QTimer::timeout, this, &TAdjustDatesDialog::RestartFill);
    ConnectHandler(&fillTimer_, &QTimer::timeout, this, &TAdjustDatesDialog::FillStep);
    ConnectHandler(Buttons, &QDialogButtonBox::accepted, this, &TAdjustDatesDialog::AcceptClick);
    ConnectHandler(Buttons, &QDialogButtonBox::rejected, this, &TAdjustDatesDialog::reject);
}

// Fills the controls from the settings, the counterpart of Settings: a field added to one has to
// be added to the other, or it is lost between two dialogs.
void TAdjustDatesDialog::showSettings(const TAdjustSettings& settings)
{
    switch (settings.source) {
    case TAdjustSource::Shift:
        SourceShift->setChecked(true);
        break;
    case TAdjustSource::FromMedia:
        SourceMedia->setChecked(true);
        break;
    case TAdjustSource::FromName:
        SourceName->setChecked(true);
        break;
    case TAdjustSource::FromTwin:
        SourceTwin->setChecked(true);
        break;
    }
    ShiftEdit->SetSeconds(settings.shiftSeconds);
    AddedEdit->SetSeconds(settings.addedSeconds);
    EditTimeBox->setChecked(settings.allowEditTime);
    const int zone = ZoneBox->findData(settings.cameraZone);
    // findData gives -1 for a zone that this system does not list; the box then falls back to
    // local time.
    ZoneBox->setCurrentIndex(zone < 0 ? 0 : zone);
    PatternEdit->setText(settings.namePattern);
    TimeWhenNoneEdit->setTime(settings.timeWhenNone);
    TwinFolderEdit->setText(QFile::decodeName(settings.twinFolder));
    IgnoreExtensionBox->setChecked(settings.twinIgnoresExtension);
    // Called directly because no handler is connected yet when the constructor gets here.
    updateEnabling();
}

TAdjustSettings TAdjustDatesDialog::Settings() const
{
    TAdjustSettings settings;
    // Shift is the answer when none of the other three is checked. The fields below are read even
    // when disabled, so what was entered for one source survives a switch to another.
    settings.source = SourceMedia->isChecked() ? TAdjustSource::FromMedia
        : SourceName->isChecked()              ? TAdjustSource::FromName
        : SourceTwin->isChecked()              ? TAdjustSource::FromTwin
                                               : TAdjustSource::Shift;
    settings.shiftSeconds = ShiftEdit->Seconds();
    settings.addedSeconds = AddedEdit->Seconds();
    settings.allowEditTime = EditTimeBox->isChecked();
    settings.cameraZone = ZoneBox->currentData().toByteArray();
    settings.namePattern = PatternEdit->text();
    settings.timeWhenNone = TimeWhenNoneEdit->time();
    // The folder is kept as the file system's bytes and shown as text; decodeName in showSettings
    // is the way back.
    settings.twinFolder = QFile::encodeName(TwinFolderEdit->text());
    settings.twinIgnoresExtension = IgnoreExtensionBox->isChecked();
    return settings;
}

void TAdjustDatesDialog::SettingsChange()
{
    // Stored at every change and not only on OK, so the next dialog finds these settings even
    // after Cancel.
    SessionSettings() = Settings();
    updateEnabling();
    // The preview so far no longer holds: OK waits for the new one.
    fillTimer_.stop();
    next_ = 0;
    Buttons->button(QDialogButtonBox::Ok)->setEnabled(false);
    // Starting a timer that already runs begins its wait again. The old rows stay visible until it
    // ends and RestartFill clears them.
    settleTimer_.start();
}

void TAdjustDatesDialog::RestartFill()
{
    Model->Clear();
    next_ = 0;
    // The planner gets the settings as they stand now. It serves this one fill; a later change
    // leads to a new planner, not to an altered one.
    planner_ = std::make_unique<TAdjustPlanner>(folder_, Settings());
    updateCount();
    // Started before the first slice, so that FillStep can stop it again if that slice already
    // finishes the list. The other way round, the timer would run one needless turn.
    fillTimer_.start();
    FillStep();
}

// Plans files from next_ onwards until the slice's time is up: 40 ms are 40,000,000 ns. The clock
// is read only between files, so a slow file overruns its slice and is never broken off.
void TAdjustDatesDialog::FillStep()
{
    QList<TAdjustEntry> slice;
    QElapsedTimer elapsed;
    elapsed.start();
    // At least one file a turn.
    while (next_ < files_.size()
        && (slice.isEmpty() || elapsed.nsecsElapsed() < fillSliceMs * 1'000'000))
        slice.append(planner_->Plan(files_.at(next_++)));
    // The whole slice goes over in one call, so the model is told of new rows once a turn and not
    // once a file.
    Model->Append(std::move(slice));
    if (Filled()) {
        fillTimer_.stop();
        // Nothing needs the planner after the last file; the next RestartFill makes its own.
        planner_.reset();
    }
    updateCount();
}

void TAdjustDatesDialog::TwinBrowseClick()
{
    const QString folder = QFileDialog::getExistingDirectory(
        this, tr("Folder of the files of the same name"), TwinFolderEdit->text());
    // A cancelled choice returns an empty name and leaves both the folder and the source as they
    // were.
    if (!folder.isEmpty()) {
        TwinFolderEdit->setText(folder);
        // The browse button works under any source, so choosing a folder also selects the source
        // that uses it.
        SourceTwin->setChecked(true);
    }
}

void TAdjustDatesDialog::OnlyChangesClick()
{
    Filter->SetOnlyChanges(OnlyChangesBox->isChecked());
}

void TAdjustDatesDialog::updateCount()
{
    const int changed = Model->Changed();
    // Counts only the files planned so far: with 10 entries of which 3 change, 7 are left alone,
    // however many files are still to come.
    const int leftAlone = int(Model->Entries().size()) - changed;
    QString text = tr("Changed: %1, left alone: %2").arg(changed).arg(leftAlone);
    if (!Filled())
        text += QStringLiteral(" ")
            + tr("(%1 of %2 read)").arg(Model->Entries().size()).arg(files_.size());
    CountLabel->setText(text);
    // OK needs a finished preview, at least one file that changes, and no change of settings still
    // settling. A single-shot timer is no longer active once it fires, so the rebuild it starts
    // can enable the button again.
    Buttons->button(QDialogButtonBox::Ok)
        ->setEnabled(Filled() && changed > 0 && !settleTimer_.isActive());
}

void TAdjustDatesDialog::updateEnabling()
{
    ShiftEdit->setEnabled(SourceShift->isChecked());
    EditTimeBox->setEnabled(SourceMedia->isChecked());
    // The zone counts for two sources, a time from the media and a time from the name; the other
    // fields of the group belong to one each, except the added span, which is open to all but the
    // shift.
    ZoneBox->setEnabled(SourceMedia->isChecked() || SourceName->isChecked());
    PatternEdit->setEnabled(SourceName->isChecked());
    TimeWhenNoneEdit->setEnabled(SourceName->isChecked());
    TwinFolderEdit->setEnabled(SourceTwin->isChecked());
    IgnoreExtensionBox->setEnabled(SourceTwin->isChecked());
    AddedEdit->setEnabled(!SourceShift->isChecked());
}

void TAdjustDatesDialog::AcceptClick()
{
    // Tested here again and not left to the button's state alone, so that the dialog is never
    // accepted with a partial preview or one made for earlier settings.
    if (!Filled() || settleTimer_.isActive())
        return;
    SessionSettings() = Settings();
    accept();
}
