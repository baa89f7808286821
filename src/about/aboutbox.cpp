// SPDX-License-Identifier: GPL-3.0-or-later
#include "about/aboutbox.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QDate>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>

#include "about/appicon.h"
#include "about/buildfacts.h"
#include "platform/core/fontspec.h"
#include "platform/core/guard.h"
#include "platform/widgets/application.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/fontutil.h"
#include "platform/widgets/shell.h"

namespace {

QString productName()
{
    return QString::fromUtf8(BuildFacts::ProductName);
}

// "Stampkin v1.2": the name and the short product version, as the version
// line and the mail subject both write it.
QString productAndVersion()
{
    return productName()
        + QStringLiteral(" v%1.%2").arg(STAMPKIN_VERSION_MAJOR).arg(STAMPKIN_VERSION_MINOR);
}

// "Feb 14, 2000", in English whatever the user's locale, as the version line
// has always been written.
QString releaseDateText()
{
    const QDate released
        = QDate::fromString(QString::fromUtf8(BuildFacts::ReleaseDate), Qt::ISODate);
    return QLocale::c().toString(released, QStringLiteral("MMM d, yyyy"));
}

TFontSpec labelFont()
{
    TFontSpec font;
    font.name = QStringLiteral("MS Sans Serif");
    font.height = 13;
    return font;
}

// The links' colour is the palette's link colour (TClickLabel paints with
// it), readable on a dark scheme as on a light one.
TFontSpec linkFont()
{
    TFontSpec font = labelFont();
    font.underline = true;
    return font;
}

template <typename Label>
Label* addLabel(QWidget* parent, const char* name, const QRect& place, const TFontSpec& font)
{
    auto* label = new Label(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(place);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Addresses and copyright lines are shown as written, never as markup.
    label->setTextFormat(Qt::PlainText);
    ApplyFontSpec(label, font);
    return label;
}

// The description is the project's; its source text is repeated here so
// that the translation tools find it (the German test sees it translated).
[[maybe_unused]] constexpr const char* DescriptionSource
    = QT_TRANSLATE_NOOP("TAboutBox", "Set the modification date of files");

// A link label as assistive tools see it: a link named by the address it
// shows, which their press action follows as a click does.
class TLinkAccessible : public QAccessibleWidget {
public:
    explicit TLinkAccessible(TClickLabel* label)
        : QAccessibleWidget(label, QAccessible::Link)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        const auto* label = static_cast<const TClickLabel*>(widget());
        if (kind == QAccessible::Name && label->accessibleName().isEmpty())
            return label->text();
        return QAccessibleWidget::text(kind);
    }

    QStringList actionNames() const override { return { pressAction() }; }

    void doAction(const QString& action) override
    {
        if (action == pressAction())
            emit static_cast<TClickLabel*>(widget())->clicked();
    }
};

QAccessibleInterface* linkAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String(TClickLabel::staticMetaObject.className())
        && object->isWidgetType())
        return new TLinkAccessible(static_cast<TClickLabel*>(object));
    return nullptr;
}

} // namespace

QString MailTarget(const QString& address)
{
    QString subject = QStringLiteral("About ") + productAndVersion();
    subject.replace(QLatin1Char(' '), QLatin1String("%20"));
    return QStringLiteral("mailto:") + address + QStringLiteral("?subject=") + subject;
}

