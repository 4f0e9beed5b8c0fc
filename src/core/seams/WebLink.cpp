#include "core/seams/WebLink.h"

#include <QLatin1String>
#include <QUrl>

bool opensInBrowser(const QUrl& url)
{
    const QString scheme = url.scheme();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}
