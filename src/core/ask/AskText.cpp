#include "core/ask/AskText.h"

#include "core/seams/WebLink.h"

#include <QStringView>
#include <QUrl>

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

QString escapedChar(QChar c)
{
    switch (c.unicode()) {
    case '<':
        return QStringLiteral("&lt;");
    case '>':
        return QStringLiteral("&gt;");
    case '&':
        return QStringLiteral("&amp;");
    case '"':
        return QStringLiteral("&quot;");
    case '\n':
        return QStringLiteral("<br>");
    default:
        return QString(c);
    }
}

QString escaped(QStringView text)
{
    QString out;
    for (QChar c : text)
        out += escapedChar(c);
    return out;
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber();
}

QString render(QStringView s);

// Where the closing delimiter of a span opened at `from` stands; -1 when it
// never closes. A single mark does not close on half of a double one.
qsizetype closing(QStringView s, qsizetype from, QStringView mark)
{
    for (qsizetype j = from; j + mark.size() <= s.size(); ++j) {
        if (s[j] == QLatin1Char('\\')) {
            ++j;
            continue;
        }
        if (s.mid(j, mark.size()) != mark)
            continue;
        if (mark.size() == 1 && j + 1 < s.size() && s[j + 1] == mark[0]) {
            ++j;
            continue;
        }
        if (j == from || isBlank(s[j - 1]))
            continue; // a closing mark follows text
        if (mark[0] == QLatin1Char('_') && j + mark.size() < s.size() && isWordChar(s[j + mark.size()]))
            continue; // snake_case words stay as they are
        return j;
    }
    return -1;
}

QString render(QStringView s)
{
    QString out;
    qsizetype i = 0;
    while (i < s.size()) {
        const QChar c = s[i];
        if (c == QLatin1Char('\\') && i + 1 < s.size() && s[i + 1].isPunct()) {
            out += escapedChar(s[i + 1]);
            i += 2;
            continue;
        }
        if (c == QLatin1Char('`')) {
            const qsizetype end = s.indexOf(QLatin1Char('`'), i + 1);
            if (end > i + 1) {
                out += QStringLiteral("<code>") + escaped(s.mid(i + 1, end - i - 1)) + QStringLiteral("</code>");
                i = end + 1;
                continue;
            }
        }
        if (c == QLatin1Char('*') || c == QLatin1Char('_')) {
            const bool isDouble = i + 1 < s.size() && s[i + 1] == c;
            const QStringView mark = s.mid(i, isDouble ? 2 : 1);
            const qsizetype start = i + mark.size();
            const bool opens
                = start < s.size() && !isBlank(s[start]) && !(c == QLatin1Char('_') && i > 0 && isWordChar(s[i - 1]));
            const qsizetype end = opens ? closing(s, start, mark) : -1;
            if (end > start) {
                const QString tag = isDouble ? QStringLiteral("b") : QStringLiteral("i");
                out += QLatin1Char('<') + tag + QLatin1Char('>') + render(s.mid(start, end - start))
                    + QStringLiteral("</") + tag + QLatin1Char('>');
                i = end + mark.size();
                continue;
            }
            out += escaped(mark);
            i = start;
            continue;
        }
        if (c == QLatin1Char('[')) {
            const qsizetype textEnd = s.indexOf(QStringLiteral("]("), i + 1);
            const qsizetype urlEnd = textEnd < 0 ? -1 : s.indexOf(QLatin1Char(')'), textEnd + 2);
            if (textEnd > i && urlEnd > textEnd && !s.mid(i + 1, textEnd - i - 1).contains(QLatin1Char('\n'))) {
                const QString address = s.mid(textEnd + 2, urlEnd - textEnd - 2).trimmed().toString();
                const QString label = render(s.mid(i + 1, textEnd - i - 1));
                const QUrl url(address, QUrl::StrictMode);
                if (opensInBrowser(url))
                    out += QStringLiteral("<a href=\"") + escaped(url.toString(QUrl::FullyEncoded))
                        + QStringLiteral("\">") + label + QStringLiteral("</a>");
                else
                    out += label;
                i = urlEnd + 1;
                continue;
            }
        }
        out += escapedChar(c);
        ++i;
    }
    return out;
}

} // namespace

namespace AskText {

bool canSend(const QString& draft, bool responding)
{
    if (responding)
        return false;
    for (QChar c : draft)
        if (!isBlank(c))
            return true;
    return false;
}

QString inlineMarkdownHtml(const QString& markdown)
{
    // pre-wrap keeps runs of spaces; line breaks are written as <br>.
    return QStringLiteral("<span style=\"white-space:pre-wrap\">") + render(markdown) + QStringLiteral("</span>");
}

} // namespace AskText
