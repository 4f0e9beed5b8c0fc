#pragma once

#include <QString>

// Text rules of the Ask surfaces that need no widgets.
namespace AskText {

// Whether a draft may be sent now: never while a reply is being written, and
// only when something is left after trimming spaces and tabs from both ends
// (line breaks count as text here; the chat trims those itself).
bool canSend(const QString& draft, bool responding);

// A reply's inline Markdown as rich text for a label: strong (** or __),
// emphasis (* or _), code spans and [links](address), with the reply's own
// spaces and line breaks kept. Everything else is escaped plain text; marks
// that do not close stay as written. A link becomes clickable only when its
// address opens in a browser (http or https); any other link shows its text
// alone.
QString inlineMarkdownHtml(const QString& markdown);

} // namespace AskText
