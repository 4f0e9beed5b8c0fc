#pragma once

#include "ui/screens/OnboardingFlow.h"

#include <QString>

// Every text the first run shows, in one place, worded for this desktop:
// texts written for a Mac go through the platform-word table, and the
// steps that worked through the Mac's own permissions say what is true
// here (website names need no permission; the history is a copy of a Mac's
// database that the user puts in place, made readable when it is not).

struct OnboardingPageText {
    QString title;
    QString text;
};

// Title and text of a page; the last page's are its own.
OnboardingPageText onboardingPageText(OnboardingStep step);

// The window page: its button, the badge once the extension is turned on
// (none while off) and the note under them.
QString onboardingWindowButton();
QString onboardingWindowResult(FrontWindowAccess::State state);
QString onboardingWindowNote(FrontWindowAccess::State state);

// The websites page: the note under its button, the button and the badge.
QString onboardingWebsitesNote();
QString onboardingWebsitesButton();
QString onboardingWebsitesBadge();

// The history page's result line: none before an import, the badge text
// after one that imported (the days of the four weeks with at least a
// minute, always in the plural), the note when there is nothing to import,
// and none when the file could not be read (the access guide shows then).
QString onboardingHistoryResult(const std::optional<ScreenTimeImporter::Result>& result, int daysImported);
QString onboardingImportButton();
// Under the import button while there is no file to import: where it goes.
QString onboardingHistoryWhere();

// The access guide, for a history file that exists but cannot be read:
// its two buttons and the hint under them, before and after "Check again".
QString onboardingShowFolderButton();
QString onboardingGuideSecondButton(bool checked);
QString onboardingGuideHint(bool checked);
QString onboardingStartAtLogin();
