#include "ui/screens/SnippetHighlight.h"

namespace {

constexpr QChar zeroWidthSpace(0x200B);

void append(QList<SnippetToken>& tokens, QChar c, SnippetRole role)
{
    if (!tokens.isEmpty() && tokens.last().role == role && role != SnippetRole::key && role != SnippetRole::value)
        tokens.last().text += c;
    else
        tokens.append({ QString(c), role });
}

} // namespace

QList<SnippetToken> highlightSnippet(const QString& source)
{
    static const QString punctuation = QStringLiteral("{}[],:");
    QList<SnippetToken> tokens;
    const qsizetype n = source.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = source.at(i);
        if (c != QLatin1Char('"')) {
            append(tokens, c, punctuation.contains(c) ? SnippetRole::punctuation : SnippetRole::plain);
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < n && source.at(end) != QLatin1Char('"'))
            end += source.at(end) == QLatin1Char('\\') ? 2 : 1;
        end = std::min(end + 1, n); // the closing quote, when there is one
        QString text = source.mid(i, end - i);
        qsizetype next = end;
        while (next < n && (source.at(next) == QLatin1Char(' ') || source.at(next) == QLatin1Char('\n')))
            ++next;
        const bool key = next < n && source.at(next) == QLatin1Char(':');
        if (!key)
            text.replace(QLatin1Char('/'), QStringLiteral("/") + zeroWidthSpace);
        tokens.append({ text, key ? SnippetRole::key : SnippetRole::value });
        i = end;
    }
    return tokens;
}
