#pragma once

#include <QList>
#include <QString>

// The colouring of the agents' configuration snippets (JSON and TOML):
// quoted keys, quoted values, punctuation and everything else.
enum class SnippetRole { key, value, punctuation, plain };

struct SnippetToken {
    QString text;
    SnippetRole role;
    bool operator==(const SnippetToken&) const = default;
};

// Walks the source once. A double quote opens a string that runs to the next
// unescaped quote (or the end); it is a key when the next character after
// spaces and line feeds is a colon, else a value, and a value gets a
// zero-width space after every "/" so a long path can wrap there. "{}[],:"
// are punctuation; anything else is plain. Neighbouring characters of one
// role outside strings form one token. Apart from the zero-width spaces the
// tokens spell the source exactly.
QList<SnippetToken> highlightSnippet(const QString& source);
