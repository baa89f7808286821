// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/fontdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPixmap>
#include <QPushButton>

#include "platform/core/guard.h"
#include "platform/widgets/application.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/fontutil.h"

namespace {

struct NamedColor {
    const char* name;
    quint32 value; // 0x00BBGGRR
};

// The sixteen colours every font dialog of the classic desktops offers.
constexpr NamedColor ClassicColors[] = {
    { QT_TRANSLATE_NOOP("TFontDialog", "Black"), 0x000000 },
    { QT_TRANSLATE_NOOP("TFontDialog", "Maroon"), 0x000080 },
    { QT_TRANSLATE_NOOP("TFontDialog", "Green"), 0x008000 },
    { QT_TRANSLATE_NOOP("TFontDialog", "Olive"), 0x008080 },
    { QT_TRANSLATE_NOOP("TFontDialog", "Navy"), 0x800000 },
    { QT_TRANSLATE_NOOP("TFontDialog", "Purple"), 0x800080 },
    { QT_TRANSLATE_NOOP("TFontDialog", "Teal"), 0x808000 },
    { QT_TRANSLATE_NOOP("TFontDialog", "Gray"), 0x808080 },
    { QT_TRANSLATE_NOOP("TFontDialog", "Silver"), 0xC0C0C0 },
    { QT_TRANSLATE_NOOP("TFontDialog", "Red"), 0x0000FF },
    { QT_TRANSLATE_NOOP("TFontDialog", "Lime"), 0x00FF00 },
    { QT_TRANSLATE_NOOP("TFontDialog", "Yellow"), 0x00FFFF },
    { QT_TRANSLATE_NOOP("TFontDialog", "Blue"), 0xFF0000 },
    { QT_TRANSLATE_NOOP("TFontDialog", "Fuchsia"), 0xFF00FF },
    { QT_TRANSLATE_NOOP("TFontDialog", "Aqua"), 0xFFFF00 },
    { QT_TRANSLATE_NOOP("TFontDialog", "White"), 0xFFFFFF },
};

// The font as the controls show it: the face the system took for the name
// ("Arial" shows as its stand-in), that face's style nearest to the stored
// bold and italic, and the size in whole points. Opening the dialog on the
// name itself would show a face that is not in its list, and it would fall
// back to the default face and its first style.
QFont dialogFont(const TFontSpec& stored, double pixelsPerInch)
{
    const QString family = ShownFamily(stored);
    const QString style = NearestStyle(family, stored.bold, stored.italic);
    QFont font = QFontDatabase::font(
        family, style, qMax(MinFontPoints, PointsFromHeight(stored.height, pixelsPerInch)));
    // The dialog finds the style by its name; a face whose regular style is
    // called "Book" would otherwise open on its first style.
    font.setStyleName(style);
    font.setUnderline(stored.underline);
    font.setStrikeOut(stored.strikeOut);
    return font;
}

// The same face, style and size with the style the user chose last, as far
// as the face has it.
QFont withStyle(const QFont& current, bool bold, bool italic)
{
    const QString style = NearestStyle(current.family(), bold, italic);
    QFont font = QFontDatabase::font(current.family(), style, current.pointSize());
    font.setStyleName(style);
    font.setUnderline(current.underline());
    font.setStrikeOut(current.strikeOut());
    return font;
}

// Qt's dialog keeps underline and strike-out in a group box of their own.
QGroupBox* effectsGroup(const QFontDialog& dialog)
{
    const auto checkBoxes = dialog.findChildren<QCheckBox*>();
    for (QCheckBox* checkBox : checkBoxes) {
        if (auto* group = qobject_cast<QGroupBox*>(checkBox->parentWidget()))
            return group;
    }
    return nullptr;
}

QGroupBox* sampleGroup(const QFontDialog& dialog)
{
    auto* sample = dialog.findChild<QLineEdit*>(QStringLiteral("qt_fontDialog_sampleEdit"));
    return sample ? qobject_cast<QGroupBox*>(sample->parentWidget()) : nullptr;
}

void hideEffects(const QFontDialog& dialog)
{
    if (QGroupBox* group = effectsGroup(dialog)) {
        // The sample shares the effects' row, and would shrink to nothing
        // without them.
        if (QGroupBox* sample = sampleGroup(dialog))
            sample->setMinimumHeight(group->sizeHint().height());
        group->hide();
        return;
    }
    const auto checkBoxes = dialog.findChildren<QCheckBox*>();
    for (QCheckBox* checkBox : checkBoxes)
        checkBox->hide();
}

QIcon swatch(const QColor& color)
{
    QPixmap pixmap(16, 12);
    pixmap.fill(color);
    return QIcon(pixmap);
}

// Qt's dialog has no colour choice: the colour box goes with the effects.
QComboBox* addColorBox(QFontDialog& dialog, quint32 current)
{
    auto* box = new QComboBox(&dialog);
    box->setObjectName(QLatin1String(FontDialogColorBoxName));
    box->addItem(swatch(ToQColor(clWindowText, dialog.palette())),
        QCoreApplication::translate("TFontDialog", "Window Text"), clWindowText);
    for (const NamedColor& color : ClassicColors)
        box->addItem(swatch(ToQColor(color.value)),
            QCoreApplication::translate("TFontDialog", color.name), color.value);
    // A colour that is none of these leaves the box without a selection.
    box->setCurrentIndex(box->findData(current));

    auto* label = new QLabel(QCoreApplication::translate("TFontDialog", "Colo&r:"), &dialog);
    label->setBuddy(box);
    if (QGroupBox* group = effectsGroup(dialog); group && group->layout()) {
        group->layout()->addWidget(label);
        group->layout()->addWidget(box);
    } else if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        const int row = grid->rowCount();
        grid->addWidget(label, row, 0);
        grid->addWidget(box, row, 1);
    }
    return box;
}

