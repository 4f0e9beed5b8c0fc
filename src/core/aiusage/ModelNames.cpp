#include "core/aiusage/ModelNames.h"

#include <QStringList>

namespace AIUsageReader {

namespace {

    // The first character in upper case and the rest in lower case: what
    // capitalising a single word gives.
    QString capitalised(const QString& word)
    {
        if (word.isEmpty())
            return word;
        return word.left(1).toUpper() + word.mid(1).toLower();
    }

    // An eight-character piece that reads as a decimal integer: a release date.
    bool isReleaseDate(const QString& piece)
    {
        if (piece.size() != 8)
            return false;
        qsizetype i = (piece[0] == QLatin1Char('+') || piece[0] == QLatin1Char('-')) ? 1 : 0;
        for (; i < piece.size(); ++i) {
            if (piece[i] < QLatin1Char('0') || piece[i] > QLatin1Char('9'))
                return false;
        }
        return true;
    }

} // namespace

QString modelName(const QString& identifier)
{
    const QString id = identifier.toLower();
    if (id.startsWith(QLatin1String("claude-"))) {
        QStringList pieces = id.mid(7).split(QLatin1Char('-'), Qt::SkipEmptyParts);
        pieces.removeIf(isReleaseDate);
        if (pieces.isEmpty())
            return identifier;
        const QString family = capitalised(pieces.takeFirst());
        if (pieces.isEmpty())
            return family;
        return family + QLatin1Char(' ') + pieces.join(QLatin1Char('.'));
    }
    if (id.startsWith(QLatin1String("gemini-"))) {
        QStringList pieces = id.mid(7).split(QLatin1Char('-'), Qt::SkipEmptyParts);
        for (QString& piece : pieces) {
            if (!piece[0].isNumber())
                piece = capitalised(piece);
        }
        return QStringLiteral("Gemini ") + pieces.join(QLatin1Char(' '));
    }
    if (id == QLatin1String("default") || id == QLatin1String("auto"))
        return QStringLiteral("Cursor Auto");
    if (id.startsWith(QLatin1String("gpt-"))) {
        const QStringList pieces = id.mid(4).split(QLatin1Char('-'), Qt::SkipEmptyParts);
        QString name = QStringLiteral("GPT-");
        for (qsizetype i = 0; i < pieces.size(); ++i)
            name += i == 0 ? pieces[i] : QLatin1Char(' ') + capitalised(pieces[i]);
        return name;
    }
    return identifier;
}

} // namespace AIUsageReader
