#include "services/desktop/code_signing.h"

#include "models/api/json_reader.h"
#include "services/desktop/tool_runner.h"
#include "services/desktop/windows_host.h"

#include <QDebug>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonValue>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace kav::app {

SignedApp::State SignedApp::state() const
{
    if (!isSigned)
        return State::unsigned_;
    return isValid ? State::valid : State::invalid;
}

SignedApp SignedApp::fromJson(const QJsonObject &json)
{
    SignedApp app;
    app.name = json::string(json, QStringLiteral("name"), app.name);
    app.bundleId = json::string(json, QStringLiteral("bundle_id"));
    app.isSigned = json::boolean(json, QStringLiteral("is_signed"), false);
    app.isValid = json::boolean(json, QStringLiteral("is_valid"), false);
    app.developer = json::string(json, QStringLiteral("developer"));
    app.teamId = json::optString(json, QStringLiteral("team_id"));
    app.path = json::optString(json, QStringLiteral("path"));
    app.source = json::string(json, QStringLiteral("source"), app.source);
    return app;
}

FileReputation FileReputation::fromJson(const QJsonObject &json)
{
    FileReputation reputation;
    reputation.found = json::boolean(json, QStringLiteral("found"), false);
    reputation.detections = json::truncatedInt(json, QStringLiteral("detections"), 0);
    reputation.totalEngines = json::truncatedInt(json, QStringLiteral("total_engines"), 0);
    reputation.malicious = json::boolean(json, QStringLiteral("malicious"), false);
    reputation.sha256 =
        json::optString(json, QStringLiteral("sha256")).value_or(json::string(json, QStringLiteral("hash")));
    return reputation;
}

