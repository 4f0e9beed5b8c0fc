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

const QList<KnownModelServer>& knownModelServers()
{
    static const QList<KnownModelServer> servers {
        { QStringLiteral("Ollama"), QStringLiteral("http://127.0.0.1:11434") },
        { QStringLiteral("llama.cpp"), QStringLiteral("http://127.0.0.1:8080") },
        { QStringLiteral("LM Studio"), QStringLiteral("http://127.0.0.1:1234") },
    };
    return servers;
}
