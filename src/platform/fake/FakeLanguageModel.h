#pragma once

#include "core/seams/LanguageModel.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

// A session that the test drives by hand: it records what it is asked and
// answers only when the test says so.
class FakeModelSession final : public ModelSession {
public:
    FakeModelSession(QString instructions, QList<ModelTool> tools, int replyTokens);
    ~FakeModelSession() override;

    void streamText(const QString& prompt, TextSnapshot snapshot, Finished finished) override;
    void streamObject(
        const QString& prompt, const ModelSchema& schema, ObjectSnapshot snapshot, Finished finished) override;

    const QString& instructions() const { return instructions_; }
    const QList<ModelTool>& tools() const { return tools_; }
    int replyTokens() const { return replyTokens_; }
    // Every prompt asked, in order.
    const QStringList& prompts() const { return prompts_; }
    const std::optional<ModelSchema>& schema() const { return schema_; }
    // A request has been made and not finished.
    bool answering() const { return static_cast<bool>(finished_); }

    // The model's side of the running request.
    void sayText(const QString& whole);
    void sayObject(const QJsonObject& partial);
    // Calls one of the session's tools the way the model would; `output`
    // gets what it answers, now or later. False when there is no such tool.
    bool callTool(const QString& name, const QJsonObject& arguments, ModelTool::Reply output);
    void finish(const std::optional<ModelError>& error = std::nullopt);
    // Ends the request well, at the reply cap.
    void finishCutShort();

private:
    void end(const std::optional<ModelError>& error, bool cutShort);

    const QString instructions_;
    const QList<ModelTool> tools_;
    const int replyTokens_;
    QStringList prompts_;
    std::optional<ModelSchema> schema_;
    TextSnapshot text_;
    ObjectSnapshot object_;
    Finished finished_;
    QObject* request_ = nullptr;
};

// A model whose availability the test sets; it keeps every session it made.
class FakeLanguageModel final : public LanguageModel {
public:
    ModelAvailability availability() override { return availability_; }
    void setAvailability(ModelAvailability availability);

    std::unique_ptr<ModelSession> makeSession(
        const QString& instructions, QList<ModelTool> tools, int replyTokens) override;
    bool callsTools() override { return callsTools_; }
    void setCallsTools(bool calls);
    QStringList models() override { return models_; }
    void setModels(const QStringList& models);
    bool checking() override { return checking_; }
    void setChecking(bool checking);
    // Answers at once with the addresses set by setAnswering(), or, while
    // searches are held, when answerSearches() is called, as a real search
    // answers after the asker has been laid out.
    void findServers() override;
    void setAnswering(const QStringList& addresses) { answering_ = addresses; }
    void holdSearches(bool hold) { holdSearches_ = hold; }
    void answerSearches();
    int serverSearches() const { return searches_; }

    // Every session made, oldest first; a deleted one is null.
    const QList<QPointer<FakeModelSession>>& sessions() const { return sessions_; }
    FakeModelSession* last() const { return sessions_.isEmpty() ? nullptr : sessions_.last().data(); }

private:
    ModelAvailability availability_ = ModelAvailability::available;
    bool callsTools_ = true;
    bool checking_ = false;
    QStringList models_;
    QStringList answering_;
    int searches_ = 0;
    bool holdSearches_ = false;
    int heldSearches_ = 0;
    QList<QPointer<FakeModelSession>> sessions_;
};