namespace code_signing {

std::optional<QString> extractExecutablePath(const std::optional<QString> &command)
{
    if (!command || command->isEmpty())
        return std::nullopt;
    const QString text = command->trimmed();
    if (text.startsWith(u'"')) {
        const qsizetype closing = text.indexOf(u'"', 1);
        if (closing >= 2)
            return text.mid(1, closing - 1);
        return std::nullopt;
    }
    const qsizetype space = text.indexOf(u' ');
    return space < 0 ? text : text.left(space);
}

QStringList candidatePaths(const QStringList &commands)
{
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:[\\\\/]"));
    QStringList paths;
    QSet<QString> seen;
    for (const QString &command : commands) {
        const auto path = extractExecutablePath(command);
        if (!path || !drive.match(*path).hasMatch() || seen.contains(*path))
            continue;
        seen.insert(*path);
        paths.append(*path);
    }
    return paths.mid(0, kMaxFiles);
}

QString developerFromSubject(const std::optional<QString> &subject)
{
    if (!subject)
        return {};
    static const QRegularExpression commonName(QStringLiteral("CN=([^,]+)"));
    const auto match = commonName.match(*subject);
    return match.hasMatch() ? match.captured(1) : *subject;
}

std::optional<QJsonObject> signingRecord(const QString &path, const QByteArray &answer)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(answer.trimmed(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    // PowerShell's [int] of the status enumeration: a whole number, else the answer is not one.
    const double statusNumber = json::number(object, QStringLiteral("Status"), 1);
    const std::optional<int> status = json::toInteger(statusNumber);
    if (!status || *status != statusNumber)
        return std::nullopt;
    QJsonObject record;
    record.insert(QStringLiteral("name"), windowsFileName(path));
    record.insert(QStringLiteral("bundle_id"), QString());
    record.insert(QStringLiteral("path"), path);
    record.insert(QStringLiteral("is_signed"), *status != 2);
    record.insert(QStringLiteral("is_valid"), *status == 0);
    record.insert(QStringLiteral("developer"),
                  developerFromSubject(json::optString(object, QStringLiteral("Subject"))));
    record.insert(QStringLiteral("team_id"), QJsonValue::Null);
    const auto message = json::optString(object, QStringLiteral("StatusMessage"));
    record.insert(QStringLiteral("status_message"), message ? QJsonValue(*message) : QJsonValue::Null);
    record.insert(QStringLiteral("source"), QStringLiteral("local"));
    return record;
}

void sortRecords(QList<QJsonObject> &records)
{
    auto score = [](const QJsonObject &record) {
        if (record.value(QStringLiteral("is_signed")) != QJsonValue(true))
            return 0;
        return record.value(QStringLiteral("is_valid")) == QJsonValue(true) ? 2 : 1;
    };
    std::stable_sort(records.begin(), records.end(),
                     [&](const QJsonObject &a, const QJsonObject &b) { return score(a) < score(b); });
}

std::optional<QString> digestFromCertutil(const QString &output)
{
    static const QRegularExpression hexLine(QStringLiteral("^[0-9a-fA-F\\s]+$"));
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    static const QRegularExpression blanks(QStringLiteral("\\s"));
    for (const QString &raw : output.split(lineEnd)) {
        const QString line = raw.trimmed();
        if (!hexLine.match(line).hasMatch())
            continue;
        // Older certutil versions print the digest as spaced byte pairs; count digits, not columns.
        const QString digits = QString(line).remove(blanks).toLower();
        // Exactly a SHA-256 digest: the first 64 digits of a longer one are no digest of the file.
        if (digits.size() == 64)
            return digits;
    }
    return std::nullopt;
}

QString appIcon(const QString &name)
{
    const QString lower = name.toLower();
    auto any = [&](std::initializer_list<const char *> words) {
        return std::any_of(words.begin(), words.end(),
                           [&](const char *word) { return lower.contains(QLatin1String(word)); });
    };
    if (any({"safari", "chrome", "firefox"}))
        return QStringLiteral("globus");
    if (any({"mail", "outlook"}))
        return QStringLiteral("letter");
    if (any({"terminal", "iterm"}))
        return QStringLiteral("code_square");
    if (any({"code"}))
        return QStringLiteral("code");
    if (any({"finder"}))
        return QStringLiteral("folder");
    return QStringLiteral("smartphone");
}

QString signingScript()
{
    return QStringLiteral("Get-AuthenticodeSignature -LiteralPath $env:") + kPathVariable +
           QStringLiteral(" | Select-Object @{n='Status';e={[int]$_.Status}},StatusMessage,"
                          "@{n='Subject';e={$_.SignerCertificate.Subject}} | ConvertTo-Json -Compress");
}

} // namespace code_signing

QCoro::Task<SigningOutcome> CodeSigningCheck::verify(QString path)
{
    if (!QFileInfo::exists(WindowsHost::instance().localPath(path)))
        co_return SigningOutcome{};
    ToolRun run;
    run.program = QStringLiteral("powershell");
    run.arguments =
        QStringList{QStringLiteral("-NoProfile"), QStringLiteral("-Command"), code_signing::signingScript()};
    run.extraEnvironment.insert(code_signing::kPathVariable, path);
    ToolResult result;
    try {
        result = co_await runTool(run);
    } catch (const ToolNotFoundError &) {
        co_return SigningOutcome{std::nullopt, QStringLiteral("powershell is not on the search path")};
    } catch (const ToolRunError &error) {
        qDebug().noquote() << "powershell unavailable: " + QString::fromUtf8(error.what());
        co_return SigningOutcome{std::nullopt, QString::fromUtf8(error.what())};
    }
    if (result.exitCode != 0) {
        qDebug().noquote() << "Get-AuthenticodeSignature failed for " + path + ": " +
                                  result.errorOutput.trimmed();
        co_return SigningOutcome{
            std::nullopt, QStringLiteral("Get-AuthenticodeSignature failed (exit %1)").arg(result.exitCode)};
    }
    try {
        if (auto record = code_signing::signingRecord(path, result.output.toUtf8()))
            co_return SigningOutcome{std::move(record), std::nullopt};
    } catch (const std::exception &error) {
        qDebug().noquote() << "Get-AuthenticodeSignature answer of another shape for " + path + ": " +
                                  QString::fromUtf8(error.what());
    }
    co_return SigningOutcome{std::nullopt,
                             QStringLiteral("Get-AuthenticodeSignature gave no readable answer")};
}

QCoro::Task<QString> CodeSigningCheck::sha256(QString path)
{
    ToolRun run;
    run.program = QStringLiteral("certutil");
    run.arguments = QStringList{QStringLiteral("-hashfile"), path, QStringLiteral("SHA256")};
    const ToolResult result = co_await runTool(run);
    if (result.exitCode != 0)
        throw std::runtime_error(QStringLiteral("certutil failed (exit %1): %2")
                                     .arg(result.exitCode)
                                     .arg(result.errorOutput.trimmed())
                                     .toStdString());
    const auto digest = code_signing::digestFromCertutil(result.output);
    if (!digest)
        throw std::runtime_error("certutil produced no hash output");
    co_return *digest;
}

} // namespace kav::app
