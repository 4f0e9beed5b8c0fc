#include "AIStoreFixture.h"

#include <QSignalSpy>

bool AIStoreFixture::storeLoaded(int timeoutMs)
{
    if (store.loadedOnce())
        return true;
    QSignalSpy loaded(&store, &AIUsageStore::loadedOnceChanged);
    return loaded.wait(timeoutMs);
}
