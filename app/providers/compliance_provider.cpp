#include "providers/compliance_provider.h"

#include "core/error_text.h"
#include "services/api/kavandor_api_client.h"

#include <QPointer>

namespace kav::app {

using enterprise::NoticeTone;

ComplianceProvider::ComplianceProvider(QObject *parent) : QObject(parent) {}

QCoro::Task<> ComplianceProvider::load()
{
    if (m_loading)
        co_return;
    QPointer<ComplianceProvider> self(this);
    m_loading = true;
    m_error.reset();
    emit changed();

    auto &api = KavandorApiClient::instance();
    auto first = std::make_shared<enterprise::FirstFailure>();
    auto frameworksRead = enterprise::captured(api.getComplianceFrameworks(), first);
    auto reportsRead = enterprise::captured(api.getComplianceReports(), first);
    auto controlsRead = enterprise::captured(api.getComplianceControls(m_selected), first);
    const auto frameworksJson = co_await std::move(frameworksRead);
    const auto reportsJson = co_await std::move(reportsRead);
    const auto controlsJson = co_await std::move(controlsRead);
    if (!self)
        co_return;

    std::exception_ptr failure = first->failure();
    if (!failure) {
        try {
            QList<ComplianceFramework> frameworks =
                json::listOf<ComplianceFramework>(*frameworksJson, &ComplianceFramework::fromJson);
            QList<ComplianceReport> reports =
                json::listOf<ComplianceReport>(*reportsJson, &ComplianceReport::fromJson);
            QList<ComplianceControl> controls;
            for (const QJsonObject &item : *controlsJson)
                controls.append(ComplianceControl::fromJson(item));
            compliance::sortNewestFirst(reports);
            m_frameworks = std::move(frameworks);
            m_reports = std::move(reports);
            m_controls = std::move(controls);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    m_loading = false;
    if (failure) {
        logFailure("Failed to load compliance data: ", failure);
        if (enterprise::isFeatureAbsent(failure)) {
            m_frameworks.clear();
            m_reports.clear();
            m_controls.clear();
        } else {
            m_error = errorText(failure);
        }
    }
    emit changed();
}

QCoro::Task<> ComplianceProvider::selectFramework(std::optional<QString> framework)
{
    if (framework == m_selected || m_loadingControls)
        co_return;
    QPointer<ComplianceProvider> self(this);
    m_selected = framework;
    m_loadingControls = true;
    emit changed();
    std::exception_ptr failure;
    QList<ComplianceControl> controls;
    try {
        const QList<QJsonObject> answer =
            co_await KavandorApiClient::instance().getComplianceControls(framework);
        for (const QJsonObject &item : answer)
            controls.append(ComplianceControl::fromJson(item));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    m_loadingControls = false;
    if (failure)
        emit notice(QStringLiteral("Failed to load controls: ") + errorText(failure), NoticeTone::failure);
    else
        m_controls = std::move(controls);
    emit changed();
}

QCoro::Task<> ComplianceProvider::generateReport(QString framework)
{
    if (m_generating)
        co_return;
    QPointer<ComplianceProvider> self(this);
    m_generating = true;
    emit changed();
    std::exception_ptr failure;
    std::optional<ComplianceReport> report;
    try {
        const QJsonObject answer = co_await KavandorApiClient::instance().generateComplianceReport(framework);
        report = ComplianceReport::fromJson(answer);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    m_generating = false;
    if (failure) {
        emit notice(QStringLiteral("Failed to generate report: ") + errorText(failure), NoticeTone::failure);
    } else {
        m_reports.prepend(*report);
        emit notice(framework.toUpper() + QStringLiteral(" report generated"), NoticeTone::success);
    }
    emit changed();
}

} // namespace kav::app
