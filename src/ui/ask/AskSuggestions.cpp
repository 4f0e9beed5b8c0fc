#include "ui/ask/AskSuggestions.h"

QList<AskSuggestion> askSuggestions(Screen screen)
{
    switch (screen) {
    case Screen::today:
        return {
            { "sun.max", "Where did today go?" },
            { "scope", "When was I most focused today?" },
            { "arrow.left.arrow.right", "What pulled me away most today?" },
            { "chevron.left.forwardslash.chevron.right", "How much did I code with AI today?" },
        };
    case Screen::week:
        return {
            { "calendar", "What was my busiest day this week?" },
            { "scope", "When was I most focused this week?" },
            { "bubble.left.and.bubble.right", "How much time went to Social this week?" },
            { "chevron.left.forwardslash.chevron.right", "How much did I code with AI this week?" },
        };
    case Screen::apps:
        return {
            { "play.rectangle", "How much YouTube this week?" },
            { "chevron.left.forwardslash.chevron.right", "How much Cursor this month?" },
            { "number", "How much Slack yesterday?" },
            { "square.grid.2x2", "What did I use most today?" },
        };
    case Screen::cards:
        return {
            { "moon.stars", "Where did yesterday go?" },
            { "clock", "When did I punch in yesterday?" },
            { "calendar", "What was my busiest day this month?" },
            { "scope", "When was I most focused this week?" },
        };
    case Screen::ai:
    case Screen::settings:
        break;
    }
    return {
        { "sun.max", "Where did today go?" },
        { "scope", "When was I most focused this week?" },
        { "play.rectangle", "How much YouTube this week?" },
        { "chevron.left.forwardslash.chevron.right", "How much did I code with AI this week?" },
    };
}
