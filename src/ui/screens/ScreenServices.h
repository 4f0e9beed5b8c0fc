#pragma once

class AIUsageStore;
class AnimationDriver;
class AISorter;
class AppModel;
class AskChat;
class Briefs;
class Clock;
class FolderOpener;
class LanguageModel;
class FrontWindowAccess;
class PrintSounds;
class QAction;
class ShareComposer;
class Timers;
class Workspace;

// What the main window's views work with, made where the app is assembled
// and handed down to every screen. The pointers may be null where a piece
// is not made (tests, pictures); the screens then leave out what needs it.
struct ScreenServices {
    AppModel& model;
    const Clock& clock;
    AnimationDriver& animation;
    // The shared AI usage store.
    AIUsageStore* aiUsage = nullptr;
    // Opens folders in the desktop's file manager.
    FolderOpener* folders = nullptr;
    // Names installed applications (the browsers Settings lists, the names
    // of imported history).
    const Workspace* workspace = nullptr;
    // The app's "Check for Updates…" command.
    QAction* checkForUpdates = nullptr;
    // The one Ask conversation, shown by the toolbar button, the AI screen
    // and the brief card's follow-up.
    AskChat* ask = nullptr;
    // The daily briefs' cache and writer.
    Briefs* briefs = nullptr;
    // Opens the share composer on a day (the Share buttons).
    ShareComposer* share = nullptr;
    // The one sorter that files items still in Other with the local model;
    // its run and its result outlive any screen.
    AISorter* sorter = nullptr;
    // The delayed steps of the first-run flow; none: the Qt event loop's.
    Timers* timers = nullptr;
    // The printer's sounds (the first run's punch thump).
    PrintSounds* sounds = nullptr;
    // The local model Ask talks to: Settings finds servers and lists models
    // through it.
    LanguageModel* languageModel = nullptr;
    // What the user turns on so the desktop shows us the front window
    // (GNOME's Shell extension); none where nothing is needed.
    FrontWindowAccess* frontWindowAccess = nullptr;
};
