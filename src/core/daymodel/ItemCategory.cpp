#include "core/daymodel/ItemCategory.h"

#include <QStringList>

const std::array<ItemCategory, 4> ItemCategory::allCases { ItemCategory::make, ItemCategory::talk, ItemCategory::scroll,
    ItemCategory::other };

namespace {

// Per category the application ids, then the web hosts. No key stands in
// two lists.
const char* const makeApps[] = {
    // editors and IDEs
    "com.microsoft.VSCode",
    "com.microsoft.VSCodeInsiders",
    "com.apple.dt.Xcode",
    "com.apple.dt.Instruments",
    "dev.zed.Zed",
    "com.todesktop.230313mzl4w4u92",
    "com.exafunction.windsurf",
    "com.sublimetext.4",
    "com.panic.Nova",
    "com.barebones.bbedit",
    "com.vscodium",
    "org.vim.MacVim",
    "org.gnu.Emacs",
    // design
    "com.figma.Desktop",
    "com.bohemiancoding.sketch3",
    "com.pixelmatorteam.pixelmator.x",
    "com.seriflabs.affinitydesigner2",
    "com.seriflabs.affinityphoto2",
    "org.inkscape.Inkscape",
    "org.gimp.gimp-2.10",
    "org.blenderfoundation.blender",
    // office
    "com.apple.iWork.Pages",
    "com.apple.iWork.Numbers",
    "com.apple.iWork.Keynote",
    "com.microsoft.Word",
    "com.microsoft.Excel",
    "com.microsoft.Powerpoint",
    "org.libreoffice.script",
    // terminals
    "com.apple.Terminal",
    "com.googlecode.iterm2",
    "dev.warp.Warp-Stable",
    "com.mitchellh.ghostty",
    "net.kovidgoyal.kitty",
    "org.alacritty",
    // notes and writing
    "md.obsidian",
    "com.apple.Notes",
    "notion.id",
    "com.culturedcode.ThingsMac",
    "com.ulyssesapp.mac",
    "net.shinyfrog.bear",
    "com.lukilabs.lukiapp",
    "com.microsoft.onenote.mac",
    // developer tools
    "com.docker.docker",
    "com.postmanlabs.mac",
    "com.github.GitHubClient",
    "com.fournova.Tower3",
    "com.sequel-ace.sequel-ace",
    "com.tinyapp.TablePlus",
    // audio and video production
    "com.apple.FinalCut",
    "com.apple.logic10",
    "com.apple.garageband10",
    "com.blackmagic-design.DaVinciResolve",
    // desktop AI chat
    "com.openai.chat",
    "com.anthropic.claudefordesktop",
};

const char* const makeHosts[] = {
    // code hosting and developer documentation
    "github.com",
    "gitlab.com",
    "bitbucket.org",
    "codeberg.org",
    "stackoverflow.com",
    "stackexchange.com",
    "developer.apple.com",
    "developer.mozilla.org",
    "docs.python.org",
    "doc.rust-lang.org",
    "cppreference.com",
    "doc.qt.io",
    "npmjs.com",
    "pypi.org",
    "crates.io",
    "pkg.go.dev",
    "readthedocs.io",
    // online documents and spreadsheets
    "docs.google.com",
    "sheets.google.com",
    "slides.google.com",
    "drive.google.com",
    "notion.so",
    "notion.site",
    "overleaf.com",
    "airtable.com",
    "office.com",
    "coda.io",
    // issue trackers and project tools
    "linear.app",
    "atlassian.net",
    "trello.com",
    "asana.com",
    "clickup.com",
    "monday.com",
    // cloud consoles
    "console.aws.amazon.com",
    "console.cloud.google.com",
    "portal.azure.com",
    "dash.cloudflare.com",
    "vercel.com",
    "netlify.com",
    "supabase.com",
    "heroku.com",
    // design and diagrams
    "figma.com",
    "miro.com",
    "canva.com",
    "excalidraw.com",
    "lucid.app",
    "app.diagrams.net",
    // AI assistants
    "chatgpt.com",
    "chat.openai.com",
    "claude.ai",
    "gemini.google.com",
    "perplexity.ai",
    "huggingface.co",
    // loopback
    "localhost",
    "127.0.0.1",
};

const char* const talkApps[] = {
    // chat
    "com.tinyspeck.slackmacgap",
    "com.hnc.Discord",
    "com.apple.MobileSMS",
    "net.whatsapp.WhatsApp",
    "ru.keepcoder.Telegram",
    "org.whispersystems.signal-desktop",
    "com.facebook.archon",
    "com.tencent.xinWeChat",
    "com.viber.osx",
    "im.riot.app",
    "jp.naver.line.mac",
    // mail
    "com.apple.mail",
    "com.microsoft.Outlook",
    "com.readdle.smartemail-Mac",
    "com.superhuman.electron",
    "com.mimestream.Mimestream",
    "it.bloop.airmail2",
    "com.freron.MailMate",
    "org.mozilla.thunderbird",
    // meetings
    "us.zoom.xos",
    "com.microsoft.teams2",
    "com.microsoft.teams",
    "com.apple.FaceTime",
    "com.cisco.webexmeetingsapp",
    "com.skype.skype",
    // calendars and contacts
    "com.apple.iCal",
    "com.flexibits.fantastical2.mac",
    "com.apple.Contacts",
    "com.cron.electron",
};

const char* const talkHosts[] = {
    // web mail
    "mail.google.com",
    "outlook.live.com",
    "outlook.office.com",
    "outlook.office365.com",
    "mail.yahoo.com",
    "mail.proton.me",
    "app.fastmail.com",
    "hey.com",
    // web chat
    "web.whatsapp.com",
    "web.telegram.org",
    "messenger.com",
    "discord.com",
    "slack.com",
    "app.slack.com",
    "chat.google.com",
    "app.element.io",
    // meetings and scheduling
    "teams.microsoft.com",
    "teams.live.com",
    "meet.google.com",
    "zoom.us",
    "webex.com",
    "whereby.com",
    "calendar.google.com",
    "calendly.com",
    "cal.com",
};

const char* const scrollApps[] = {
    // media
    "com.apple.TV",
    "com.spotify.client",
    "com.apple.Music",
    "com.netflix.Netflix",
    "com.apple.podcasts",
    "org.videolan.vlc",
    "com.colliderli.iina",
    "com.tidal.desktop",
    // stores and games
    "com.apple.AppStore",
    "com.valvesoftware.steam",
    "com.epicgames.EpicGamesLauncher",
    // news, social and reading
    "com.apple.news",
    "com.reddit.Reddit",
    "com.apple.Books",
    "com.twitter.twitter-mac",
    "com.amazon.Kindle",
    "com.readdle.ReadKit",
};

const char* const scrollHosts[] = {
    // social networks
    "x.com",
    "twitter.com",
    "facebook.com",
    "instagram.com",
    "tiktok.com",
    "reddit.com",
    "linkedin.com",
    "pinterest.com",
    "tumblr.com",
    "threads.net",
    "bsky.app",
    "mastodon.social",
    "news.ycombinator.com",
    "9gag.com",
    "quora.com",
    // video and music streaming
    "youtube.com",
    "netflix.com",
    "twitch.tv",
    "vimeo.com",
    "dailymotion.com",
    "primevideo.com",
    "disneyplus.com",
    "hulu.com",
    "max.com",
    "crunchyroll.com",
    "open.spotify.com",
    "music.apple.com",
    "soundcloud.com",
    "music.youtube.com",
    // news
    "nytimes.com",
    "theguardian.com",
    "bbc.com",
    "bbc.co.uk",
    "cnn.com",
    "washingtonpost.com",
    "wsj.com",
    "bloomberg.com",
    "reuters.com",
    "theverge.com",
    "techcrunch.com",
    "arstechnica.com",
    "wired.com",
    "medium.com",
    "substack.com",
    "espn.com",
    "buzzfeed.com",
    // shopping
    "amazon.com",
    "ebay.com",
    "etsy.com",
    "aliexpress.com",
    "walmart.com",
    "bestbuy.com",
    "target.com",
    "store.steampowered.com",
    "imdb.com",
    // encyclopedia
    "wikipedia.org",
    "news.google.com",
};

const char* const builtInPrefixes[]
    = { "com.jetbrains.", "com.adobe.", "com.omnigroup.", "com.microsoft.VSCode", "com.apple.dt." };

// The built-in rows of one kind of key: the ids to an application's, the
// hosts to a website's, so a window class spelt like a host never takes a
// site's category.
QHash<QString, ItemCategory> buildTable(ItemKind kind)
{
    QHash<QString, ItemCategory> table;
    const auto add = [&table](const auto& keys, ItemCategory category) {
        for (const char* key : keys)
            table.insert(QString::fromLatin1(key), category);
    };
    if (kind == ItemKind::app) {
        add(makeApps, ItemCategory::make);
        add(talkApps, ItemCategory::talk);
        add(scrollApps, ItemCategory::scroll);
    } else {
        add(makeHosts, ItemCategory::make);
        add(talkHosts, ItemCategory::talk);
        add(scrollHosts, ItemCategory::scroll);
    }
    return table;
}

bool hasUpperCase(const QString& text)
{
    // By code point, so an upper-case letter outside the BMP counts too.
    for (const char32_t c : text.toUcs4()) {
        if (QChar::isUpper(c))
            return true;
    }
    return false;
}

} // namespace

