#pragma once

#include "data/AIToolData.h"

#include <cstdint>
#include <optional>
#include <string>

// A synthetic but realistic set of AI tool histories under a home folder, for
// measuring the AI usage scan: Claude Code conversations (compact JSON lines,
// one assistant line per content block each repeating the request's usage,
// multi-kilobyte tool results, subagent files, a few very large files without
// usage), Codex rollouts, Gemini CLI chats, an opencode database and a Cursor
// state database.
struct AICorpusOptions {
    std::string home; // created when missing; the tools' folders go under it
    uint64_t claudeBytes = uint64_t(2200) << 20; // total size of the Claude Code files
    int claudeProjects = 80;
    int claudeConversations = 4000;
    int largeFilesWithoutUsage = 4;
    uint64_t largeFileBytes = uint64_t(120) << 20;
    int codexFiles = 300;
    int geminiChats = 150;
    int opencodeSessions = 200; // root sessions and their children
    int cursorComposers = 200;
    uint64_t seed = 20251001;
    unsigned threads = 8;
    // When every tool's sessions happen; none keeps each generator's own
    // fixed dates (the measured corpus).
    std::optional<HistoryWindow> window;
};

// What the generator wrote into the Claude Code part, counted once per request
// (message id and request id), for checking a reader's totals.
struct AICorpusTotals {
    int64_t requests = 0;
    int64_t input = 0;
    int64_t output = 0;
    int64_t cacheRead = 0;
    int64_t cacheWrite = 0;
    uint64_t claudeBytes = 0;
    int64_t claudeFiles = 0;
    uint64_t allBytes = 0;
    int64_t allFiles = 0;
};

AICorpusTotals generateAICorpus(const AICorpusOptions& options);

// A month of all five tools up to `now` under `home`, so the AI screen's 30
// days are full; a few seconds to write. The last hours stay free: a
// conversation runs on from its start.
AICorpusOptions monthOfAIHistories(const std::string& home, double now, uint64_t seed);

// One more request (two assistant lines and a tool result) at the end of a
// conversation file, as Claude Code appends while it works.
void appendClaudeRequest(const std::string& path, uint64_t seed);
