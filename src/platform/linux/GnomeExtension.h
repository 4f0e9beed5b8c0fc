#pragma once

#include "core/seams/FrontWindowAccess.h"

#include <QString>
#include <QStringList>

#include <optional>

// Our GNOME Shell extension, which tells us the front window on GNOME
// Wayland: the copy built into the app (Qt resources), written out into the
// user's extensions folder and added to the Shell's enabled extensions when
// the user agrees. GNOME Shell on Wayland reads new extensions only when it
// starts, so a freshly turned-on extension waits for the next login.
class GnomeExtension final : public FrontWindowAccess {
    Q_OBJECT
public:
    static constexpr char uuid[] = "front-window@quorlane.app";
    // The files of the extension, as the app carries them.
    static QStringList fileNames();

    // The app carries the extension in two forms: a script for GNOME Shell
    // 40 to 44, and a module for GNOME Shell 45 on, which loads nothing else.
    enum class Form { script, module };
    // The form a Shell of this "gnome-shell --version" output loads; the
    // script when the version is not known (the form of GNOME 43, which
    // Debian 12 ships).
    static Form formFor(const QString& versionOutput);

    // dataHome: $XDG_DATA_HOME (the extension goes to
    // <dataHome>/gnome-shell/extensions/<uuid>). gsettings: the program that
    // reads and writes the Shell's settings. gnomeShell: the Shell's
    // program, asked for its version when the extension is written.
    explicit GnomeExtension(QString dataHome = defaultDataHome(), QString gsettings = QStringLiteral("gsettings"),
        QString gnomeShell = QStringLiteral("gnome-shell"), QObject* parent = nullptr);

    // Where the app carries a file of a form (Qt resources).
    static QString carried(Form form, const QString& name);

    State state() const override;
    bool turnOn(QString* error) override;

    // Whether the Shell answers through the extension now; the workspace
    // that talks to it says so.
    void setRunning(bool running);
    bool running() const { return running_; }
    // The files are in place; the Shell's settings list the extension (as
    // last read: at creation, by `turnOn` and by `reread`).
    bool installed() const;
    bool enabled() const { return enabled_; }
    // Reads the Shell's settings again (the user may have changed them in
    // the Extensions app).
    void reread();

    QString folder() const;
    static QString defaultDataHome();

    // The Shell's enabled-extensions list in GVariant text ("['a', 'b']" or
    // "@as []"), and the same list with `id` added once. None when the text
    // is not a list of plain texts.
    static std::optional<QStringList> parseList(const QString& text);
    static QString formatList(const QStringList& ids);

private:
    std::optional<QString> gsettingsRead(const QString& key) const;
    bool gsettingsWrite(const QString& key, const QString& value, QString* error) const;
    bool writeFiles(QString* error) const;

    // The form the installed Shell loads.
    Form shellForm() const;

    QString dataHome_;
    QString gsettings_;
    QString gnomeShell_;
    bool running_ = false;
    bool enabled_ = false;
};
