// The user's choices about items, written through the store.
#include "core/app/AppModel.h"

#include "core/app/Notifier.h"
#include "core/base/Formatters.h"
#include "core/seams/Clock.h"
#include "core/seams/Diagnostics.h"

#include <utility>

bool AppModel::fileItem(const QString& key, const QString& name, ItemKind kind, ItemCategory category)
{
    const bool stored = db_.ensureItem(key, name, kind) && db_.setCategory(category, key);
    if (!stored)
        tellNotSaved(
            QStringLiteral("Quorlane couldn't file ") + name + QStringLiteral(" under ") + category.displayName());
    refresh();
    return stored;
}

bool AppModel::setItemHidden(const QString& key, const QString& name, ItemKind kind, bool hidden)
{
    const bool stored = db_.ensureItem(key, name, kind) && db_.setHidden(hidden, key);
    if (!stored)
        tellNotSaved(hidden ? QStringLiteral("Quorlane couldn't hide ") + name + QStringLiteral(" from cards")
                            : QStringLiteral("Quorlane couldn't show ") + name + QStringLiteral(" on cards again"));
    refresh();
    return stored;
}

bool AppModel::setLimit(const QString& key, const QString& name, qint64 minutes)
{
    const bool stored = db_.setBudget(key, minutes);
    if (!stored)
        tellNotSaved(QStringLiteral("Quorlane couldn't set a daily limit of ") + formatDuration(double(minutes) * 60)
            + QStringLiteral(" for ") + name);
    refresh();
    return stored;
}

bool AppModel::clearLimit(const QString& key, const QString& name)
{
    const bool stored = db_.clearBudget(key);
    if (!stored)
        tellNotSaved(QStringLiteral("Quorlane couldn't remove the daily limit for ") + name);
    refresh();
    return stored;
}

void AppModel::tellNotSaved(const QString& title, const QString& outcome, const std::optional<QString>& once)
{
    // Read before anything else touches the store: the refresh that follows
    // forgets it.
    const QString body
        = QStringLiteral("The store refused it: ") + db_.lastFailureReason() + QStringLiteral(". ") + outcome;
    // A write tried again and again is said once.
    if (once && std::exchange(notSavedOnce_[*once], true))
        return;
    writeDiagnosticLine((title + QStringLiteral(": ") + body).toUtf8());
    static quint64 serial = 0;
    notifier_.post(once ? QStringLiteral("not-saved-") + *once
                        : QStringLiteral("not-saved-%1-%2").arg(qint64(clock_.now())).arg(++serial),
        title, body);
}