void showColorInSample(const QFontDialog& dialog, const QComboBox& colorBox)
{
    auto* sample = dialog.findChild<QLineEdit*>(QStringLiteral("qt_fontDialog_sampleEdit"));
    if (!sample || colorBox.currentIndex() < 0)
        return;
    QPalette palette = sample->palette();
    palette.setColor(QPalette::Text, ToQColor(colorBox.currentData().toUInt(), dialog.palette()));
    sample->setPalette(palette);
}

// Notes that the user is at work in the dialog's face list (a click or a key
// there), as against a face set by the program.
class FacePickWatch : public QObject {
public:
    FacePickWatch(QAbstractItemView* faceList, bool& picking)
        : QObject(faceList)
        , m_picking(picking)
    {
        faceList->installEventFilter(this);
        faceList->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseButtonPress || type == QEvent::KeyPress)
            m_picking = true;
        return QObject::eventFilter(watched, event);
    }

private:
    bool& m_picking;
};

} // namespace

TFontDialog::TFontDialog(Options options, QObject* parent)
    : QObject(parent)
    , m_options(options)
{
}

double TFontDialog::PixelsPerInch() const
{
    if (m_pixelsPerInch > 0)
        return m_pixelsPerInch;
    return ScreenPixelsPerInch(QGuiApplication::primaryScreen());
}

bool TFontDialog::Execute()
{
    const double ppi = PixelsPerInch();
    QFontDialog dialog(TApplication::DialogParent());
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    dialog.setCurrentFont(dialogFont(m_font, ppi));
    // What the dialog shows for the font: a face that is not installed shows
    // as the one that stands in for it, and a size as whole points. Taking
    // those back unchanged would change the font without the user asking, so
    // face and size are taken only when they differ from what Font last
    // stood for in the dialog.
    QFont shown = dialog.currentFont();

    QComboBox* colorBox = nullptr;
    if (Effects()) {
        colorBox = addColorBox(dialog, m_font.color);
        showColorInSample(dialog, *colorBox);
    } else {
        hideEffects(dialog);
    }
    bool colorChanged = false;
    if (colorBox) {
        QObject::connect(colorBox, &QComboBox::currentIndexChanged, &dialog,
            [&dialog, colorBox, &colorChanged]() {
                colorChanged = true;
                showColorInSample(dialog, *colorBox);
            });
    }

    // Qt's dialog picks a new face's first style when the face changes (a
    // file got Italic=1 that nobody chose): the style the user chose stays,
    // as far as the new face has it.
    // The face list is the first of the dialog's lists (face, style, size).
    bool pickingFace = false;
    if (const auto lists = dialog.findChildren<QListView*>(); !lists.isEmpty())
        new FacePickWatch(lists.first(), pickingFace);
    bool chosenBold = m_font.bold;
    bool chosenItalic = m_font.italic;
    QString lastFamily = shown.family();
    bool restyling = false;
    QObject::connect(&dialog, &QFontDialog::currentFontChanged, &dialog, [&](const QFont& font) {
        if (restyling)
            return;
        const bool faceChanged = font.family() != lastFamily;
        lastFamily = font.family();
        if (!faceChanged || !pickingFace) {
            chosenBold = IsBold(font);
            chosenItalic = font.italic();
            return;
        }
        pickingFace = false;
        const QFont restyled = withStyle(font, chosenBold, chosenItalic);
        if (IsBold(restyled) == IsBold(font) && restyled.italic() == font.italic())
            return;
        restyling = true;
        dialog.setCurrentFont(restyled);
        restyling = false;
    });

    auto takeChoice = [this, ppi, &dialog, &shown, colorBox](bool takeColor) {
        const QFont chosen = dialog.currentFont();
        if (chosen.family() != shown.family())
            SetFaceName(m_font, chosen.family());
        if (chosen.pointSize() > 0 && chosen.pointSize() != shown.pointSize())
            m_font.height = HeightFromPoints(chosen.pointSize(), ppi);
        m_font.bold = IsBold(chosen);
        m_font.italic = chosen.style() != QFont::StyleNormal;
        // Without effects the user neither sees nor sets them.
        if (Effects()) {
            m_font.underline = chosen.underline();
            m_font.strikeOut = chosen.strikeOut();
        }
        if (takeColor && colorBox && colorBox->currentIndex() >= 0)
            m_font.color = colorBox->currentData().toUInt();
        shown = chosen;
    };

    if (m_applyHandler) {
        if (auto* buttons = dialog.findChild<QDialogButtonBox*>()) {
            QPushButton* apply = buttons->addButton(
                QCoreApplication::translate("TFontDialog", "&Apply"), QDialogButtonBox::ApplyRole);
            apply->setObjectName(QLatin1String(FontDialogApplyButtonName));
            ConnectHandler(apply, &QPushButton::clicked, &dialog, [this, &takeChoice]() {
                takeChoice(true);
                const std::function<void()> handler = m_applyHandler;
                handler();
            });
        }
    }

    if (ExecModal(dialog) != QDialog::Accepted)
        return false;
    takeChoice(colorChanged);
    return true;
}
