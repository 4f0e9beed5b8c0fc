#include "core/seams/LanguageModel.h"

void ModelSession::respondObject(const QString& prompt, const ModelSchema& schema, Answer done)
{
    auto last = std::make_shared<QJsonObject>();
    streamObject(
        prompt, schema, [last](const QJsonObject& partial) { *last = partial; },
        [last, done = std::move(done)](const std::optional<ModelError>& error) {
            if (error)
                done(std::nullopt, error);
            else
                done(*last, std::nullopt);
        });
}
