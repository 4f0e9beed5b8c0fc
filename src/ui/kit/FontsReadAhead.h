#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

// The fonts are read on a thread of their own while the app starts: the
// system's fonts (fontconfig) and the symbol font's file among them while
// the application object is made, then the toolkit's font database, which
// every thread shares, while the window's thread opens the store and reads
// today. They are otherwise read at the window's first text and symbol, on
// the window's thread, before its first frame.
//
//   FontsReadAhead fonts;      // before the QApplication
//   QApplication app(...);
//   fonts.applicationMade();
//   ...
//   fonts.finish();            // before the QApplication ends
class FontsReadAhead {
public:
    FontsReadAhead();
    ~FontsReadAhead();
    FontsReadAhead(const FontsReadAhead&) = delete;
    FontsReadAhead& operator=(const FontsReadAhead&) = delete;

    // The QApplication is made: the toolkit's database is read next. Returns
    // once the system's fonts are loaded, so that no text drawn from here on
    // reads them a second time.
    void applicationMade();
    // Waits for the thread; a database not begun is not read.
    void finish();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool systemLoaded_ = false;
    bool applicationReady_ = false;
    bool ending_ = false;
    std::thread thread_;
};
