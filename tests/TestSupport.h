#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <optional>

// A private HOME with its own XDG folders for the life of the object; the
// previous environment comes back when it ends.
class TemporaryHome {
public:
    TemporaryHome();
    ~TemporaryHome();
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

    QString path() const { return dir_.path(); }
    QString dataHome() const { return path() + QStringLiteral("/.local/share"); }
    QString configHome() const { return path() + QStringLiteral("/.config"); }

private:
    QTemporaryDir dir_;
    std::optional<QByteArray> saved_[5];
};

// A fixed time zone (for example "Europe/Berlin") for the life of the object.
class FixedTimeZone {
public:
    explicit FixedTimeZone(const char* zone);
    ~FixedTimeZone();
    FixedTimeZone(const FixedTimeZone&) = delete;
    FixedTimeZone& operator=(const FixedTimeZone&) = delete;

private:
    std::optional<QByteArray> saved_;
};

// Writes a file (creating its folder); returns false on failure.
bool writeTextFile(const QString& path, const QByteArray& contents);

// Unix seconds of a local wall-clock time in the current zone.
double localTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

// Runs `body` in a child process that permission bits bind: run as root, the
// child first becomes the user "nobody" (the paths it uses must let others
// through). Yields what body returned; none when no such user can be taken
// on, so the caller can skip. A child that ends abnormally yields a text
// saying so.
std::optional<QByteArray> runUnprivileged(const std::function<QByteArray()>& body);
