// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/fontdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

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
    { "Black", 0x000000 },
    { "Maroon", 0x000080 },
    { "Green", 0x008000 },
    { "Olive", 0x008080 },
    { "Navy", 0x800000 },
    { "Purple", 0x800080 },
    { "Teal", 0x808000 },
    { "Gray", 0x808080 },
    { "Silver", 0xC0C0C0 },
    { "Red", 0x0000FF },
    { "Lime", 0x00FF00 },
    { "Yellow", 0x00FFFF },
    { "Blue", 0xFF0000 },
    { "Fuchsia", 0xFF00FF },
    { "Aqua", 0xFFFF00 },
    { "White", 0xFFFFFF },
};

QFont dialogFont(const TFontSpec& stored, double pixelsPerInch)
{
    QFont font(stored.name);
    font.setPointSize(qMax(1, PointsFromHeight(stored.height, pixelsPerInch)));
    font.setBold(stored.bold);
    font.setItalic(stored.italic);
    font.setUnderline(stored.underline);
    font.setStrikeOut(stored.strikeOut);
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

void hideEffects(const QFontDialog& dialog)
{
    if (QGroupBox* group = effectsGroup(dialog)) {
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
    box->addItem(swatch(ToQColor(clWindowText, dialog.palette())), QStringLiteral("Window Text"),
        clWindowText);
    for (const NamedColor& color : ClassicColors)
        box->addItem(swatch(ToQColor(color.value)), QString::fromLatin1(color.name), color.value);
    // A colour that is none of these leaves the box without a selection.
    box->setCurrentIndex(box->findData(current));

    auto* label = new QLabel(QStringLiteral("Colo&r:"), &dialog);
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
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : 96.0;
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

    auto takeChoice = [this, ppi, &dialog, &shown, colorBox](bool takeColor) {
        const QFont chosen = dialog.currentFont();
        if (chosen.family() != shown.family())
            SetFaceName(m_font, chosen.family());
        if (chosen.pointSize() > 0 && chosen.pointSize() != shown.pointSize())
            m_font.height = HeightFromPoints(chosen.pointSize(), ppi);
        m_font.bold = chosen.weight() > QFont::Normal;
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
            QPushButton* apply
                = buttons->addButton(QStringLiteral("&Apply"), QDialogButtonBox::ApplyRole);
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
