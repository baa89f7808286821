// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/commandline.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include "platform/core/filenames.h"

namespace {

// The options Qt's application object takes out of the command line (Qt 6,
// its X11 and Wayland platforms included), each with "-" or "--", and
// whether the next argument is its value. style, stylesheet and
// qmljsdebugger also take theirs after "=".
struct TQtOption {
    const char* name;
    bool takesValue;
};
constexpr TQtOption qtOptions[] = {
    { "platform", true },
    { "platformpluginpath", true },
    { "platformtheme", true },
    { "plugin", true },
    { "qwindowgeometry", true },
    { "geometry", true },
    { "qwindowtitle", true },
    { "title", true },
    { "qwindowicon", true },
    { "icon", true },
    { "session", true },
    { "display", true },
    { "name", true },
    { "visual", true },
    { "style", true },
    { "stylesheet", true },
    { "qmljsdebugger", true },
    { "reverse", false },
    { "testability", false },
    { "nograb", false },
    { "dograb", false },
    { "widgetcount", false },
    { "qdevel", false },
};

// The Qt option an argument is, with its value in the argument itself
// ("-style=fusion"); nullptr for any other argument.
const TQtOption* qtOptionOf(const QByteArray& argument, bool& valueIncluded)
{
    valueIncluded = false;
    if (!argument.startsWith('-') || argument == "-" || argument == "--")
        return nullptr;
    QByteArray name = argument.mid(argument.startsWith("--") ? 2 : 1);
    if (const qsizetype equals = name.indexOf('='); equals >= 0) {
        name.truncate(equals);
        if (name != "style" && name != "stylesheet" && name != "qmljsdebugger")
            return nullptr;
        valueIncluded = true;
    }
    for (const TQtOption& option : qtOptions) {
        if (name == option.name)
            return &option;
    }
    return nullptr;
}

// Splits Qt's options (and their values) from the program's own arguments;
// after "--" every argument is the program's.
QList<QByteArray> withoutQtOptions(const QList<QByteArray>& arguments, QList<QByteArray>& qt)
{
    QList<QByteArray> own;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QByteArray& argument = arguments[i];
        bool valueIncluded = false;
        const TQtOption* option
            = i == 0 || optionsEnded ? nullptr : qtOptionOf(argument, valueIncluded);
        if (!option) {
            optionsEnded = optionsEnded || (i > 0 && argument == "--");
            own.append(argument);
            continue;
        }
        qt.append(argument);
        if (option->takesValue && !valueIncluded && i + 1 < arguments.size())
            qt.append(arguments[++i]);
    }
    return own;
}

// QCommandLineParser sees text, but a file name is bytes that need not be
// valid in the locale's encoding. With no option that takes a value, the
// positional arguments are exactly the ones after "--" and the ones that do
// not start with "-" (a lone "-" included), so their bytes are taken from
// the same places.
QList<QByteArray> positionalBytes(const QList<QByteArray>& arguments)
{
    QList<QByteArray> positional;
    bool optionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QByteArray& argument = arguments[i];
        if (optionsEnded || argument == "-" || !argument.startsWith('-'))
            positional.append(argument);
        else if (argument == "--")
            optionsEnded = true;
    }
    return positional;
}

QString programName()
{
    return QCoreApplication::applicationName();
}

} // namespace

int TCommandLine::ExitStatus() const
{
    return outcome == Outcome::UnknownOption || outcome == Outcome::BadPath ? 2 : 0;
}

bool TCommandLine::ToStandardError() const
{
    return ExitStatus() != 0;
}

TCommandLine ParseCommandLine(const QList<QByteArray>& given, const QByteArray& workingFolder)
{
    TCommandLine result;
    const QList<QByteArray> arguments = withoutQtOptions(given, result.qtArguments);
    // The parser decides on the options; the paths are taken as bytes
    // (positionalBytes), so that a long list of files is never made text.
    QStringList texts { arguments.isEmpty() ? programName()
                                            : QString::fromLocal8Bit(arguments.first()) };
    for (qsizetype i = 1; i < arguments.size() && arguments[i] != "--"; ++i) {
        if (arguments[i].startsWith('-') && arguments[i] != "-")
            texts.append(QString::fromLocal8Bit(arguments[i]));
    }

    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate("CommandLine",
        "Sets the modification date and time of files. Opens the folder given, or the folder "
        "of the files given with those files selected."));
    // Our own help option rather than addHelpOption(), whose --help-all
    // needs the application object to list Qt's options.
    const QCommandLineOption help({ QStringLiteral("h"), QStringLiteral("help") },
        QCoreApplication::translate("CommandLine", "Shows this help and exits."));
    const QCommandLineOption version({ QStringLiteral("v"), QStringLiteral("version") },
        QCoreApplication::translate("CommandLine", "Shows the version and exits."));
    parser.addOption(help);
    parser.addOption(version);
    parser.addPositionalArgument(QStringLiteral("PATH"),
        QCoreApplication::translate("CommandLine", "A folder, or files of one folder."),
        QStringLiteral("[PATH...]"));

    if (!parser.parse(texts)) {
        result.outcome = TCommandLine::Outcome::UnknownOption;
        result.text = programName() + QStringLiteral(": ") + parser.errorText() + QLatin1Char('\n')
            + QCoreApplication::translate("CommandLine", "Try '%1 --help' for more information.")
                  .arg(programName())
            + QLatin1Char('\n');
        return result;
    }
    if (parser.isSet(help)) {
        result.outcome = TCommandLine::Outcome::Help;
        // Without the application object the parser cannot know the
        // program's name and writes a placeholder; with it, the path it was
        // started by. Either way the usage line names the program plainly.
        QString text = parser.helpText();
        const QString shownName = QCoreApplication::instance()
            ? QCoreApplication::arguments().value(0)
            : QStringLiteral("<executable_name>");
        const qsizetype at = text.indexOf(QLatin1Char(' ') + shownName + QLatin1Char(' '));
        if (!shownName.isEmpty() && at >= 0)
            text.replace(at + 1, shownName.size(), programName());
        result.text = text;
        return result;
    }
    if (parser.isSet(version)) {
        result.outcome = TCommandLine::Outcome::Version;
        result.text = programName() + QLatin1Char(' ') + QCoreApplication::applicationVersion()
            + QLatin1Char('\n');
        return result;
    }

    const QList<QByteArray> paths = positionalBytes(arguments);
    result.opening = PlanOpening(paths, workingFolder);
    if (!result.opening.problems.isEmpty()) {
        result.outcome = TCommandLine::Outcome::BadPath;
        for (const TPathProblem& problem : result.opening.problems) {
            result.text += QCoreApplication::translate("CommandLine", "%1: cannot open '%2': %3")
                               .arg(programName(), DisplayFileName(problem.path), problem.reason)
                + QLatin1Char('\n');
        }
        return result;
    }
    result.paths.reserve(paths.size());
    for (const QByteArray& path : paths)
        result.paths.append(path.startsWith('/') ? path : JoinPath(workingFolder, path));
    return result;
}
