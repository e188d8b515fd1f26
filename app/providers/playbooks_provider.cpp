#include "providers/playbooks_provider.h"

#include "core/clock.h"
#include "core/error_text.h"
#include "models/api/json_reader.h"
#include "services/api/kavandor_api_client.h"

#include <QPointer>

namespace kav::app {

using enterprise::NoticeTone;

PlaybooksProvider::PlaybooksProvider(QObject *parent) : QObject(parent) {}

QCoro::Task<> PlaybooksProvider::load()
{
    if (m_loading)
        co_return;
    QPointer<PlaybooksProvider> self(this);
    m_loading = true;
    m_error.reset();
    emit changed();
    std::exception_ptr failure;
    QList<Playbook> playbooks;
    QList<PlaybookExecution> executions;
    try {
        auto &api = KavandorApiClient::instance();
        const QJsonArray playbooksJson = co_await api.getPlaybooks();
        const QJsonArray executionsJson = co_await api.getPlaybookExecutions();
        playbooks = json::listOf<Playbook>(playbooksJson, &Playbook::fromJson);
        executions = json::listOf<PlaybookExecution>(executionsJson, &PlaybookExecution::fromJson);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    m_loading = false;
    if (failure) {
        logFailure("Failed to load playbooks: ", failure);
        m_error = errorText(failure);
    } else {
        m_playbooks = std::move(playbooks);
        m_executions = std::move(executions);
        m_runKeys = QList<quint64>(m_executions.size(), 0);
    }
    emit changed();
}

QCoro::Task<> PlaybooksProvider::setEnabled(QString id, bool enabled)
{
    if (id.isEmpty())
        co_return;
    const auto find = [this, &id] {
        return std::find_if(m_playbooks.begin(), m_playbooks.end(),
                            [&id](const Playbook &p) { return p.id == id; });
    };
    auto it = find();
    if (it == m_playbooks.end())
        co_return;
    const bool previous = it->isEnabled;
    it->isEnabled = enabled;
    emit changed();
    QPointer<PlaybooksProvider> self(this);
    std::exception_ptr failure;
    try {
        co_await KavandorApiClient::instance().setPlaybookEnabled(id, enabled);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !failure)
        co_return;
    if (auto again = find(); again != m_playbooks.end())
        again->isEnabled = previous;
    emit notice(QStringLiteral("Failed to update playbook: ") + errorText(failure), NoticeTone::failure);
    emit changed();
}

QCoro::Task<> PlaybooksProvider::execute(QString id)
{
    const std::optional<Playbook> book = playbook(id);
    if (id.isEmpty() || !book)
        co_return;
    const QDateTime now = Clock::instance().now();
    PlaybookExecution placeholder;
    placeholder.id = QString::number(now.toMSecsSinceEpoch());
    placeholder.playbookName = book->name;
    placeholder.status = QStringLiteral("running");
    placeholder.triggeredBy = QStringLiteral("Manual");
    placeholder.startedAt = now;
    placeholder.totalSteps = book->steps.size();
    const quint64 key = m_nextRunKey++;
    m_executions.prepend(placeholder);
    m_runKeys.prepend(key);
    emit changed();

    QPointer<PlaybooksProvider> self(this);
    std::optional<PlaybookExecution> outcome;
    try {
        const QJsonObject answer = co_await KavandorApiClient::instance().executePlaybook(id);
        PlaybookExecution done = placeholder;
        done.id = json::string(answer, QStringLiteral("id"), placeholder.id);
        done.status = json::string(answer, QStringLiteral("status"), QStringLiteral("success"));
        done.stepsCompleted =
            json::present(answer, QStringLiteral("steps_completed"))
                ? json::toInteger<qint64>(json::number(answer, QStringLiteral("steps_completed"))).value_or(0)
                : placeholder.totalSteps;
        done.duration =
            json::toInteger<qint64>(json::number(answer, QStringLiteral("duration"), 0)).value_or(0);
        outcome = done;
    } catch (...) {
        logFailure("Failed to run playbook: ", std::current_exception());
    }
    if (!self)
        co_return;
    if (!outcome) {
        outcome = placeholder;
        outcome->status = QStringLiteral("failed");
        outcome->stepsCompleted = 0;
        outcome->duration = 0;
    }
    // A load may have replaced the list meanwhile: the outcome then has no entry to land on.
    const qsizetype index = m_runKeys.indexOf(key);
    if (index < 0)
        co_return;
    m_executions[index] = *outcome;
    emit changed();
}

int PlaybooksProvider::activeCount() const
{
    return int(std::count_if(m_playbooks.cbegin(), m_playbooks.cend(),
                             [](const Playbook &p) { return p.isEnabled; }));
}

std::optional<Playbook> PlaybooksProvider::playbook(const QString &id) const
{
    for (const Playbook &p : m_playbooks)
        if (p.id == id)
            return p;
    return std::nullopt;
}

} // namespace kav::app
