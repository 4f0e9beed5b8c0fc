#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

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

// Makes a FIFO at the path (creating its folder); returns false on failure.
bool makeFifo(const QString& path);

// Runs a read on a thread of its own and waits for it with a generous
// deadline: a detector for a read that waits forever on a FIFO, not a
// measure of speed. When the deadline passes, each of the FIFOs is opened
// for writing until the stuck read has ended, so the test fails instead of
// hanging. True when the read finished before the deadline.
bool finishesWithoutWaitingOn(const QStringList& fifos, const std::function<void()>& read);

// Failure messages show a QString as quoted text (UTF-8) and a QByteArray as
// quoted bytes, instead of one number per character. Every test file sees
// these declarations (the build includes this header first), so each type has
// one printer throughout a test binary.
void PrintTo(const QString& text, std::ostream* out);
void PrintTo(const QByteArray& bytes, std::ostream* out);

// A C string compared with a QString or a QByteArray prints as text, as gtest
// prints one compared with a std::string, rather than as an address.
#define QUORLANE_FORMAT_C_STRING_AS_TEXT(CharType, QtType)                                                             \
    template <> class testing::internal::FormatForComparison<CharType*, QtType> {                                      \
    public:                                                                                                            \
        static std::string Format(const char* text);                                                                   \
    };
QUORLANE_FORMAT_C_STRING_AS_TEXT(char, QString)
QUORLANE_FORMAT_C_STRING_AS_TEXT(const char, QString)
QUORLANE_FORMAT_C_STRING_AS_TEXT(char, QByteArray)
QUORLANE_FORMAT_C_STRING_AS_TEXT(const char, QByteArray)
#undef QUORLANE_FORMAT_C_STRING_AS_TEXT
