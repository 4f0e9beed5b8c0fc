#include "BucketLookup.h"

const AIBucket* findBucket(const AISession& session, const QString& model, std::optional<int64_t> hour)
{
    for (const AIBucket& bucket : session.buckets) {
        if (bucket.model == model && (!hour || bucket.hour == *hour))
            return &bucket;
    }
    return nullptr;
}