TClickLabel::TClickLabel(QWidget* parent)
    : QLabel(parent)
{
    setForegroundRole(QPalette::Link);
    static const bool installed = [] {
        QAccessible::installFactory(linkAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}

void TClickLabel::mousePressEvent(QMouseEvent* event)
{
    // Taking the press keeps the release coming here even when the pointer
    // has left the label; only a release over it counts as a click.
    pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void TClickLabel::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = pressed && event->button() == Qt::LeftButton
        && rect().contains(event->position().toPoint());
    pressed = false;
    event->accept();
    if (click)
        emit clicked();
}

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent)
{
    createLayout();
    connectHandlers();
    FormCreate();
}

void TAboutBox::createLayout()
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(tr("About"));
    setWindowIcon(ApplicationIcon());
    // A fixed dialog frame: a title bar with a close button, no resizing, no
    // minimise or maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
        | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(298, 221);
    setSizeGripEnabled(false);
    TFontSpec formFont = labelFont();
    formFont.height = 11;
    setFont(ToQFont(formFont));

    Panel = new QFrame(this);
    Panel->setObjectName(QStringLiteral("Panel"));
    Panel->setGeometry(8, 8, 281, 161);
    // A lowered outer bevel around a raised inner one: the etched box.
    Panel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Panel->setLineWidth(1);
    Panel->setMidLineWidth(0);

    ProgTitle = addLabel<QLabel>(Panel, "ProgTitle", QRect(10, 10, 260, 22), [] {
        TFontSpec font = labelFont();
        font.bold = true;
        return font;
    }());
    ProgIdn = addLabel<QLabel>(Panel, "ProgIdn", QRect(10, 32, 260, 22), labelFont());
    ProgComment = addLabel<QLabel>(Panel, "ProgComment", QRect(10, 51, 260, 16), labelFont());
    Copyright = addLabel<QLabel>(Panel, "Copyright", QRect(11, 88, 260, 16), labelFont());
    AuthorEmail = addLabel<TClickLabel>(Panel, "AuthorEmail", QRect(11, 109, 260, 16), linkFont());

    OKButton = new QPushButton(tr("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(111, 183, 75, 25);
    OKButton->setDefault(true);

    AuthorURL = addLabel<TClickLabel>(Panel, "AuthorURL", QRect(11, 129, 260, 16), linkFont());
}

void TAboutBox::connectHandlers()
{
    ConnectHandler(OKButton, &QPushButton::clicked, this, &TAboutBox::accept);
    ConnectHandler(AuthorEmail, &TClickLabel::clicked, this, &TAboutBox::AuthorEmailClick);
    ConnectHandler(AuthorURL, &TClickLabel::clicked, this, &TAboutBox::AuthorURLClick);
}

void TAboutBox::FormCreate()
{
    ProgTitle->setText(productName());
    ProgIdn->setText(productAndVersion() + QStringLiteral(" - ") + releaseDateText());
    ProgComment->setText(tr(BuildFacts::Description));
    Copyright->setText(QString::fromUtf8(BuildFacts::Copyright));
    AuthorEmail->setText(QString::fromUtf8(BuildFacts::ContactEmail));
    AuthorURL->setText(QString::fromUtf8(BuildFacts::HomePage));
}

int TAboutBox::ShowModal()
{
    return ExecModal(*this);
}

// The box stays open whatever happens; a failure is told when the launcher
// has ended, which may be after the box was closed.
void TAboutBox::AuthorEmailClick()
{
    OpenWithUserProgram(MailTarget(QString::fromUtf8(BuildFacts::ContactEmail)), this, [] {
        ShowMessageBox(QCoreApplication::translate("TAboutBox", "failed to create e-mail"),
            TApplication::Title(), QMessageBox::NoIcon);
    });
}

void TAboutBox::AuthorURLClick()
{
    OpenWithUserProgram(QString::fromUtf8(BuildFacts::HomePage), this, [] {
        ShowMessageBox(QCoreApplication::translate("TAboutBox", "failed to launch web browser"),
            TApplication::Title(), QMessageBox::NoIcon);
    });
}

void TAboutBox::keyPressEvent(QKeyEvent* event)
{
    // Escape is not bound: the box has no cancel button, and only OK, Enter
    // and the frame's close button end it.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TAboutBox::showEvent(QShowEvent* event)
{
    centreOnScreen();
    QDialog::showEvent(event);
}

void TAboutBox::centreOnScreen()
{
    // The screen of the main window, so that on several monitors the box
    // comes up where the user is working.
    QScreen* screen = QGuiApplication::primaryScreen();
    if (QWidget* main = TApplication::MainForm())
        screen = main->screen();
    if (!screen)
        return;
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}
