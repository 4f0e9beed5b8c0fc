#pragma once

#include <QString>
#include <QStringList>
#include <QTextBrowser>
#include <QTimer>

// A reply of the model as rendered text (inline Markdown, one block a line),
// selectable, with its web links opening in the browser. A reply that streams
// in is laid out at most once every frameMs, and only from the first line
// that changed: the lines before it keep their layout, so a long reply costs
// as much to show as its newest line.
class ReplyView : public QTextBrowser {
    Q_OBJECT
public:
    explicit ReplyView(QWidget* parent = nullptr);

    // The reply so far; shown by the next frame, or at once when `now`.
    void setReply(const QString& text, bool now);
    const QString& reply() const { return pending_; }
    // The rich text of the lines shown, joined by <br>.
    QString shownMarkup() const;

    // Work done so far, for the tests and benchmarks that watch its cost:
    // how many times lines were laid out again, and how many characters.
    int layouts() const { return layouts_; }
    qsizetype laidOutChars() const { return laidOutChars_; }

    // Twenty updates a second read as smooth for text that streams in, and
    // each redraws the panel, which a software-drawn window pays for.
    static constexpr int frameMs = 50;

Q_SIGNALS:
    // New text was laid out (the view may have grown).
    void laidOut();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void apply();
    void fitHeight();

    QString pending_;
    QStringList shown_;
    QStringList shownHtml_;
    QTimer frame_;
    int layouts_ = 0;
    qsizetype laidOutChars_ = 0;
};
