#pragma once

#include <QObject>
#include <QStringList>

class ItemIconStore;

// Computes the tints of many items ahead of the screens that colour them,
// without holding up the app: a slice of keys per turn of the event loop,
// each slice ending once it has used its time budget (after at least one
// key), so input and painting go on in between. Icons and their pixels are
// only ever touched on the main thread, where the store lives.
class TintWarmUp : public QObject {
    Q_OBJECT
public:
    explicit TintWarmUp(QStringList keys, ItemIconStore& store, QObject* parent = nullptr);

    // The time a slice may take, in milliseconds; 4 unless set. 0 makes
    // every slice a single key.
    void setSliceBudget(double milliseconds) { sliceBudget_ = milliseconds; }

    // Starts the slices on the next turns of the event loop.
    void start();
    // One slice; whether keys are left. The event loop calls it after
    // start(); tests and the benchmark call it directly. `finished` comes
    // with the slice that does the last key.
    bool step();

    qsizetype remaining() const { return keys_.size() - next_; }

Q_SIGNALS:
    void finished();

private:
    void nextSlice();

    QStringList keys_;
    ItemIconStore& store_;
    qsizetype next_ = 0;
    double sliceBudget_ = 4;
    bool running_ = false;
};
