#include "platform/linux/DesktopAliases.h"

#include "core/seams/ApplicationId.h"

#include <QHash>

namespace {

// Lower-case Linux name → identifier. A Linux name stands in one row only.
const char* const aliases[][2] = {
    // ourselves: a run from the build folder has no desktop entry, only the
    // window class, and stays the same item as the installed copy
    { "quorlane", applicationId },
    // browsers
    { "google-chrome", "com.google.Chrome" },
    { "google-chrome-stable", "com.google.Chrome" },
    { "com.google.chrome", "com.google.Chrome" },
    { "google-chrome-beta", "com.google.Chrome.beta" },
    { "google-chrome-unstable", "com.google.Chrome.dev" },
    { "chromium", "org.chromium.Chromium" },
    { "chromium-browser", "org.chromium.Chromium" },
    { "org.chromium.chromium", "org.chromium.Chromium" },
    { "brave-browser", "com.brave.Browser" },
    { "com.brave.browser", "com.brave.Browser" },
    { "microsoft-edge", "com.microsoft.edgemac" },
    { "microsoft-edge-stable", "com.microsoft.edgemac" },
    { "com.microsoft.edge", "com.microsoft.edgemac" },
    { "vivaldi", "com.vivaldi.Vivaldi" },
    { "vivaldi-stable", "com.vivaldi.Vivaldi" },
    { "com.vivaldi.vivaldi", "com.vivaldi.Vivaldi" },
    { "opera", "com.operasoftware.Opera" },
    { "com.opera.opera", "com.operasoftware.Opera" },
    { "firefox", "org.mozilla.firefox" },
    { "firefox-esr", "org.mozilla.firefox" },
    { "org.mozilla.firefox", "org.mozilla.firefox" },
    // editors and IDEs
    { "code", "com.microsoft.VSCode" },
    { "code-url-handler", "com.microsoft.VSCode" },
    { "com.visualstudio.code", "com.microsoft.VSCode" },
    { "code-insiders", "com.microsoft.VSCodeInsiders" },
    { "codium", "com.vscodium" },
    { "com.vscodium.codium", "com.vscodium" },
    { "cursor", "com.todesktop.230313mzl4w4u92" },
    { "windsurf", "com.exafunction.windsurf" },
    { "zed", "dev.zed.Zed" },
    { "dev.zed.zed", "dev.zed.Zed" },
    { "sublime_text", "com.sublimetext.4" },
    { "sublime-text", "com.sublimetext.4" },
    { "com.sublimetext.three", "com.sublimetext.4" },
    { "emacs", "org.gnu.Emacs" },
    { "org.gnu.emacs", "org.gnu.Emacs" },
    { "jetbrains-idea", "com.jetbrains.intellij" },
    { "jetbrains-idea-ce", "com.jetbrains.intellij.ce" },
    { "jetbrains-pycharm", "com.jetbrains.pycharm" },
    { "jetbrains-pycharm-ce", "com.jetbrains.pycharm.ce" },
    { "jetbrains-clion", "com.jetbrains.CLion" },
    { "jetbrains-goland", "com.jetbrains.goland" },
    { "jetbrains-webstorm", "com.jetbrains.WebStorm" },
    { "jetbrains-rider", "com.jetbrains.rider" },
    { "jetbrains-rustrover", "com.jetbrains.rustrover" },
    // design
    { "inkscape", "org.inkscape.Inkscape" },
    { "org.inkscape.inkscape", "org.inkscape.Inkscape" },
    { "gimp", "org.gimp.gimp-2.10" },
    { "gimp-2.10", "org.gimp.gimp-2.10" },
    { "org.gimp.gimp", "org.gimp.gimp-2.10" },
    { "blender", "org.blenderfoundation.blender" },
    { "org.blender.blender", "org.blenderfoundation.blender" },
    // office
    { "libreoffice", "org.libreoffice.script" },
    { "libreoffice-startcenter", "org.libreoffice.script" },
    { "libreoffice-writer", "org.libreoffice.script" },
    { "libreoffice-calc", "org.libreoffice.script" },
    { "libreoffice-impress", "org.libreoffice.script" },
    { "libreoffice-draw", "org.libreoffice.script" },
    { "org.libreoffice.libreoffice", "org.libreoffice.script" },
    // terminals
    { "kitty", "net.kovidgoyal.kitty" },
    { "alacritty", "org.alacritty" },
    { "com.mitchellh.ghostty", "com.mitchellh.ghostty" },
    { "ghostty", "com.mitchellh.ghostty" },
    { "dev.warp.warp", "dev.warp.Warp-Stable" },
    { "warp-terminal", "dev.warp.Warp-Stable" },
    // notes and developer tools
    { "obsidian", "md.obsidian" },
    { "md.obsidian.obsidian", "md.obsidian" },
    { "docker-desktop", "com.docker.docker" },
    { "postman", "com.postmanlabs.mac" },
    { "com.getpostman.postman", "com.postmanlabs.mac" },
    { "github-desktop", "com.github.GitHubClient" },
    { "io.github.shiftey.desktop", "com.github.GitHubClient" },
    { "resolve", "com.blackmagic-design.DaVinciResolve" },
    { "com.blackmagicdesign.resolve", "com.blackmagic-design.DaVinciResolve" },
    // chat, mail and meetings
    { "slack", "com.tinyspeck.slackmacgap" },
    { "com.slack.slack", "com.tinyspeck.slackmacgap" },
    { "discord", "com.hnc.Discord" },
    { "com.discordapp.discord", "com.hnc.Discord" },
    { "telegram-desktop", "ru.keepcoder.Telegram" },
    { "telegramdesktop", "ru.keepcoder.Telegram" },
    { "org.telegram.desktop", "ru.keepcoder.Telegram" },
    { "signal", "org.whispersystems.signal-desktop" },
    { "signal-desktop", "org.whispersystems.signal-desktop" },
    { "org.signal.signal", "org.whispersystems.signal-desktop" },
    { "element", "im.riot.app" },
    { "element-desktop", "im.riot.app" },
    { "im.riot.riot", "im.riot.app" },
    { "thunderbird", "org.mozilla.thunderbird" },
    { "thunderbird-esr", "org.mozilla.thunderbird" },
    { "org.mozilla.thunderbird", "org.mozilla.thunderbird" },
    { "zoom", "us.zoom.xos" },
    { "us.zoom.zoom", "us.zoom.xos" },
    { "skypeforlinux", "com.skype.skype" },
    { "com.skype.client", "com.skype.skype" },
    // media and games
    { "spotify", "com.spotify.client" },
    { "com.spotify.client", "com.spotify.client" },
    { "vlc", "org.videolan.vlc" },
    { "org.videolan.vlc", "org.videolan.vlc" },
    { "steam", "com.valvesoftware.steam" },
    { "com.valvesoftware.steam", "com.valvesoftware.steam" },

    // The stock applications of GNOME, KDE and Xfce (Debian's desktop-file
    // ids, and their window classes where these differ), each under the
    // identifier of an application of the same kind in the built-in tables,
    // so that they get the category that kind has everywhere. The
    // applications of one kind share that identifier, and so one item; it is
    // one of an application that never runs here, so that none of them is
    // merged with a Linux application the tables name already (VLC, Emacs).
    // terminals
    { "org.gnome.terminal", "com.apple.Terminal" },
    { "gnome-terminal", "com.apple.Terminal" },
    { "gnome-terminal-server", "com.apple.Terminal" },
    { "org.gnome.console", "com.apple.Terminal" },
    { "kgx", "com.apple.Terminal" },
    { "org.kde.konsole", "com.apple.Terminal" },
    { "konsole", "com.apple.Terminal" },
    { "org.kde.yakuake", "com.apple.Terminal" },
    { "yakuake", "com.apple.Terminal" },
    { "xfce4-terminal", "com.apple.Terminal" },
    { "org.xfce.terminal", "com.apple.Terminal" },
    { "debian-xterm", "com.apple.Terminal" },
    { "xterm", "com.apple.Terminal" },
    { "debian-uxterm", "com.apple.Terminal" },
    { "uxterm", "com.apple.Terminal" },
    { "com.gexperts.tilix", "com.apple.Terminal" },
    { "tilix", "com.apple.Terminal" },
    { "terminator", "com.apple.Terminal" },
    { "mate-terminal", "com.apple.Terminal" },
    { "lxterminal", "com.apple.Terminal" },
    { "qterminal", "com.apple.Terminal" },
    { "terminology", "com.apple.Terminal" },
    { "urxvt", "com.apple.Terminal" },
    { "rxvt-unicode", "com.apple.Terminal" },
    { "guake", "com.apple.Terminal" },
    { "org.wezfurlong.wezterm", "com.apple.Terminal" },
    // text editors
    { "org.gnome.texteditor", "com.barebones.bbedit" },
    { "gnome-text-editor", "com.barebones.bbedit" },
    { "org.gnome.gedit", "com.barebones.bbedit" },
    { "gedit", "com.barebones.bbedit" },
    { "org.kde.kate", "com.barebones.bbedit" },
    { "kate", "com.barebones.bbedit" },
    { "org.kde.kwrite", "com.barebones.bbedit" },
    { "kwrite", "com.barebones.bbedit" },
    { "org.xfce.mousepad", "com.barebones.bbedit" },
    { "mousepad", "com.barebones.bbedit" },
    { "pluma", "com.barebones.bbedit" },
    { "org.x.editor", "com.barebones.bbedit" },
    { "xed", "com.barebones.bbedit" },
    { "gvim", "org.vim.MacVim" },
    { "emacsclient", "org.gnu.Emacs" },
    // IDEs
    { "org.kde.kdevelop", "com.apple.dt.Xcode" },
    { "kdevelop", "com.apple.dt.Xcode" },
    { "org.gnome.builder", "com.apple.dt.Xcode" },
    { "gnome-builder", "com.apple.dt.Xcode" },
    { "org.qt-project.qtcreator", "com.apple.dt.Xcode" },
    { "qtcreator", "com.apple.dt.Xcode" },
    { "geany", "com.apple.dt.Xcode" },
    { "org.geany.geany", "com.apple.dt.Xcode" },
    { "codeblocks", "com.apple.dt.Xcode" },
    { "eclipse", "com.apple.dt.Xcode" },
    // office and notes
    { "libreoffice-base", "org.libreoffice.script" },
    { "libreoffice-math", "org.libreoffice.script" },
    { "soffice", "org.libreoffice.script" },
    { "abiword", "com.apple.iWork.Pages" },
    { "gnumeric", "com.apple.iWork.Numbers" },
    { "org.kde.knotes", "com.apple.Notes" },
    { "knotes", "com.apple.Notes" },
    { "xfce4-notes", "com.apple.Notes" },
    { "org.gnome.notes", "com.apple.Notes" },
    { "bijiben", "com.apple.Notes" },
    // audio and video production
    { "org.kde.kdenlive", "com.apple.FinalCut" },
    { "kdenlive", "com.apple.FinalCut" },
    { "audacity", "com.apple.logic10" },
    // mail, calendars and contacts
    { "org.gnome.evolution", "com.apple.mail" },
    { "evolution", "com.apple.mail" },
    { "org.gnome.geary", "com.apple.mail" },
    { "geary", "com.apple.mail" },
    { "org.kde.kmail2", "com.apple.mail" },
    { "kmail", "com.apple.mail" },
    { "kmail2", "com.apple.mail" },
    { "org.kde.kontact", "com.apple.mail" },
    { "kontact", "com.apple.mail" },
    { "claws-mail", "com.apple.mail" },
    { "sylpheed", "com.apple.mail" },
    { "thunderbird-default", "org.mozilla.thunderbird" },
    { "org.gnome.calendar", "com.apple.iCal" },
    { "gnome-calendar", "com.apple.iCal" },
    { "org.kde.korganizer", "com.apple.iCal" },
    { "korganizer", "com.apple.iCal" },
    { "org.gnome.contacts", "com.apple.Contacts" },
    { "gnome-contacts", "com.apple.Contacts" },
    { "org.kde.kaddressbook", "com.apple.Contacts" },
    { "kaddressbook", "com.apple.Contacts" },
    // chat
    { "pidgin", "com.apple.MobileSMS" },
    { "org.gnome.polari", "com.apple.MobileSMS" },
    { "polari", "com.apple.MobileSMS" },
    { "org.kde.konversation", "com.apple.MobileSMS" },
    { "konversation", "com.apple.MobileSMS" },
    { "io.github.hexchat", "com.apple.MobileSMS" },
    { "hexchat", "com.apple.MobileSMS" },
    { "org.gnome.fractal", "com.apple.MobileSMS" },
    { "fractal", "com.apple.MobileSMS" },
    { "im.dino.dino", "com.apple.MobileSMS" },
    { "dino", "com.apple.MobileSMS" },
    { "org.gajim.gajim", "com.apple.MobileSMS" },
    { "gajim", "com.apple.MobileSMS" },
    { "org.kde.neochat", "com.apple.MobileSMS" },
    { "neochat", "com.apple.MobileSMS" },
    // video players
    { "org.gnome.totem", "com.apple.TV" },
    { "totem", "com.apple.TV" },
    { "org.kde.dragonplayer", "com.apple.TV" },
    { "dragonplayer", "com.apple.TV" },
    { "org.xfce.parole", "com.apple.TV" },
    { "parole", "com.apple.TV" },
    { "org.kde.haruna", "com.apple.TV" },
    { "haruna", "com.apple.TV" },
    { "org.kde.kaffeine", "com.apple.TV" },
    { "kaffeine", "com.apple.TV" },
    { "io.github.celluloid_player.celluloid", "com.apple.TV" },
    { "celluloid", "com.apple.TV" },
    { "mpv", "com.apple.TV" },
    { "smplayer", "com.apple.TV" },
    // music players
    { "org.gnome.rhythmbox3", "com.apple.Music" },
    { "rhythmbox", "com.apple.Music" },
    { "org.gnome.music", "com.apple.Music" },
    { "gnome-music", "com.apple.Music" },
    { "org.kde.elisa", "com.apple.Music" },
    { "elisa", "com.apple.Music" },
    { "org.kde.juk", "com.apple.Music" },
    { "juk", "com.apple.Music" },
    { "io.github.quodlibet.quodlibet", "com.apple.Music" },
    { "quodlibet", "com.apple.Music" },
    { "audacious", "com.apple.Music" },
    { "org.gnome.lollypop", "com.apple.Music" },
    { "lollypop", "com.apple.Music" },
    { "org.strawberrymusicplayer.strawberry", "com.apple.Music" },
    { "strawberry", "com.apple.Music" },
    { "clementine", "com.apple.Music" },
    { "org.kde.amarok", "com.apple.Music" },
    { "amarok", "com.apple.Music" },
};

const QHash<QString, QString>& aliasTable()
{
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> t;
        for (const auto& row : aliases)
            t.insert(QString::fromLatin1(row[0]), QString::fromLatin1(row[1]));
        return t;
    }();
    return table;
}

} // namespace

namespace DesktopAliases {

QString wellKnownIdentifier(const QString& linuxName)
{
    return aliasTable().value(linuxName.toLower());
}

QStringList linuxNames(const QString& identifier)
{
    QStringList names;
    for (const auto& row : aliases) {
        if (QLatin1String(row[1]) == identifier)
            names << QString::fromLatin1(row[0]);
    }
    return names;
}

} // namespace DesktopAliases
