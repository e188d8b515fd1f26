#pragma once
// Scores an e-mail message for business e-mail compromise: a sender posing as one of the
// organisation's protected people (VIPs) to obtain payments, gift cards or sensitive data. Rules and
// weights are fixed: a VIP's name from a foreign domain, a look-alike of an organisation domain,
// look-alike characters in the sender's domain, four families of pressure and request phrases with a
// cap per family, gift-card requests and a bonus for high-value targets. Everything runs on the
// device; the VIPs are stored as one JSON text under "executive_protection.vips".
#include "utils/ecma_regex.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>
#include <utility>
#include <vector>

namespace kav::app {

struct ExecutiveProfile {
    QString id;
    QString name;
    QString email;
    std::optional<QString> title;
    std::optional<QString> department;
    std::optional<QString> phoneNumber;
    QStringList knownEmailDomains;
    QStringList alternateNames;
    bool isHighValue = false;
    QDateTime addedAt; // local time

    // The name, the alternate names and, for a name of two or more words, "j. smith", "john s." and
    // "smith, john"; all lower-cased. Empty variations (a name of spaces) are left out.
    QStringList allNameVariations() const;

    QJsonObject toJson() const;
    // "id", "name", "email" required texts; the rest optional (JsonTypeError/JsonFormatError).
    static ExecutiveProfile fromJson(const QJsonObject &json);
    bool operator==(const ExecutiveProfile &) const = default;
};

struct MessageAnalysisRequest {
    QString senderName;
    QString senderEmail;
    QString subject;
    QString body;
};

struct ImpersonationIndicator {
    QString type;
    QString description;
    std::optional<QString> evidence;
    bool operator==(const ImpersonationIndicator &) const = default;
};

enum class ImpersonationType {
    ceoFraud,
    vendorFraud,
    attorneyFraud,
    dataTheft,
    w2Scam,
    giftCardScam,
    unknown
};
QString label(ImpersonationType type);
QString description(ImpersonationType type);

struct ImpersonationResult {
    bool isImpersonation = false;
    double confidence = 0.0;
    QString riskLevel; // "critical", "high", "medium", "low", "safe"
    std::optional<ExecutiveProfile> executive;
    QList<ImpersonationIndicator> indicators;
    QString recommendation;
    ImpersonationType attackType = ImpersonationType::unknown;

    // Only a result of the "safe" risk level appears safe: one below the impersonation threshold that
    // still carries a risk level has warning signs (its recommendation says so).
    bool appearsSafe() const;
};

class ExecutiveProtectionService : public QObject {
    Q_OBJECT
public:
    static inline const QString StoreKey = QStringLiteral("executive_protection.vips");

    explicit ExecutiveProtectionService(QObject *parent = nullptr);
    ~ExecutiveProtectionService() override;

    // Compiles the rule families and the look-alike table, then loads the stored VIPs. A second call
    // throws std::logic_error before changing anything.
    QCoro::Task<> initialize();
    bool isInitialized() const { return m_initialized; }

    QList<ExecutiveProfile> executives() const;
    QCoro::Task<> addExecutive(ExecutiveProfile profile);
    QCoro::Task<> removeExecutive(QString id);

    // The analysis; throws std::logic_error before initialize(). A flagged result is also sent as
    // alert() from the event loop, after this call has returned.
    ImpersonationResult analyzeMessage(const MessageAnalysisRequest &request);

    // "executives_monitored", "corporate_domains", "high_value_executives".
    QVariantMap getStatistics() const;

    // The rule pieces, exposed for tests.
    static int levenshteinDistance(const QString &a, const QString &b);
    static bool isLookalikeDomain(const QString &domain, const QString &corporate);
    static QString extractDomain(const QString &email);
    std::optional<QString> detectHomoglyphAttack(const QString &email) const;
    std::optional<QString> detectLookalikeDomain(const QString &email) const;

Q_SIGNALS:
    void alert(const kav::app::ImpersonationResult &result);

private:
    struct Family {
        QString type;
        QString description;
        QString evidenceFormat; // "%1" is the count
        double weight;
        double cap;
        std::vector<EcmaRegex> patterns;
    };
    struct ContentAnalysis {
        double score = 0.0;
        QList<ImpersonationIndicator> indicators;
    };

    void indexExecutive(const ExecutiveProfile &profile);
    void loadExecutives();
    void persist();
    const ExecutiveProfile *findExecutiveByName(const QString &senderName) const;
    ContentAnalysis analyzeContent(const QString &subject, const QString &body) const;
    ImpersonationType determineAttackType(const QList<ImpersonationIndicator> &indicators,
                                          const QString &body) const;

    QList<ExecutiveProfile> m_executives; // insertion order; an existing id keeps its place
    QList<QStringList> m_nameVariations;  // allNameVariations() of each entry of m_executives
    QStringList m_corporateDomains;       // insertion order, no duplicates
    bool m_initialized = false;
    std::vector<Family> m_families;
    std::optional<EcmaRegex> m_giftCard;
    std::optional<EcmaRegex> m_w2Body;
    std::optional<EcmaRegex> m_vendorBody;
    std::optional<EcmaRegex> m_attorneyBody;
    std::vector<std::pair<QChar, QStringList>> m_homoglyphs;
};

} // namespace kav::app

Q_DECLARE_METATYPE(kav::app::ImpersonationResult)
