// Fuzzes the reading of the backend's DNS-check answer and of the leak canary zone it may carry.
#include "models/api/json_reader.h"
#include "providers/network_provider.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void require(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "property violated: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data),
                           static_cast<qsizetype>(qMin<size_t>(size, 1 << 16)));
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return 0;
    const QJsonObject answer = document.object();
    using kav::app::NetworkProvider;
    try {
        const auto result = NetworkProvider::readDnsCheckAnswer(answer, {}, std::nullopt);
        // A verdict is read only from an answer of the right shape: one issue line per entry, the
        // flag only from a true "is_hijacked", and the statuses never empty unless sent empty.
        require(result.securityIssues.size() ==
                    answer.value(QStringLiteral("security_issues")).toArray().size(),
                "one issue line per entry");
        require(result.isHijacked == (answer.value(QStringLiteral("is_hijacked")) == QJsonValue(true)),
                "hijacked only when the answer says so");
        require(answer.contains(QStringLiteral("hijack_check_status")) ||
                    result.hijackCheckStatus == "unknown",
                "a missing status reads unknown");
    } catch (const kav::app::JsonTypeError &) {
        // A present key of the wrong kind fails the check.
    }
    // A zone is used as a DNS name only when the one-off name built under it stays a valid host name.
    const QString zone = QString::fromUtf8(bytes);
    if (NetworkProvider::isUsableCanaryZone(zone)) {
        const QString name = NetworkProvider::generateLeakCanaryToken() + QLatin1Char('.') + zone;
        require(name.size() <= 253, "the canary name fits");
        for (const QChar c : name)
            require(c.isLetterOrNumber() && c.unicode() < 128 || c == u'.' || c == u'-',
                    "host name characters");
    }
    return 0;
}
