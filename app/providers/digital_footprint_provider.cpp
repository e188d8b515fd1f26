#include "providers/digital_footprint_provider.h"

#include "core/error_text.h"
#include "models/api/json_reader.h"
#include "services/api/api_error.h"
#include "services/api/kavandor_api_client.h"

#include <QDebug>
#include <QJsonArray>
#include <QPointer>

#include <algorithm>
#include <exception>

namespace kav::app {

namespace {

// The text a failure is shown with: an ApiError's message, otherwise the error's own text.
QString describe(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ApiError &apiError) {
        return apiError.message();
    } catch (...) {
        return errorText(std::current_exception());
    }
}

QString noted(const char *prefix, std::exception_ptr error)
{
    const QString text = QString::fromLatin1(prefix) + describe(error);
    qDebug().noquote() << QStringLiteral("DigitalFootprintProvider: ") + text;
    return text;
}

bool given(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

} // namespace

PersonName PersonName::split(const QString &fullName)
{
    PersonName name;
    if (fullName.isEmpty())
        return name;
    const QStringList pieces = fullName.split(u' ');
    name.first = pieces.first();
    if (pieces.size() >= 2)
        name.last = pieces.last();
    return name;
}

DigitalFootprintProvider::DigitalFootprintProvider(QObject *parent) : QObject(parent) {}

DigitalFootprintProvider::~DigitalFootprintProvider() = default;

QCoro::Task<> DigitalFootprintProvider::init()
{
    m_isLoading = true;
    Q_EMIT changed();
    QPointer<DigitalFootprintProvider> self(this);
    try {
        co_await loadBrokers();
    } catch (...) {
        logFailure("DigitalFootprintProvider: start-up load failed: ", std::current_exception());
    }
    if (!self)
        co_return;
    m_isLoading = false;
    Q_EMIT changed();
}

QCoro::Task<> DigitalFootprintProvider::loadBrokers()
{
    QPointer<DigitalFootprintProvider> self(this);
    std::exception_ptr failure;
    QList<DataBroker> brokers;
    try {
        const QJsonArray entries = co_await KavandorApiClient::instance().getDataBrokers();
        for (const QJsonValue &entry : entries) {
            if (!entry.isObject())
                throw JsonFormatError(QStringLiteral("Unexpected broker entry in response"));
            brokers.append(DataBroker::fromCatalogueJson(entry.toObject()));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        m_catalogueError = noted("Failed to load data brokers: ", failure);
    } else {
        m_brokers = brokers;
        m_catalogueLoaded = true;
        m_catalogueError.reset();
    }
    Q_EMIT changed();
}

QJsonObject DigitalFootprintProvider::scanRequest(const QString &email,
                                                  const std::optional<QString> &firstName,
                                                  const std::optional<QString> &lastName,
                                                  const std::optional<QString> &phone)
{
    QJsonObject body{{QStringLiteral("email"), email}, {QStringLiteral("scan_type"), QStringLiteral("full")}};
    if (given(firstName))
        body.insert(QStringLiteral("first_name"), *firstName);
    if (given(lastName))
        body.insert(QStringLiteral("last_name"), *lastName);
    if (given(firstName) && given(lastName))
        body.insert(QStringLiteral("full_name"), *firstName + u' ' + *lastName);
    if (given(phone))
        body.insert(QStringLiteral("phone"), *phone);
    for (const char *flag :
         {"include_dark_web", "include_data_brokers", "include_social_media", "include_breaches"})
        body.insert(QString::fromLatin1(flag), true);
    return body;
}

QCoro::Task<std::optional<FootprintScanResult>>
DigitalFootprintProvider::scan(QString email, std::optional<QString> firstName,
                               std::optional<QString> lastName, std::optional<QString> phone)
{
    m_isScanning = true;
    m_scanProgress = 0;
    Q_EMIT changed();
    QPointer<DigitalFootprintProvider> self(this);
    const QJsonObject body = scanRequest(email, firstName, lastName, phone);
    std::optional<FootprintScanResult> result;
    std::exception_ptr failure;
    try {
        const QJsonObject reply = co_await KavandorApiClient::instance().scanDigitalFootprint(body);
        result = FootprintScanResult::fromJson(reply);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return result;
    if (failure) {
        m_scanError = noted("Failed to scan digital footprint: ", failure);
        m_isScanning = false;
        m_scanProgress = 0;
        Q_EMIT changed();
        co_return std::nullopt;
    }
    m_lastScanResult = result;
    m_scanError.reset();
    m_isScanning = false;
    m_scanProgress = 1;
    Q_EMIT changed();
    co_return result;
}

QCoro::Task<std::optional<RemovalRequest>> DigitalFootprintProvider::requestRemoval(DataBroker broker)
{
    m_isRequestingRemoval = true;
    Q_EMIT changed();
    QPointer<DigitalFootprintProvider> self(this);
    const QString brokerId = broker.id;
    std::optional<RemovalRequest> request;
    std::exception_ptr failure;
    try {
        const QJsonObject reply = co_await KavandorApiClient::instance().requestDataRemoval(brokerId);
        const RemovalReply removal = RemovalReply::fromJson(reply);
        request = RemovalRequest{broker, removal.status, removal.createdAt};
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return request;
    if (failure) {
        const QString text =
            QStringLiteral("Failed to request removal from %1: %2").arg(broker.name, describe(failure));
        qDebug().noquote() << QStringLiteral("DigitalFootprintProvider: ") + text;
        m_removalError = text;
    } else {
        m_requests.append(*request);
        m_removalError.reset();
    }
    m_isRequestingRemoval = false;
    Q_EMIT changed();
    co_return request;
}

QCoro::Task<int> DigitalFootprintProvider::requestBatchRemoval(QList<DataBroker> brokers)
{
    QPointer<DigitalFootprintProvider> self(this);
    int filed = 0;
    for (const DataBroker &broker : brokers) {
        if (!self)
            co_return filed;
        if (co_await requestRemoval(broker))
            ++filed;
    }
    co_return filed;
}

QList<RemovalRequest> DigitalFootprintProvider::pendingRequests() const
{
    QList<RemovalRequest> pending;
    for (const RemovalRequest &request : m_requests)
        if (isPendingStatus(request.status))
            pending.append(request);
    return pending;
}

QList<RemovalRequest> DigitalFootprintProvider::completedRequests() const
{
    QList<RemovalRequest> completed;
    for (const RemovalRequest &request : m_requests)
        if (request.status == RemovalStatus::completed)
            completed.append(request);
    return completed;
}

QList<BrokerGroup> DigitalFootprintProvider::groupByCategory(const QList<DataBroker> &brokers)
{
    QList<BrokerGroup> groups;
    for (const DataBroker &broker : brokers) {
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&broker](const BrokerGroup &g) { return g.category == broker.category; });
        if (group == groups.end())
            groups.append({broker.category, {broker}});
        else
            group->brokers.append(broker);
    }
    return groups;
}

} // namespace kav::app
