#include "platform/fake/FakeDesktop.h"

std::optional<QString> FakeWorkspace::applicationName(const QString& bundleID) const
{
    const auto it = installed_.constFind(bundleID);
    if (it == installed_.constEnd())
        return std::nullopt;
    return *it;
}

void FakeWorkspace::activate(const std::optional<RunningApplication>& app)
{
    front_ = app;
    Q_EMIT applicationActivated(app);
}

double FakeInputIdleTime::secondsSinceLastInput() const
{
    return clock_.now() - lastInput_;
}

std::optional<QMap<qint64, QList<QVariantMap>>> FakeDisplaySleepAssertions::assertionsByProcess() const
{
    if (failing_)
        return std::nullopt;
    return held_;
}

void FakeDisplaySleepAssertions::hold(qint64 pid, const QString& type)
{
    held_[pid].append(QVariantMap { { QStringLiteral("AssertType"), type } });
}

std::optional<QString> FakeBrowserTabs::frontTabHost(const QString& bundleID) const
{
    std::unique_lock lock(mutex_);
    released_.wait(lock, [this] { return !held_; });
    ++calls_;
    return hosts_.value(bundleID);
}

void FakeBrowserTabs::setHost(const QString& bundleID, const std::optional<QString>& host)
{
    std::lock_guard lock(mutex_);
    hosts_.insert(bundleID, host);
}

void FakeBrowserTabs::hold()
{
    std::lock_guard lock(mutex_);
    held_ = true;
}

void FakeBrowserTabs::release()
{
    {
        std::lock_guard lock(mutex_);
        held_ = false;
    }
    released_.notify_all();
}

int FakeBrowserTabs::calls() const
{
    std::lock_guard lock(mutex_);
    return calls_;
}

bool FakeFolderOpener::openFolder(const QString& path)
{
    opened.append(path);
    return true;
}

void FakeWorkspace::setBlindness(const std::optional<QString>& text)
{
    if (text == blindness_)
        return;
    blindness_ = text;
    Q_EMIT blindnessChanged();
}
