// Fuzzes the reading of an access point as the native Wi-Fi component reports it.
#include "models/api/json_reader.h"
#include "models/network/wifi_dns_models.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantMap>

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
    using namespace kav::app;
    const QByteArray bytes(reinterpret_cast<const char *>(data),
                           static_cast<qsizetype>(qMin<size_t>(size, 1 << 16)));
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return 0;
    // Whole numbers arrive from the channel as integers, as the codec delivers them.
    QVariantMap entry = document.object().toVariantMap();
    for (auto it = entry.begin(); it != entry.end(); ++it) {
        if (it->typeId() != QMetaType::Double)
            continue;
        // Only a whole number a qint64 holds (the cast of 1e300 would be undefined).
        const double number = it->toDouble();
        if (const auto whole = json::toInteger<qint64>(number); whole && double(*whole) == number)
            *it = QVariant::fromValue(*whole);
    }
    try {
        const WifiNetwork scanned = WifiNetwork::fromScanEntry(entry);
        const WifiNetwork current = WifiNetwork::fromCurrentNetwork(entry);
        require(current.isConnected && !current.isHidden, "the current network is joined and shown");
        require(entry.contains(QStringLiteral("ssid")) && !entry.value(QStringLiteral("ssid")).isNull() ||
                    scanned.ssid == QStringLiteral("Hidden Network"),
                "a missing name reads Hidden Network");
        const SignalReading reading = readSignal(scanned.signalStrength);
        require(reading.bars >= 1 && reading.bars <= 4, "one to four bars");
        require(!scanned.displayName().isEmpty(), "a shown name is never empty");
        const QString band = wifiBandText(scanned.frequency);
        require(band == QStringLiteral("5 GHz") || band == QStringLiteral("2.4 GHz"), "one of two bands");
        require(shortBssid(scanned.bssid).size() <= 11, "a short address stays short");
    } catch (const WifiRecordError &) {
        // A present value of the wrong kind ends the operation that reads it.
    }
    return 0;
}