QString ItemCategory::rawValue() const
{
    switch (value_) {
    case make:
        return QStringLiteral("make");
    case talk:
        return QStringLiteral("talk");
    case scroll:
        return QStringLiteral("scroll");
    case other:
        break;
    }
    return QStringLiteral("other");
}

QString ItemCategory::displayName() const
{
    switch (value_) {
    case make:
        return QStringLiteral("Productivity");
    case talk:
        return QStringLiteral("Social");
    case scroll:
        return QStringLiteral("Entertainment");
    case other:
        break;
    }
    return QStringLiteral("Other");
}

std::optional<ItemCategory> ItemCategory::fromRawValue(const QString& raw)
{
    for (const ItemCategory category : allCases) {
        if (category.rawValue() == raw)
            return category;
    }
    return std::nullopt;
}

const QHash<QString, ItemCategory>& ItemCategory::builtInTable(ItemKind kind)
{
    // Thread-safe one-time init.
    static const QHash<QString, ItemCategory> apps = buildTable(ItemKind::app);
    static const QHash<QString, ItemCategory> hosts = buildTable(ItemKind::website);
    return kind == ItemKind::app ? apps : hosts;
}

ItemCategory ItemCategory::defaultFor(const QString& key, ItemKind kind)
{
    const auto& table = builtInTable(kind);
    if (const auto it = table.constFind(key); it != table.constEnd())
        return *it;
    if (kind == ItemKind::app) {
        for (const char* prefix : builtInPrefixes) {
            if (key.startsWith(QLatin1String(prefix)))
                return make;
        }
        return other;
    }
    if (const std::optional<QString> lastTwo = lastTwoLabelsKey(key)) {
        if (const auto it = table.constFind(*lastTwo); it != table.constEnd())
            return *it;
    }
    return other;
}

std::optional<QString> lastTwoLabelsKey(const QString& key)
{
    const QStringList labels = key.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (labels.size() < 3 || hasUpperCase(key))
        return std::nullopt;
    return labels[labels.size() - 2] + QLatin1Char('.') + labels.last();
}
