#include "core/theme/ItemBrands.h"

#include <QHash>
#include <QLatin1String>

namespace {

// Desktop apps go by the reverse-DNS identifiers the desktop-file aliases
// record them under; sites by their registrable domain, and a few
// subdomains of large web suites by a brand of their own.
const BrandEntry brands[] = {
    // browsers
    { "com.google.Chrome", "chrome" },
    { "com.google.Chrome.beta", "chrome" },
    { "org.chromium.Chromium", "chromium" },
    { "chromium.org", "chromium" },
    { "org.mozilla.firefox", "firefox" },
    { "mozilla.org", "firefox" },
    { "com.brave.Browser", "brave" },
    { "brave.com", "brave" },
    { "com.microsoft.edgemac", "edge" },
    { "com.vivaldi.Vivaldi", "vivaldi" },
    { "vivaldi.com", "vivaldi" },
    { "com.operasoftware.Opera", "opera" },
    { "opera.com", "opera" },
    // editors and developer tools
    { "com.microsoft.VSCode", "vscode" },
    { "com.microsoft.VSCodeInsiders", "vscode" },
    { "code.visualstudio.com", "vscode" },
    { "com.todesktop.230313mzl4w4u92", "cursor" },
    { "cursor.com", "cursor" },
    { "dev.zed.Zed", "zed" },
    { "zed.dev", "zed" },
    { "com.jetbrains.intellij", "jetbrains" },
    { "com.jetbrains.intellij.ce", "jetbrains" },
    { "com.jetbrains.pycharm", "jetbrains" },
    { "jetbrains.com", "jetbrains" },
    { "com.github.GitHubClient", "github" },
    { "github.com", "github" },
    { "gitlab.com", "gitlab" },
    { "stackoverflow.com", "stackoverflow" },
    { "stackexchange.com", "stackoverflow" },
    { "com.docker.docker", "docker" },
    { "docker.com", "docker" },
    { "com.postmanlabs.mac", "postman" },
    { "postman.com", "postman" },
    { "md.obsidian", "obsidian" },
    { "obsidian.md", "obsidian" },
    { "org.blenderfoundation.blender", "blender" },
    { "blender.org", "blender" },
    { "figma.com", "figma" },
    { "notion.so", "notion" },
    { "notion.site", "notion" },
    { "linear.app", "linear" },
    // AI assistants
    { "chatgpt.com", "openai" },
    { "openai.com", "openai" },
    { "claude.ai", "claude" },
    { "anthropic.com", "claude" },
    { "gemini.google.com", "gemini" },
    { "opencode.ai", "opencode" },
    { "perplexity.ai", "perplexity" },
    { "huggingface.co", "huggingface" },
    // chat, mail and meetings
    { "com.tinyspeck.slackmacgap", "slack" },
    { "slack.com", "slack" },
    { "com.hnc.Discord", "discord" },
    { "discord.com", "discord" },
    { "ru.keepcoder.Telegram", "telegram" },
    { "telegram.org", "telegram" },
    { "org.whispersystems.signal-desktop", "signal" },
    { "signal.org", "signal" },
    { "im.riot.app", "element" },
    { "element.io", "element" },
    { "whatsapp.com", "whatsapp" },
    { "org.mozilla.thunderbird", "thunderbird" },
    { "thunderbird.net", "thunderbird" },
    { "us.zoom.xos", "zoom" },
    { "zoom.us", "zoom" },
    { "com.skype.skype", "skype" },
    { "skype.com", "skype" },
    { "mail.google.com", "gmail" },
    { "gmail.com", "gmail" },
    { "outlook.com", "outlook" },
    { "outlook.live.com", "outlook" },
    { "outlook.office.com", "outlook" },
    // the rest of Google's suite
    { "google.com", "google" },
    { "drive.google.com", "drive" },
    { "docs.google.com", "docs" },
    { "sheets.google.com", "docs" },
    { "slides.google.com", "docs" },
    // media and games
    { "com.spotify.client", "spotify" },
    { "spotify.com", "spotify" },
    { "org.videolan.vlc", "vlc" },
    { "videolan.org", "vlc" },
    { "com.valvesoftware.steam", "steam" },
    { "steampowered.com", "steam" },
    { "steamcommunity.com", "steam" },
    { "youtube.com", "youtube" },
    { "youtu.be", "youtube" },
    { "netflix.com", "netflix" },
    { "twitch.tv", "twitch" },
    // social and reading
    { "reddit.com", "reddit" },
    { "redd.it", "reddit" },
    { "x.com", "x" },
    { "twitter.com", "x" },
    { "facebook.com", "facebook" },
    { "fb.com", "facebook" },
    { "instagram.com", "instagram" },
    { "linkedin.com", "linkedin" },
    { "tiktok.com", "tiktok" },
    { "news.ycombinator.com", "hackernews" },
    { "medium.com", "medium" },
    { "wikipedia.org", "wikipedia" },
    // shopping
    { "amazon.com", "amazon" },
    { "amazon.de", "amazon" },
    { "amazon.co.uk", "amazon" },
};

const QHash<QString, QString>& brandsByKey()
{
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> t;
        for (const BrandEntry& row : brands)
            t.insert(QLatin1String(row.key), QLatin1String(row.brand));
        return t;
    }();
    return table;
}

} // namespace

std::span<const BrandEntry> brandTable()
{
    return brands;
}

std::optional<QString> brandFor(const QString& key, ItemKind kind)
{
    const QHash<QString, QString>& table = brandsByKey();
    if (const auto it = table.constFind(key); it != table.constEnd())
        return *it;
    if (kind != ItemKind::website)
        return std::nullopt;
    if (const std::optional<QString> lastTwo = lastTwoLabelsKey(key)) {
        if (const auto it = table.constFind(*lastTwo); it != table.constEnd())
            return *it;
    }
    return std::nullopt;
}
