#include "core/base/LinuxWording.h"

#include <QRegularExpression>

namespace {

struct Rewording {
    const char* mac;
    const char* onLinux;
};

// Longer phrases first, so "this Mac" is not cut up by a shorter entry.
constexpr Rewording rewordings[] = {
    { "System Settings", "system settings" },
    { "Apple Intelligence", "the local model" },
    { "this Mac", "this computer" },
    { "the Mac", "the computer" },
    { "your Mac", "your computer" },
    { "macOS", "the system" },
    { "Finder", "Files" },
    { "menu bar", "tray" },
    // The printer comes out where a Mac has its notch.
    { "the notch", "the top centre of the screen" },
    { "Dock", "taskbar" },
    // The product line of the share image.
    { "for Mac", "for Linux" },
};

bool opensSentence(const QString& text, qsizetype at)
{
    qsizetype i = at - 1;
    while (i >= 0 && text.at(i).isSpace())
        --i;
    return i < 0 || text.at(i) == QLatin1Char('.') || text.at(i) == QLatin1Char('!') || text.at(i) == QLatin1Char('?');
}

} // namespace

QString linuxWording(const QString& text)
{
    QString out = text;
    for (const Rewording& r : rewordings) {
        const QRegularExpression word(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(QLatin1String(r.mac))));
        qsizetype from = 0;
        for (;;) {
            const QRegularExpressionMatch m = word.match(out, from);
            if (!m.hasMatch())
                break;
            QString replacement = QLatin1String(r.onLinux);
            if (opensSentence(out, m.capturedStart()))
                replacement[0] = replacement.at(0).toUpper();
            out.replace(m.capturedStart(), m.capturedLength(), replacement);
            from = m.capturedStart() + replacement.size();
        }
    }
    return out;
}
