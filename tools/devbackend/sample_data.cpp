#include "sample_data.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QUrl>

#include <algorithm>
#include <array>

namespace kav::devbackend {

namespace {

struct CampaignSeed {
    const char *name;
    const char *objective;
    const char *lure;      // word used in its domains
    const char *platforms; // comma separated
    const char *countries;
    const char *industry;
};

constexpr std::array<CampaignSeed, 12> kCampaigns{{
    {"Operation Nightfall", "Credential theft", "bank-login", "android,ios", "DE,FR", "finance"},
    {"Parcel Ghost", "Payment fraud", "parcel-fee", "android", "GB,NL", "logistics"},
    {"Silent Harbor", "Espionage", "harbor-mail", "ios", "US,CA", "government"},
    {"Gift Rush", "Gift-card scams", "giftcard-win", "android,ios", "US", "retail"},
    {"Copper Lantern", "Botnet growth", "lantern-cdn", "android", "BR,AR", "telecom"},
    {"Tax Mirage", "Credential theft", "tax-refund", "android,ios", "US,GB", "government"},
    {"Wallet Drain", "Crypto theft", "wallet-sync", "android,ios", "JP,KR", "finance"},
    {"Blue Courier", "Malware delivery", "courier-track", "android", "IT,ES", "logistics"},
    {"Quiet Orchid", "Surveillance", "orchid-update", "ios", "AE,SA", "media"},
    {"Ticket Tide", "Payment fraud", "ticket-refund", "android,ios", "FR,BE", "travel"},
    {"Fake Support", "Remote access", "helpdesk-secure", "android", "IN,US", "technology"},
    {"Prize Wheel", "Data harvesting", "prize-claim", "android,ios", "MX,CO", "retail"},
}};

struct ActorSeed {
    const char *name;
    const char *type;
    const char *country;
    const char *motivation;
    const char *sophistication;
    const char *tool;
};

constexpr std::array<ActorSeed, 8> kActors{{
    {"Grey Heron", "criminal_group", "BR", "financial", "medium", "FakeBank"},
    {"Amber Vole", "criminal_group", "NG", "financial", "low", "SmsHook"},
    {"Night Lynx", "nation_state", "VN", "espionage", "high", "OrchidKit"},
    {"Paper Kite", "criminal_group", "RO", "financial", "medium", "KiteLoader"},
    {"Glass Otter", "hacktivist", "PT", "ideology", "low", "OtterDDoS"},
    {"Iron Finch", "nation_state", "KP", "espionage", "high", "FinchSpy"},
    {"Rust Moth", "criminal_group", "UA", "financial", "medium", "MothRAT"},
    {"Cinder Crane", "insider", "US", "revenge", "low", "CraneWipe"},
}};

struct TacticSeed {
    const char *id;
    const char *name;
    const char *shortName;
};

constexpr std::array<TacticSeed, 14> kTactics{{
    {"TA0043", "Reconnaissance", "reconnaissance"},
    {"TA0042", "Resource Development", "resource-development"},
    {"TA0001", "Initial Access", "initial-access"},
    {"TA0002", "Execution", "execution"},
    {"TA0003", "Persistence", "persistence"},
    {"TA0004", "Privilege Escalation", "privilege-escalation"},
    {"TA0005", "Defense Evasion", "defense-evasion"},
    {"TA0006", "Credential Access", "credential-access"},
    {"TA0007", "Discovery", "discovery"},
    {"TA0008", "Lateral Movement", "lateral-movement"},
    {"TA0009", "Collection", "collection"},
    {"TA0011", "Command and Control", "command-and-control"},
    {"TA0010", "Exfiltration", "exfiltration"},
    {"TA0040", "Impact", "impact"},
}};

struct TechniqueSeed {
    const char *id;
    const char *name;
    const char *tactic;
};

constexpr std::array<TechniqueSeed, 28> kTechniques{{
    {"T1595", "Active Scanning", "TA0043"},
    {"T1598", "Phishing for Information", "TA0043"},
    {"T1583", "Acquire Infrastructure", "TA0042"},
    {"T1566", "Phishing", "TA0001"},
    {"T1566.002", "Spearphishing Link", "TA0001"},
    {"T1189", "Drive-by Compromise", "TA0001"},
    {"T1204", "User Execution", "TA0002"},
    {"T1059", "Command and Scripting Interpreter", "TA0002"},
    {"T1547", "Boot or Logon Autostart Execution", "TA0003"},
    {"T1053", "Scheduled Task/Job", "TA0003"},
    {"T1068", "Exploitation for Privilege Escalation", "TA0004"},
    {"T1055", "Process Injection", "TA0004"},
    {"T1027", "Obfuscated Files or Information", "TA0005"},
    {"T1036", "Masquerading", "TA0005"},
    {"T1056", "Input Capture", "TA0006"},
    {"T1110", "Brute Force", "TA0006"},
    {"T1082", "System Information Discovery", "TA0007"},
    {"T1016", "System Network Configuration Discovery", "TA0007"},
    {"T1021", "Remote Services", "TA0008"},
    {"T1113", "Screen Capture", "TA0009"},
    {"T1005", "Data from Local System", "TA0009"},
    {"T1071", "Application Layer Protocol", "TA0011"},
    {"T1105", "Ingress Tool Transfer", "TA0011"},
    {"T1041", "Exfiltration Over C2 Channel", "TA0010"},
    {"T1567", "Exfiltration Over Web Service", "TA0010"},
    {"T1486", "Data Encrypted for Impact", "TA0040"},
    {"T1490", "Inhibit System Recovery", "TA0040"},
    {"T1657", "Financial Theft", "TA0040"},
}};

constexpr std::array<const char *, 5> kSeverities{"critical", "high", "medium", "low", "info"};
constexpr std::array<const char *, 6> kTlds{"com", "net", "top", "xyz", "info", "online"};
constexpr std::array<const char *, 5> kBadWords{"phish", "malware", "scam", "evil", "fraud"};

struct AlertSeed {
    const char *category;
    const char *title;
    const char *description;
};

constexpr std::array<AlertSeed, 6> kAlertKinds{{
    {"phishing", "Phishing link blocked", "A link in a message led to a known phishing page."},
    {"malware", "Malicious download stopped", "A file matched a known malware hash."},
    {"network", "Untrusted Wi-Fi", "The network has no encryption."},
    {"scam", "Scam message flagged", "A message asked for payment with gift cards."},
    {"privacy", "Tracker contacted", "An app contacted a known tracking domain."},
    {"device", "Security update available", "A newer security patch is available."},
}};

QJsonArray strings(const QString &commaSeparated)
{
    QJsonArray array;
    for (const QString &part : commaSeparated.split(u',', Qt::SkipEmptyParts))
        array.append(part);
    return array;
}

QString hex(QRandomGenerator &random, int length)
{
    static const char digits[] = "0123456789abcdef";
    QString text;
    text.reserve(length);
    for (int i = 0; i < length; ++i)
        text.append(QLatin1Char(digits[random.bounded(16)]));
    return text;
}

// The indicator types the catalogue holds, in proportion.
constexpr std::array<const char *, 10> kIndicatorTypes{
    "domain", "domain", "domain", "url", "ipv4", "ipv4", "sha256", "md5", "phone_number", "package_name"};

// How a full analysis reports a match of each indicator type.
struct ForensicSeed {
    const char *type; // the anomaly's kind
    const char *title;
    const char *source;     // where the evidence came from
    const char *threatType; // the kind of a threat it points to
    const char *remediation;
};

const ForensicSeed &forensicSeed(const QString &indicatorType)
{
    static const ForensicSeed network{"network", "Connection to a known malicious host", "network_log",
                                      "spyware", "Block the host and remove the app that contacted it"};
    static const ForensicSeed file{"file", "File matches a known malware hash", "file_scan", "malware",
                                   "Quarantine the file"};
    static const ForensicSeed call{"communication", "Contact with a known scam number", "call_log", "fraud",
                                   "Block the number"};
    static const ForensicSeed app{"app", "App tied to a spy campaign", "app_inventory", "stalkerware",
                                  "Uninstall the app"};
    if (indicatorType == u"sha256" || indicatorType == u"md5")
        return file;
    if (indicatorType == u"phone_number")
        return call;
    if (indicatorType == u"package_name")
        return app;
    return network;
}

double severityLikelihood(const QString &severity)
{
    if (severity == u"critical")
        return 0.82;
    if (severity == u"high")
        return 0.6;
    if (severity == u"medium")
        return 0.3;
    return severity == u"low" ? 0.12 : 0.05;
}

} // namespace

QString SampleData::iso(qint64 secondsAgo) const
{
    return m_reference.addSecs(-secondsAgo).toUTC().toString(Qt::ISODate);
}

SampleData::SampleData(const QDateTime &reference, quint32 seed)
    : m_reference(reference.toUTC().addMSecs(-reference.time().msec()))
{
    QRandomGenerator random(seed);
    const qint64 day = 86400;

    for (qsizetype i = 0; i < qsizetype(kTactics.size()); ++i) {
        const TacticSeed &t = kTactics[i];
        int count = 0;
        for (const TechniqueSeed &technique : kTechniques)
            count += QLatin1String(technique.tactic) == QLatin1String(t.id);
        QJsonObject tactic{{"id", t.id},
                           {"name", t.name},
                           {"description", QStringLiteral("Techniques for %1.").arg(t.name)},
                           {"technique_count", count},
                           {"domain", "enterprise-attack"}};
        // Every third tactic comes without a short name, so readers make one from the name.
        if (i % 3 != 1)
            tactic.insert("short_name", t.shortName);
        tactics.append(tactic);
    }
    for (const TechniqueSeed &t : kTechniques) {
        QString tacticName;
        for (const TacticSeed &tactic : kTactics)
            if (QLatin1String(tactic.id) == QLatin1String(t.tactic))
                tacticName = QString::fromLatin1(tactic.name);
        const QString id = QString::fromLatin1(t.id);
        QJsonObject technique{
            {"id", id},
            {"name", t.name},
            {"description", QStringLiteral("%1 as seen in current campaigns.").arg(t.name)},
            {"tactic_id", t.tactic},
            {"tactic_name", tacticName},
            {"platforms", QJsonArray{"Windows", "Android", "iOS"}},
            {"mitigations", QJsonArray{QStringLiteral("M10%1").arg(10 + random.bounded(50))}},
            {"is_subtechnique", id.contains(u'.')},
            {"data_sources", QJsonArray{"Network Traffic", "Process"}},
            {"detections", QJsonArray{}}};
        if (id.contains(u'.'))
            technique.insert("parent_id", id.section(u'.', 0, 0));
        techniques.append(technique);
    }

    auto techniqueId = [&](int i) { return QString::fromLatin1(kTechniques[i % kTechniques.size()].id); };

    for (qsizetype i = 0; i < qsizetype(kActors.size()); ++i) {
        const ActorSeed &a = kActors[i];
        QJsonArray owned;
        for (qsizetype c = i; c < qsizetype(kCampaigns.size()); c += qsizetype(kActors.size()))
            owned.append(QStringLiteral("camp-%1").arg(c + 1));
        actors.append(
            QJsonObject{{"id", QStringLiteral("actor-%1").arg(i + 1)},
                        {"name", a.name},
                        {"description", QStringLiteral("%1 group known for %2.").arg(a.name, a.tool)},
                        {"type", a.type},
                        {"aliases", QJsonArray{QString::fromLatin1(a.name).section(u' ', 1)}},
                        {"motivations", QJsonArray{a.motivation}},
                        {"country", a.country},
                        {"first_seen", m_reference.addDays(-400 - 90 * i).date().toString(Qt::ISODate)},
                        {"is_active", i != 7},
                        {"targeted_platforms", QJsonArray{"android", "ios"}},
                        {"targeted_countries", QJsonArray{"US", "DE"}},
                        {"targeted_industries", QJsonArray{"finance"}},
                        {"mitre_techniques", QJsonArray{techniqueId(3 * i), techniqueId(3 * i + 1)}},
                        {"associated_campaigns", owned},
                        {"tools", QJsonArray{a.tool}},
                        {"indicator_count", 0},
                        {"sophistication_level", a.sophistication},
                        {"references", QJsonArray{}},
                        {"created_at", iso(500 * day)},
                        {"updated_at", iso((i + 1) * day)}});
    }

    for (qsizetype i = 0; i < qsizetype(kCampaigns.size()); ++i) {
        const CampaignSeed &c = kCampaigns[i];
        const QString actorId = QStringLiteral("actor-%1").arg(i % kActors.size() + 1);
        campaigns.append(
            QJsonObject{{"id", QStringLiteral("camp-%1").arg(i + 1)},
                        {"name", c.name},
                        {"description", QStringLiteral("%1 wave (%2).").arg(c.objective, c.industry)},
                        {"objective", c.objective},
                        {"aliases", QJsonArray{QString::fromLatin1(c.name).section(u' ', -1)}},
                        {"first_seen", m_reference.addDays(-30 - 20 * i).date().toString(Qt::ISODate)},
                        {"last_seen", iso(i * 3600 * 7)},
                        {"is_active", i < 8},
                        {"targeted_platforms", strings(QString::fromLatin1(c.platforms))},
                        {"targeted_countries", strings(QString::fromLatin1(c.countries))},
                        {"targeted_industries", QJsonArray{c.industry}},
                        {"mitre_techniques", QJsonArray{techniqueId(i), techniqueId(i + 5)}},
                        {"associated_actors", QJsonArray{actorId}},
                        {"indicator_count", 0},
                        {"severity", kSeverities[i % 3]},
                        {"created_at", iso((30 + 20 * i) * day)},
                        {"updated_at", iso(i * 3600 * 7)},
                        {"metadata", QJsonObject{{"source", "internal"}}}});
    }

    QHash<QString, int> perCampaign;
    for (int i = 0; i < IndicatorCount; ++i) {
        const int campaignIndex = random.bounded(int(kCampaigns.size()));
        const CampaignSeed &c = kCampaigns[campaignIndex];
        const QString campaignId = QStringLiteral("camp-%1").arg(campaignIndex + 1);
        const QString type =
            QString::fromLatin1(kIndicatorTypes[random.bounded(int(kIndicatorTypes.size()))]);
        const QString tld = QString::fromLatin1(kTlds[random.bounded(int(kTlds.size()))]);
        // Every fifth domain carries a bad word, so the rule-based checks find some on their own.
        const QString word =
            i % 5 == 0 ? QString::fromLatin1(kBadWords[(i / 5) % kBadWords.size()]) + u'-' : QString();
        QString value;
        if (type == u"domain")
            value = QStringLiteral("%1%2-%3.%4").arg(word, QString::fromLatin1(c.lure)).arg(i + 1).arg(tld);
        else if (type == u"url")
            value = QStringLiteral("http://%1%2-%3.%4/verify?id=%5")
                        .arg(word, QString::fromLatin1(c.lure))
                        .arg(i + 1)
                        .arg(tld)
                        .arg(random.bounded(100000));
        else if (type == u"ipv4")
            value = QStringLiteral("%1.%2").arg(i < 254 ? "203.0.113" : "198.51.100").arg(i % 254 + 1);
        else if (type == u"sha256")
            value = hex(random, 64);
        else if (type == u"md5")
            value = hex(random, 32);
        else if (type == u"phone_number")
            value = QStringLiteral("+1555%1").arg(100000 + i, 7, 10, QLatin1Char('0'));
        else
            value = QStringLiteral("com.%1.app%2").arg(QString::fromLatin1(c.lure).remove(u'-')).arg(i + 1);
        const QString severity = QString::fromLatin1(kSeverities[random.bounded(4)]);
        const qint64 firstSeen = 600 + random.bounded(int(60 * day));
        const qint64 lastSeen = firstSeen / (2 + random.bounded(8));
        ++perCampaign[campaignId];
        indicators.append(QJsonObject{
            {"id", QStringLiteral("ioc-%1").arg(i + 1)},
            {"value", value},
            {"type", type},
            {"severity", severity},
            {"confidence", 0.5 + random.bounded(50) / 100.0},
            {"tags",
             QJsonArray{QString::fromLatin1(c.industry), QString::fromLatin1(c.lure).section(u'-', 0, 0)}},
            {"platforms", strings(QString::fromLatin1(c.platforms))},
            {"description", QStringLiteral("%1 indicator of %2").arg(type, QString::fromLatin1(c.name))},
            {"source_id", QStringLiteral("src-%1").arg(i % 3 + 1)},
            {"source_name", i % 3 == 0   ? "Community feed"
                            : i % 3 == 1 ? "Partner exchange"
                                         : "Kavandor research"},
            {"campaign_id", campaignId},
            {"campaign_name", c.name},
            {"first_seen", iso(firstSeen)},
            {"last_seen", iso(lastSeen)},
            {"created_at", iso(firstSeen)},
            {"updated_at", iso(lastSeen)},
            {"metadata", QJsonObject{{"asn", 64500 + i % 20}}},
            {"mitre_techniques", QJsonArray{techniqueId(campaignIndex), techniqueId(campaignIndex + 5)}}});
    }
    for (qsizetype i = 0; i < campaigns.size(); ++i) {
        QJsonObject campaign = campaigns.at(i).toObject();
        campaign.insert("indicator_count", perCampaign.value(campaign.value("id").toString()));
        campaigns[i] = campaign;
    }
    for (qsizetype i = 0; i < actors.size(); ++i) {
        QJsonObject actor = actors.at(i).toObject();
        int count = 0;
        for (const QJsonValue &campaign : actor.value("associated_campaigns").toArray())
            count += perCampaign.value(campaign.toString());
        actor.insert("indicator_count", count);
        actors[i] = actor;
    }

    for (int i = 0; i < 24; ++i) {
        const AlertSeed &kind = kAlertKinds[random.bounded(int(kAlertKinds.size()))];
        const QJsonObject indicator = indicators.at(random.bounded(int(indicators.size()))).toObject();
        const qint64 age = i * 5400 + random.bounded(3600) + 300;
        alerts.append(QJsonObject{
            {"id", QStringLiteral("al-%1").arg(i + 1)},
            {"category", kind.category},
            {"title", kind.title},
            {"description", kind.description},
            {"severity", kSeverities[random.bounded(4)]},
            {"created_at", iso(age)},
            {"is_read", i >= 4},
            {"metadata", QJsonObject{{"indicator_id", indicator.value("id")},
                                     {"action_url", QStringLiteral("/alerts/al-%1").arg(i + 1)}}}});
    }

    // "camp-3" is the third campaign, "actor-2" the second actor.
    auto numbered = [](const QJsonArray &list, const QString &id) {
        return list.at(id.section(u'-', -1).toInt() - 1).toObject();
    };
    // Full-analysis reports in the backend's answer form: anomalies matched against catalogue
    // indicators, the threats they add up to, a likelihood and recommendations. The fourth is clean.
    for (int i = 0; i < 6; ++i) {
        const qint64 started = (i + 1) * day;
        QJsonArray anomalies;
        QJsonArray threats;
        double likelihood = 0.03;
        const int matches = i == 3 ? 0 : 2 + i % 3;
        for (int k = 0; k < matches; ++k) {
            const QJsonObject indicator = indicators.at((i * 37 + k * 11) % indicators.size()).toObject();
            const QString value = indicator.value("value").toString();
            const QString type = indicator.value("type").toString();
            const QString severity = indicator.value("severity").toString();
            const ForensicSeed &seed = forensicSeed(type);
            QJsonObject anomaly{
                {"id", QStringLiteral("fr-%1-a%2").arg(i + 1).arg(k + 1)},
                {"title", seed.title},
                {"description", QStringLiteral("%1 is an indicator of %2.")
                                    .arg(value, indicator.value("campaign_name").toString())},
                {"severity", severity},
                {"type", seed.type},
                {"ioc_match", QJsonObject{{"value", value}, {"type", type}, {"id", indicator.value("id")}}},
                {"mitre_techniques", indicator.value("mitre_techniques")},
                {"confidence", indicator.value("confidence")},
                {"evidence",
                 QJsonObject{{"source", seed.source}, {"first_seen", indicator.value("first_seen")}}},
                {"timestamp", iso(started - 20 * (k + 1))}};
            if (type == u"sha256" || type == u"md5")
                anomaly.insert("path",
                               QStringLiteral("C:\\Users\\Public\\Downloads\\%1.exe").arg(value.left(12)));
            else if (type == u"package_name")
                anomaly.insert("process_name", value);
            else if (type != u"phone_number") // a host: the process that reached it
                anomaly.insert("process_name", "svchost.exe");
            anomalies.append(anomaly);
            likelihood = std::max(likelihood, severityLikelihood(severity));

            // A critical or high match names the campaign behind it as a detected threat.
            if (threats.isEmpty() && (severity == u"critical" || severity == u"high")) {
                const QJsonObject campaign = numbered(campaigns, indicator.value("campaign_id").toString());
                const QJsonObject actor =
                    numbered(actors, campaign.value("associated_actors").toArray().at(0).toString());
                threats.append(QJsonObject{
                    {"type", seed.threatType},
                    {"name", campaign.value("name")},
                    {"severity", severity},
                    {"confidence", indicator.value("confidence")},
                    {"description", campaign.value("description")},
                    {"attribution", actor.value("name")},
                    {"mitre_techniques", campaign.value("mitre_techniques")},
                    {"remediation", QJsonArray{seed.remediation, "Change the passwords used on this device",
                                               "Update the system and every app"}}});
            }
        }
        QJsonArray recommendations{"Keep the system and apps up to date"};
        if (!anomalies.isEmpty())
            recommendations.append("Review the findings and remove what you do not recognise");
        if (!threats.isEmpty())
            recommendations.append("Disconnect from sensitive accounts until the device is clean");
        forensicReports.append(QJsonObject{
            {"id", QStringLiteral("fr-%1").arg(i + 1)},
            {"status", "completed"},
            {"started_at", iso(started)},
            {"completed_at", iso(started - 150)},
            {"infection_likelihood", threats.isEmpty() ? likelihood : std::max(likelihood, 0.85)},
            {"total_anomalies", anomalies.size()},
            {"anomalies", anomalies},
            {"detected_threats", threats},
            {"recommendations", recommendations},
            {"timeline", QJsonArray{QJsonObject{{"at", iso(started)}, {"event", "process_start"}},
                                    QJsonObject{{"at", iso(started - 120)}, {"event", "network_connect"}}}}});
    }

    const std::array<const char *, 4> siemTypes{"splunk", "elastic", "sentinel", "qradar"};
    for (int i = 0; i < 4; ++i)
        siemConnections.append(
            QJsonObject{{"id", QStringLiteral("siem-%1").arg(i + 1)},
                        {"type", siemTypes[i]},
                        {"name", QStringLiteral("%1 (%2)").arg(siemTypes[i]).arg(i ? "lab" : "prod")},
                        {"status", i == 3 ? "disconnected" : "connected"},
                        {"is_connected", i != 3},
                        {"endpoint", QStringLiteral("https://siem-%1.example:8088/collector").arg(i + 1)},
                        {"events_forwarded", 1000 + random.bounded(90000)},
                        {"events_per_minute", i == 3 ? 0 : 150 * (i + 2)},
                        {"events_sent", 10000 + 2500 * i},
                        {"errors", i == 3 ? 7 : 0},
                        {"last_event_at", iso(60 * (i + 1))},
                        {"last_sync", iso(60 * (i + 1))}});

    const std::array<const char *, 5> hookNames{"SOC channel", "Pager duty", "Ticket queue", "Audit log",
                                                "Mobile team"};
    for (int i = 0; i < 5; ++i)
        webhooks.append(QJsonObject{{"id", QStringLiteral("wh-%1").arg(i + 1)},
                                    {"name", hookNames[i]},
                                    {"url", QStringLiteral("https://hooks.example/%1").arg(i + 1)},
                                    {"type", "Custom"},
                                    {"events", QJsonArray{"threat.detected", "alert.created"}},
                                    {"sent_count", 120 * (i + 1)},
                                    {"last_status", i == 3 ? QJsonValue() : QJsonValue("success")},
                                    {"is_enabled", i != 4}});

    const std::array<const char *, 6> playbookNames{"Isolate host",     "Block domain", "Reset credentials",
                                                    "Collect evidence", "Notify owner", "Quarantine file"};
    for (int i = 0; i < 6; ++i) {
        const std::array<const char *, 5> actions{"notify", "block", "isolate", "scan", "log"};
        QJsonArray steps;
        for (int step = 0; step < 2 + i % 4; ++step)
            steps.append(QJsonObject{{"name", QStringLiteral("Step %1").arg(step + 1)},
                                     {"action", actions[std::size_t((i + step) % 5)]}});
        playbooks.append(QJsonObject{
            {"id", QStringLiteral("pb-%1").arg(i + 1)},
            {"name", playbookNames[i]},
            {"description",
             QStringLiteral("Runs when %1.").arg(i % 2 ? "an alert is raised" : "a threat is detected")},
            {"trigger", i % 2 ? "alert.created" : "threat.detected"},
            {"execution_count", 3 * i + 1},
            {"is_enabled", i != 5},
            {"steps", steps}});
        playbookExecutions.append(QJsonObject{{"id", QStringLiteral("exe-%1").arg(i + 1)},
                                              {"playbook_id", QStringLiteral("pb-%1").arg(i + 1)},
                                              {"playbook_name", playbookNames[i]},
                                              {"triggered_by", "threat.detected"},
                                              {"status", i == 2 ? "failed" : "success"},
                                              {"steps_completed", i == 2 ? 1 : 2 + i % 4},
                                              {"total_steps", 2 + i % 4},
                                              {"duration", 4 + i},
                                              {"started_at", iso((i + 1) * 7200)}});
    }

    // The graph: every actor and campaign, and the first indicators of each campaign.
    for (const QJsonValue &value : actors) {
        const QJsonObject actor = value.toObject();
        graphNodes.append(
            QJsonObject{{"id", actor.value("id")}, {"type", "actor"}, {"label", actor.value("name")}});
        for (const QJsonValue &campaign : actor.value("associated_campaigns").toArray())
            graphRelations.append(QJsonObject{{"id", QStringLiteral("rel-%1").arg(graphRelations.size() + 1)},
                                              {"source_id", actor.value("id")},
                                              {"target_id", campaign},
                                              {"type", "runs"}});
    }
    for (const QJsonValue &value : campaigns) {
        const QJsonObject campaign = value.toObject();
        graphNodes.append(QJsonObject{
            {"id", campaign.value("id")}, {"type", "campaign"}, {"label", campaign.value("name")}});
    }
    for (qsizetype i = 0; i < 60; ++i) {
        const QJsonObject indicator = indicators.at(i).toObject();
        graphNodes.append(
            QJsonObject{{"id", indicator.value("id")},
                        {"type", "indicator"},
                        {"label", indicator.value("value")},
                        {"properties", QJsonObject{{"value", indicator.value("value")},
                                                   {"indicator_type", indicator.value("type")},
                                                   {"confidence", indicator.value("confidence")},
                                                   {"first_seen", indicator.value("first_seen")}}}});
        graphRelations.append(QJsonObject{{"id", QStringLiteral("rel-%1").arg(graphRelations.size() + 1)},
                                          {"from", indicator.value("campaign_id")},
                                          {"to", indicator.value("id")},
                                          {"type", "uses"}});
    }
    // One result per engine and a few more; the last one names no engine.
    const char *const engines[] = {"temporal", "infrastructure", "ttp", "behavioral", "network", "campaign"};
    const char *const strengths[] = {"weak", "moderate", "strong", "very_strong"};
    for (int i = 0; i < 10; ++i) {
        QJsonObject correlation{
            {"id", QStringLiteral("cor-%1").arg(i + 1)},
            {"strength", strengths[i % 4]},
            {"confidence", 0.3 + random.bounded(70) / 100.0},
            {"description", QStringLiteral("Indicators seen together in %1 reports.").arg(2 + i)},
            {"created_at", iso((i + 1) * 2700)},
            {"indicators", QJsonArray{indicators.at(i * 7).toObject().value("id"),
                                      indicators.at(i * 7 + 3).toObject().value("id"),
                                      indicators.at(i * 7 + 5).toObject().value("id")}},
            {"entities", QJsonArray{indicators.at(i * 7).toObject().value("id"),
                                    indicators.at(i * 7 + 3).toObject().value("id")}}};
        if (i < 9)
            correlation.insert("type", engines[i % 6]);
        correlations.append(correlation);
    }
}

QJsonObject SampleData::stats() const
{
    QJsonObject byType, bySeverity, byPlatform;
    int today = 0, week = 0, month = 0;
    for (const QJsonValue &value : indicators) {
        const QJsonObject indicator = value.toObject();
        const QString type = indicator.value("type").toString();
        byType.insert(type, byType.value(type).toInt() + 1);
        const QString severity = indicator.value("severity").toString();
        bySeverity.insert(severity, bySeverity.value(severity).toInt() + 1);
        for (const QJsonValue &platform : indicator.value("platforms").toArray())
            byPlatform.insert(platform.toString(), byPlatform.value(platform.toString()).toInt() + 1);
        const qint64 age =
            QDateTime::fromString(indicator.value("first_seen").toString(), Qt::ISODate).secsTo(m_reference);
        today += age < 86400;
        week += age < 7 * 86400;
        month += age < 30 * 86400;
    }
    int activeCampaigns = 0;
    for (const QJsonValue &campaign : campaigns)
        activeCampaigns += campaign.toObject().value("is_active").toBool();
    return QJsonObject{{"total_indicators", indicators.size()},
                       {"active_indicators", indicators.size() - indicators.size() / 10},
                       {"total_campaigns", campaigns.size()},
                       {"active_campaigns", activeCampaigns},
                       {"total_actors", actors.size()},
                       {"total_sources", 3},
                       {"indicators_by_type", byType},
                       {"indicators_by_severity", bySeverity},
                       {"indicators_by_platform", byPlatform},
                       {"today_new_iocs", today},
                       {"weekly_new_iocs", week},
                       {"monthly_new_iocs", month},
                       {"last_update", iso(1800)}};
}

QJsonObject SampleData::protectionStatus() const
{
    auto feature = [](bool enabled, int blocked, const QString &last) {
        QJsonObject f{
            {"enabled", enabled}, {"status", enabled ? "active" : "inactive"}, {"threats_blocked", blocked}};
        if (!last.isEmpty())
            f.insert("last_activity", last);
        return f;
    };
    return QJsonObject{{"is_active", true},
                       {"score", 88.0},
                       {"grade", "B+"},
                       {"last_scan", iso(2 * 3600)},
                       {"features", QJsonObject{{"sms", feature(true, 6, iso(3600))},
                                                {"web", feature(true, 14, iso(900))},
                                                {"app", feature(true, 2, iso(4 * 3600))},
                                                {"network", feature(true, 1, iso(6 * 3600))},
                                                {"vpn", feature(false, 0, QString())}}}};
}

QJsonObject SampleData::dashboardSummary() const
{
    const QJsonObject s = stats();
    const QJsonObject protection = protectionStatus();
    int high = 0, pegasus = 0, mobile = 0, targeting = 0, unread = 0;
    for (const QJsonValue &value : indicators) {
        const QJsonObject indicator = value.toObject();
        const QString severity = indicator.value("severity").toString();
        high += severity == u"high" || severity == u"critical";
        pegasus += indicator.value("campaign_id").toString() == u"camp-9"; // the surveillance campaign
        mobile += indicator.value("platforms").toArray().contains(QJsonValue("android"));
    }
    for (const QJsonValue &campaign : campaigns)
        targeting +=
            campaign.toObject().value("targeted_platforms").toArray().contains(QJsonValue("android")) &&
            campaign.toObject().value("is_active").toBool();
    QJsonArray recent;
    for (qsizetype i = 0; i < alerts.size() && i < 5; ++i)
        recent.append(alerts.at(i));
    for (const QJsonValue &alert : alerts)
        unread += !alert.toObject().value("is_read").toBool();
    QJsonArray trend;
    for (int d = 6; d >= 0; --d)
        trend.append(QJsonObject{{"date", m_reference.addDays(-d).date().toString(Qt::ISODate)},
                                 {"count", 2 + (d * 7) % 5},
                                 {"category", d % 2 ? "phishing" : "scam"}});
    return QJsonObject{
        {"protection", QJsonObject{{"is_active", true},
                                   {"score", protection.value("score")},
                                   {"grade", protection.value("grade")},
                                   {"last_scan", protection.value("last_scan")},
                                   {"features", protection.value("features")}}},
        {"threats", QJsonObject{{"total_indicators", s.value("total_indicators")},
                                {"new_today", s.value("today_new_iocs")},
                                {"new_week", s.value("weekly_new_iocs")},
                                {"new_month", s.value("monthly_new_iocs")},
                                {"high_severity", high},
                                {"pegasus_indicators", pegasus},
                                {"mobile_indicators", mobile},
                                {"active_campaigns", s.value("active_campaigns")},
                                {"campaigns_targeting_device", targeting},
                                {"by_type", s.value("indicators_by_type")},
                                {"by_severity", s.value("indicators_by_severity")}}},
        {"activity", QJsonObject{{"threats_detected_today", 3},
                                 {"threats_detected_week", 19},
                                 {"threats_detected_month", 64},
                                 {"threats_detected_total", 731},
                                 {"messages_analyzed_total", 4096},
                                 {"trend", trend}}},
        {"recent_alerts", recent},
        {"device_health",
         QJsonObject{{"score", 84},
                     {"grade", "B"},
                     {"is_rooted", false},
                     {"has_screen_lock", true},
                     {"is_encrypted", true},
                     {"has_latest_security_patch", false},
                     {"developer_options_enabled", false},
                     {"usb_debugging_enabled", false},
                     {"security_patch", m_reference.addDays(-75).date().toString(Qt::ISODate)},
                     {"platform", "windows"},
                     {"os_version", "23H2"},
                     {"model", "DEV-BACKEND"},
                     {"issues", QJsonArray{"Security patch is out of date"}},
                     {"recommendations", QJsonArray{"Install the latest updates"}}}},
        {"recent_scans", QJsonArray{QJsonObject{{"id", "sc-1"},
                                                {"type", "quick"},
                                                {"status", "completed"},
                                                {"items_scanned", 1840},
                                                {"threats_found", 0},
                                                {"duration", 38.5},
                                                {"timestamp", protection.value("last_scan")}}}},
        {"unread_alerts", unread},
        {"total_alerts", alerts.size()},
        {"generated_at", iso(0)}};
}

QJsonObject SampleData::iocStats() const
{
    int domains = 0, ips = 0, hashes = 0, packages = 0;
    for (const QJsonValue &value : indicators) {
        const QString type = value.toObject().value("type").toString();
        domains += type == u"domain" || type == u"url";
        ips += type == u"ipv4";
        hashes += type == u"sha256" || type == u"md5";
        packages += type == u"package_name";
    }
    // The path rules are kept beside the catalogue; the process names are its app packages.
    return QJsonObject{{"total", indicators.size()}, {"domains", domains},  {"ips", ips},
                       {"hashes", hashes},           {"path_patterns", 48}, {"process_patterns", packages}};
}

QJsonObject SampleData::indicatorPage(int page, int limit, const QString &type, const QString &severity) const
{
    QJsonArray matching;
    for (const QJsonValue &value : indicators) {
        const QJsonObject indicator = value.toObject();
        if ((type.isEmpty() || indicator.value("type").toString() == type) &&
            (severity.isEmpty() || indicator.value("severity").toString() == severity))
            matching.append(indicator);
    }
    page = std::max(page, 1);
    limit = std::clamp(limit, 1, 500);
    QJsonArray items;
    for (qsizetype i = qsizetype(page - 1) * limit; i < matching.size() && items.size() < limit; ++i)
        items.append(matching.at(i));
    return QJsonObject{{"data", items},
                       {"total", matching.size()},
                       {"limit", limit},
                       {"page", page},
                       {"has_more", qsizetype(page) * limit < matching.size()}};
}

QJsonObject SampleData::intelligenceFeed(int offset, int step) const
{
    QJsonObject domains, ips, hashes, packages;
    for (qsizetype i = offset; i < indicators.size(); i += std::max(step, 1)) {
        const QJsonObject indicator = indicators.at(i).toObject();
        const QString type = indicator.value("type").toString();
        QString feedType;
        QJsonObject *map = nullptr;
        QString value = indicator.value("value").toString();
        if (type == u"domain" || type == u"url") {
            feedType = QStringLiteral("domain");
            value = rules::hostOf(value);
            map = &domains;
        } else if (type == u"ipv4") {
            feedType = QStringLiteral("ip");
            map = &ips;
        } else if (type == u"sha256" || type == u"md5") {
            feedType = QStringLiteral("fileHash");
            map = &hashes;
        } else if (type == u"package_name") {
            feedType = QStringLiteral("packageName");
            map = &packages;
        } else {
            continue;
        }
        map->insert(value, QJsonObject{{"value", value},
                                       {"type", feedType},
                                       {"severity", indicator.value("severity")},
                                       {"description", indicator.value("description")},
                                       {"tags", indicator.value("tags")},
                                       {"first_seen", indicator.value("first_seen")},
                                       {"last_seen", indicator.value("last_seen")},
                                       {"report_count", 1 + int(i % 9)},
                                       {"sources", QJsonArray{indicator.value("source_name")}},
                                       {"metadata", QJsonObject{{"indicator_id", indicator.value("id")}}}});
    }
    return QJsonObject{{"domains", domains},
                       {"ips", ips},
                       {"file_hashes", hashes},
                       {"process_names", QJsonObject{}},
                       {"certificates", QJsonObject{}},
                       {"package_names", packages},
                       {"last_updated", iso(1800)},
                       {"version", 1}};
}

QByteArray SampleData::urlhausRecent() const
{
    QJsonArray urls;
    int n = 0;
    for (const QJsonValue &value : indicators) {
        const QJsonObject indicator = value.toObject();
        if (indicator.value("type").toString() != u"url")
            continue;
        ++n;
        const QString url = indicator.value("value").toString();
        urls.append(QJsonObject{
            {"id", QString::number(3000000 + n)},
            {"urlhaus_reference", QStringLiteral("https://urlhaus.example/url/%1/").arg(3000000 + n)},
            {"url", url},
            {"url_status", n % 3 ? "online" : "offline"},
            {"host", rules::hostOf(url)},
            {"date_added", QDateTime::fromString(indicator.value("first_seen").toString(), Qt::ISODate)
                               .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss 'UTC'"))},
            {"threat", "malware_download"},
            {"blacklists", QJsonObject{{"spamhaus_dbl", "not listed"}, {"surbl", "not listed"}}},
            {"reporter", "dev-backend"},
            {"larted", "false"},
            {"tags", indicator.value("tags")}});
    }
    return QJsonDocument(QJsonObject{{"query_status", "ok"}, {"urls", urls}}).toJson(QJsonDocument::Compact);
}

QByteArray SampleData::openPhishFeed() const
{
    QByteArray text;
    for (const QJsonValue &value : indicators) {
        const QJsonObject indicator = value.toObject();
        const QString type = indicator.value("type").toString();
        if (type == u"url" ||
            (type == u"domain" && rules::badHostCategory(indicator.value("value").toString(), *this) ==
                                      QStringLiteral("phishing")))
            text += (type == u"url" ? indicator.value("value").toString()
                                    : QStringLiteral("https://") + indicator.value("value").toString() + u'/')
                        .toUtf8() +
                    '\n';
    }
    return text;
}

QJsonObject SampleData::threatEvent(int n, const QDateTime &at) const
{
    const QJsonObject indicator = indicators.at((qsizetype(n) * 7919) % indicators.size()).toObject();
    return QJsonObject{{"type", "threat"},
                       {"data", QJsonObject{{"id", QStringLiteral("evt-%1").arg(n + 1)},
                                            {"indicator_type", indicator.value("type")},
                                            {"value", indicator.value("value")},
                                            {"severity", indicator.value("severity")},
                                            {"platforms", indicator.value("platforms")},
                                            {"campaign_id", indicator.value("campaign_id")},
                                            {"campaign_name", indicator.value("campaign_name")},
                                            {"description", indicator.value("description")},
                                            {"tags", indicator.value("tags")},
                                            {"timestamp", at.toUTC().toString(Qt::ISODate)}}}};
}

std::optional<QJsonObject> SampleData::indicatorByValue(const QString &value) const
{
    const QString wanted = value.trimmed().toLower();
    for (const QJsonValue &item : indicators) {
        const QJsonObject indicator = item.toObject();
        const QString own = indicator.value("value").toString().toLower();
        if (own == wanted || (indicator.value("type").toString() == u"url" && rules::hostOf(own) == wanted))
            return indicator;
    }
    return std::nullopt;
}

bool SampleData::markAlertRead(const QString &id)
{
    for (qsizetype i = 0; i < alerts.size(); ++i) {
        QJsonObject alert = alerts.at(i).toObject();
        if (alert.value("id").toString() == id) {
            alert.insert("is_read", true);
            alerts[i] = alert;
            return true;
        }
    }
    return false;
}

namespace rules {

QString hostOf(const QString &urlOrHost)
{
    const QString trimmed = urlOrHost.trimmed();
    const QUrl url = QUrl::fromUserInput(trimmed);
    const QString host = url.host().toLower();
    return host.isEmpty() ? trimmed.toLower() : host;
}

std::optional<QString> badHostCategory(const QString &urlOrHost, const SampleData &data)
{
    const QString host = hostOf(urlOrHost);
    if (host.isEmpty())
        return std::nullopt;
    static const std::array<std::pair<const char *, const char *>, 5> kWords{{{"phish", "phishing"},
                                                                              {"malware", "malware"},
                                                                              {"scam", "scam"},
                                                                              {"evil", "malware"},
                                                                              {"fraud", "scam"}}};
    for (const auto &[word, category] : kWords)
        if (host.contains(QLatin1String(word)))
            return QString::fromLatin1(category);
    if (const auto indicator = data.indicatorByValue(host)) {
        const QString severity = indicator->value("severity").toString();
        if (severity == u"critical" || severity == u"high")
            return QStringLiteral("phishing");
        return QStringLiteral("suspicious");
    }
    return std::nullopt;
}

std::optional<QString> scamCategory(const QString &text)
{
    const QString lower = text.toLower();
    static const std::array<std::pair<const char *, const char *>, 6> kPhrases{
        {{"gift card", "gift_card_scam"},
         {"giftcard", "gift_card_scam"},
         {"wire transfer", "payment_fraud"},
         {"bitcoin", "crypto_scam"},
         {"account will be locked", "account_takeover"},
         {"you have won", "prize_scam"}}};
    for (const auto &[phrase, category] : kPhrases)
        if (lower.contains(QLatin1String(phrase)))
            return QString::fromLatin1(category);
    return std::nullopt;
}

} // namespace rules

} // namespace kav::devbackend
