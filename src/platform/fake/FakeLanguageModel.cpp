#include "platform/fake/FakeLanguageModel.h"

FakeModelSession::FakeModelSession(QString instructions, QList<ModelTool> tools, int replyTokens)
    : instructions_(std::move(instructions))
    , tools_(std::move(tools))
    , replyTokens_(replyTokens)
{
}

FakeModelSession::~FakeModelSession() = default;

void FakeModelSession::streamText(const QString& prompt, TextSnapshot snapshot, Finished finished)
{
    if (answering()) {
        finished(ModelError { ModelError::Kind::other, QStringLiteral("the session is still answering") });
        return;
    }
    prompts_.append(prompt);
    schema_.reset();
    text_ = std::move(snapshot);
    finished_ = std::move(finished);
    request_ = new QObject(this);
}

void FakeModelSession::streamObject(
    const QString& prompt, const ModelSchema& schema, ObjectSnapshot snapshot, Finished finished)
{
    if (answering()) {
        finished(ModelError { ModelError::Kind::other, QStringLiteral("the session is still answering") });
        return;
    }
    prompts_.append(prompt);
    schema_ = schema;
    object_ = std::move(snapshot);
    finished_ = std::move(finished);
    request_ = new QObject(this);
}

void FakeModelSession::sayText(const QString& whole)
{
    if (text_)
        text_(whole);
}

void FakeModelSession::sayObject(const QJsonObject& partial)
{
    if (object_)
        object_(partial);
}

bool FakeModelSession::callTool(const QString& name, const QJsonObject& arguments, ModelTool::Reply output)
{
    for (const ModelTool& t : tools_) {
        if (t.name == name) {
            t.call(arguments, request_ != nullptr ? request_ : this, std::move(output));
            return true;
        }
    }
    return false;
}

void FakeModelSession::finishCutShort()
{
    end(std::nullopt, true);
}

void FakeModelSession::finish(const std::optional<ModelError>& error)
{
    end(error, false);
}

void FakeModelSession::end(const std::optional<ModelError>& error, bool cutShort)
{
    setCutShort(cutShort);
    text_ = {};
    object_ = {};
    if (request_ != nullptr) {
        delete request_;
        request_ = nullptr;
    }
    Finished finished = std::exchange(finished_, {});
    if (finished)
        finished(error);
}

void FakeLanguageModel::setAvailability(ModelAvailability availability)
{
    if (availability_ == availability)
        return;
    availability_ = availability;
    Q_EMIT availabilityChanged();
}

void FakeLanguageModel::setCallsTools(bool calls)
{
    if (callsTools_ == calls)
        return;
    callsTools_ = calls;
    Q_EMIT availabilityChanged();
}

void FakeLanguageModel::setModels(const QStringList& models)
{
    if (models_ == models)
        return;
    models_ = models;
    Q_EMIT modelsChanged();
}

void FakeLanguageModel::setChecking(bool checking)
{
    if (checking_ == checking)
        return;
    checking_ = checking;
    Q_EMIT checkingChanged();
}

void FakeLanguageModel::findServers()
{
    ++searches_;
    if (holdSearches_) {
        ++heldSearches_;
        return;
    }
    Q_EMIT serversFound(answering_);
}

void FakeLanguageModel::answerSearches()
{
    for (; heldSearches_ > 0; --heldSearches_)
        Q_EMIT serversFound(answering_);
}

std::unique_ptr<ModelSession> FakeLanguageModel::makeSession(
    const QString& instructions, QList<ModelTool> tools, int replyTokens)
{
    auto session = std::make_unique<FakeModelSession>(instructions, std::move(tools), replyTokens);
    sessions_.append(session.get());
    return session;
}
