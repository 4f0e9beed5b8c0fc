#include "ui/screens/OnboardingTexts.h"

#include "core/base/Counts.h"
#include "core/base/LinuxWording.h"

OnboardingPageText onboardingPageText(OnboardingStep step)
{
    switch (step) {
    case OnboardingStep::punch:
        return { QStringLiteral("Punch in."),
            linuxWording(QStringLiteral("Quorlane tracks where your Mac time goes, keeps it forever, and every "
                                        "evening prints your day as a quorlane.")) };
    case OnboardingStep::privacy:
        return { QStringLiteral("It keeps the time. Not the details."),
            linuxWording(QStringLiteral("Apps, websites and breaks, kept in one file on this Mac. No account, no "
                                        "servers. Hover the blacked-out lines.")) };
    case OnboardingStep::window:
        return { QStringLiteral("Let Quorlane see the front window."),
            QStringLiteral("GNOME tells apps which window is in front only through an extension. Ours tells "
                           "Quorlane and nothing else.") };
    case OnboardingStep::websites:
        return { QStringLiteral("Split the browser into real websites."),
            QStringLiteral("Without this, an afternoon in Chrome is just \u201cChrome\u201d.") };
    case OnboardingStep::history:
        // No desktop here keeps an app history of its own: what can come in
        // is the one a Mac kept, copied to where the importer reads it.
        return { QStringLiteral("Start with weeks, not minutes."),
            QStringLiteral("A Mac keeps about four weeks of app history. Bring a copy in and Quorlane is full "
                           "from the first minute.") };
    case OnboardingStep::first:
        return { QStringLiteral("Your first card."),
            QStringLiteral("It prints today as it stands, card #0000. From tonight on, every evening prints the "
                           "day just gone.") };
    }
    return {};
}

QString onboardingWindowButton()
{
    return QStringLiteral("Turn on the extension");
}

QString onboardingWindowResult(FrontWindowAccess::State state)
{
    switch (state) {
    case FrontWindowAccess::State::off:
        return QString();
    case FrontWindowAccess::State::needsLogin:
        return QStringLiteral("Turned on");
    case FrontWindowAccess::State::on:
        return QStringLiteral("The extension is on");
    }
    return QString();
}

QString onboardingWindowNote(FrontWindowAccess::State state)
{
    if (state == FrontWindowAccess::State::needsLogin)
        return QStringLiteral("GNOME loads it at your next login. Until then nothing is recorded.");
    return QStringLiteral("You can turn it off any time in GNOME\u2019s Extensions app.");
}

QString onboardingWebsitesNote()
{
    // The host comes from the Chromium browsers' session files once this is
    // on; nothing asks for a permission.
    return QStringLiteral("Nothing to allow: Quorlane reads the host of the front tab, never the page.");
}

QString onboardingWebsitesButton()
{
    return QStringLiteral("Turn on website names");
}

QString onboardingWebsitesBadge()
{
    return QStringLiteral("Website names are on");
}

QString onboardingHistoryResult(const std::optional<ScreenTimeImporter::Result>& result, int daysImported)
{
    if (!result)
        return QString();
    switch (result->kind) {
    case ScreenTimeImporter::Result::imported:
        return formatCount(daysImported, QStringLiteral("day")) + QStringLiteral(" imported");
    case ScreenTimeImporter::Result::unavailable:
        return linuxWording(QStringLiteral("No Screen Time history on this Mac. Today starts the record."));
    case ScreenTimeImporter::Result::needsFullDiskAccess:
        break;
    }
    return QString();
}

QString onboardingHistoryWhere()
{
    return QStringLiteral("Copy a Mac's knowledgeC.db to ~/Library/Application Support/Knowledge.");
}

QString onboardingImportButton()
{
    return QStringLiteral("Import Screen Time history");
}

QString onboardingShowFolderButton()
{
    return QStringLiteral("Show the folder");
}

QString onboardingGuideSecondButton(bool checked)
{
    return checked ? QStringLiteral("Quit & Reopen") : QStringLiteral("Check again");
}

QString onboardingGuideHint(bool checked)
{
    if (!checked)
        return QStringLiteral("Quorlane sees the history file but cannot read it. Make it readable for your "
                              "account, then come back.");
    return QStringLiteral("Still blocked? Quorlane reads it afresh after a restart. You'll land right back here.");
}

QString onboardingStartAtLogin()
{
    return QStringLiteral("Start at login");
}
