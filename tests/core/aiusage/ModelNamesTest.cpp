#include "core/aiusage/ModelNames.h"

#include <gtest/gtest.h>

TEST(ModelNames, Table)
{
    const std::pair<const char*, const char*> cases[] = {
        { "claude-sonnet-4-5-20250929", "Sonnet 4.5" },
        { "claude-opus-4-1", "Opus 4.1" },
        { "claude-haiku-4-5", "Haiku 4.5" },
        { "CLAUDE-OPUS-4-1", "Opus 4.1" },
        { "claude-3-5-haiku-20241022", "3 5.haiku" },
        { "claude-20250929", "claude-20250929" },
        { "claude-opus", "Opus" },
        { "claude-opus--4", "Opus 4" },
        { "claude-opus-4-1234567x", "Opus 4.1234567x" },
        { "gemini-2.5-pro", "Gemini 2.5 Pro" },
        { "gemini-2.5-flash-lite", "Gemini 2.5 Flash Lite" },
        { "gemini-", "Gemini " },
        { "gpt-5-codex", "GPT-5 Codex" },
        { "gpt-5.1-codex-max", "GPT-5.1 Codex Max" },
        { "gpt-4o-mini", "GPT-4o Mini" },
        { "GPT-5-CODEX", "GPT-5 Codex" },
        { "gpt-", "GPT-" },
        { "Auto", "Cursor Auto" },
        { "DEFAULT", "Cursor Auto" },
        { "claude", "claude" },
        { "Big-Pickle", "Big-Pickle" },
        { "", "" },
    };
    for (const auto& [id, name] : cases)
        EXPECT_EQ(AIUsageReader::modelName(QString::fromUtf8(id)), QString::fromUtf8(name)) << id;
}
