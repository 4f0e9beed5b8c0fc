#include "core/aiusage/HistoryNotes.h"

namespace AIUsageReader {

namespace {

    constexpr qsizetype placesNamed = 3;

    QString written(const QString& path)
    {
        const QString base = home();
        if (!base.isEmpty() && path.startsWith(base + QLatin1Char('/')))
            return QStringLiteral("~") + path.mid(base.size());
        return path;
    }

} // namespace

QString notePlaces(const QList<HistoryNote>& notes, AITool tool, HistoryNote::Kind kind)
{
    QStringList places;
    qsizetype more = 0;
    for (const HistoryNote& note : notes) {
        if (note.tool != tool || note.kind != kind)
            continue;
        if (places.size() < placesNamed)
            places << written(note.path);
        else
            ++more;
    }
    QString text = places.join(QStringLiteral(", "));
    if (more > 0)
        text += QStringLiteral(" and ") + QString::number(more) + QStringLiteral(" more");
    return text;
}

QStringList noteReasons(const QList<HistoryNote>& notes, AITool tool)
{
    const QString unreadable = notePlaces(notes, tool, HistoryNote::Kind::unreadable);
    const QString longLines = notePlaces(notes, tool, HistoryNote::Kind::longLine);
    const QString locked = notePlaces(notes, tool, HistoryNote::Kind::locked);
    const QString damaged = notePlaces(notes, tool, HistoryNote::Kind::damaged);
    QStringList reasons;
    if (!unreadable.isEmpty())
        reasons << QStringLiteral("some of its history could not be read (no permission): ") + unreadable;
    if (!longLines.isEmpty())
        reasons << QStringLiteral("a line longer than ") + QString::number(longestLine >> 20)
                + QStringLiteral(" MB was passed over in ") + longLines;
    if (!locked.isEmpty())
        reasons << QStringLiteral("its database could not be read (locked by another program): ") + locked;
    if (!damaged.isEmpty())
        reasons << QStringLiteral("its database could not be read (damaged): ") + damaged;
    return reasons;
}

std::optional<QString> historyNotesSentence(const QList<HistoryNote>& notes, AITool tool)
{
    const QStringList reasons = noteReasons(notes, tool);
    if (reasons.isEmpty())
        return std::nullopt;
    return tool.displayName() + QStringLiteral(" figures count only what could be read. Reason: ")
        + reasons.join(QStringLiteral("; ")) + QLatin1Char('.');
}

} // namespace AIUsageReader
