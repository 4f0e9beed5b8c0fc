#pragma once

#include <QString>

#include <cstdint>

// Histories of the tools that keep theirs apart from Claude Code, at a heavy
// user's scale, reproducible from a seed.

// When generated histories happen: sessions start within `span` seconds
// after `start` (Unix seconds). The default is most of 2026.
struct HistoryWindow {
    double start = 1767225600; // 2026-01-01T00:00:00Z
    double span = 300 * 86400;
};

// A Codex session file: a session_meta, and per turn a turn_context, a few
// response items of a few kilobytes (the lines the reader passes over by a
// byte search) and a token_count. Returns the bytes written.
int64_t writeCodexSession(const QString& path, int turns, uint64_t seed, const HistoryWindow& window = {});

// An opencode database: `roots` root sessions, each with `children` child
// sessions, every session holding `messages` assistant messages.
void buildOpencodeDatabase(
    const QString& path, int roots, int children, int messages, uint64_t seed, const HistoryWindow& window = {});

// A Cursor state database: `composers` composers with `bubbles` bubbles each,
// among a few unrelated keys as Cursor stores them.
void buildCursorDatabase(
    const QString& path, int composers, int bubbles, uint64_t seed, const HistoryWindow& window = {});
