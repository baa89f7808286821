// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/commandline.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include "opening/pathopening.h"
#include "platform/core/filenames.h"

namespace {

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

TCommandLine ParseCommandLine(const QList<QByteArray>& arguments, const QByteArray& workingFolder)
{
    QStringList texts;
    for (const QByteArray& argument : arguments)
        texts.append(QString::fromLocal8Bit(argument));
    if (texts.isEmpty())
        texts.append(programName());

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

    TCommandLine result;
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

    const QList<QByteArray> given = positionalBytes(arguments);
    const TOpening plan = PlanOpening(given, workingFolder);
    if (!plan.problems.isEmpty()) {
        result.outcome = TCommandLine::Outcome::BadPath;
        for (const TPathProblem& problem : plan.problems) {
            result.text += QCoreApplication::translate("CommandLine", "%1: cannot open '%2': %3")
                               .arg(programName(), DisplayFileName(problem.path), problem.reason)
                + QLatin1Char('\n');
        }
        return result;
    }
    for (const QByteArray& path : given)
        result.paths.append(path.startsWith('/') ? path : JoinPath(workingFolder, path));
    return result;
}
