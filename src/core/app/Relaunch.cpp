#include "core/app/Relaunch.h"

#include "core/seams/Settings.h"

#include <QProcess>
#include <QProcessEnvironment>

namespace {

const char relaunchVariable[] = "QUORLANE_RELAUNCHED";

class SystemProcessStarter final : public ProcessStarter {
public:
    bool startDetached(
        const QString& program, const QStringList& arguments, const QStringList& environment, QString* error) override
    {
        QProcess process;
        process.setProgram(program);
        process.setArguments(arguments);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString& entry : environment) {
            const qsizetype eq = entry.indexOf(QLatin1Char('='));
            if (eq > 0)
                env.insert(entry.left(eq), entry.mid(eq + 1));
        }
        process.setProcessEnvironment(env);
        process.setStandardInputFile(QProcess::nullDevice());
        if (process.startDetached())
            return true;
        if (error)
            *error = process.errorString();
        return false;
    }
};

} // namespace

ProcessStarter& ProcessStarter::system()
{
    static SystemProcessStarter starter;
    return starter;
}

QString relaunchMarker()
{
    return QString::fromLatin1(relaunchVariable) + QStringLiteral("=1");
}

bool takeRelaunchMarker()
{
    const bool marked = qEnvironmentVariableIsSet(relaunchVariable);
    qunsetenv(relaunchVariable);
    return marked;
}

bool relaunchApp(Settings& settings, ProcessStarter& starter, const QString& program, const QStringList& arguments,
    const std::function<void()>& quit, QString* error)
{
    // The new process reads the settings file as soon as it runs.
    settings.sync();
    QString reason;
    if (program.isEmpty()) {
        reason = QStringLiteral("the app's own program file is unknown");
    } else if (starter.startDetached(program, arguments, { relaunchMarker() }, &reason)) {
        if (quit)
            quit();
        return true;
    }
    if (error)
        *error = reason;
    return false;
}
