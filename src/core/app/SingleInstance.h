#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

#include <sys/stat.h>

class QLockFile;
class QSocketNotifier;

// Keeps one windowed recorder per user. The first process holds a lock file in
// the data folder and reads a named pipe next to it; a later start finds the
// lock, writes a request to show the main window into the pipe, and exits. The
// MCP server never takes part.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // How the pipe is made: mkfifo(2), or a stand-in that fails the way a
    // file system without pipes does.
    using MakePipe = int (*)(const char* path, mode_t mode);
    explicit SingleInstance(const QString& folder, QObject* parent = nullptr, MakePipe makePipe = ::mkfifo);
    ~SingleInstance() override;

    // Takes the lock and starts listening. Waits up to `waitMs` for a process
    // that holds it to end (a relaunch waits for the process it replaces).
    // False when another instance holds it, or when the lock file cannot be
    // made at all (then failure() says why).
    bool acquire(int waitMs = 0);
    bool isPrimary() const;
    // Why the last acquire() failed when no other instance was the cause, as
    // "Quorlane cannot create its lock file <path>: permission denied.".
    std::optional<QString> failure() const { return failure_; }

    // Asks the running instance to show its main window; true when a running
    // instance was there to receive the request.
    bool askRunningToShow() const;

    QString lockPath() const;
    QString pipePath() const;

Q_SIGNALS:
    // Another start asked this instance to show its main window.
    void showRequested();

private:
    void readRequests();

    QString folder_;
    MakePipe makePipe_;
    std::unique_ptr<QLockFile> lock_;
    int pipe_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    QByteArray pending_;
    std::optional<QString> failure_;
};
