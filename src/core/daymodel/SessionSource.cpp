#include "core/daymodel/SessionSource.h"

void SessionSource::forEachSession(double from, double to, const std::function<void(const SessionRow&)>& f) const
{
    QHash<QString, int> numbers;
    for (const Session& session : sessions(from, to)) {
        const QString key = session.key();
        auto number = numbers.constFind(key);
        if (number == numbers.cend())
            number = numbers.insert(key, int(numbers.size()));
        f(SessionRow { session.id, *number, &number.key(), session.start, session.end });
    }
}
