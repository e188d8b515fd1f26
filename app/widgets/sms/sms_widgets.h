#pragma once
// The pieces of the two SMS screens: the verdict badge, the inbox card, the figures card, the inbox
// filter chip, the cards of a verdict's parts (sender analysis, one threat) and the "Check a Message"
// input card. All draw what they are given and report through the callbacks they are given.
#include "models/api/message_models.h"
#include "models/sms_inbox.h"

#include <QColor>
#include <QDateTime>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QLineEdit;
class QPlainTextEdit;

namespace kav::app {

QString smsLevelLabel(SmsThreatLevel level);
QString smsLevelIcon(SmsThreatLevel level);
QString smsThreatTypeLabel(SmsThreatType type);
QString smsThreatTypeIcon(SmsThreatType type);
QString severityLabel(SeverityLevel level);
// "Just now", "5m ago", "3h ago", "6d ago", then day/month/year; a future time is "Just now".
QString smsAgeText(const QDateTime &then, const QDateTime &now);
// "?" for a blank sender, "#" for a telephone number, else the first character upper-cased.
QString smsSenderInitial(const QString &sender);
// The verdict colour for a message with threats, else a palette colour stable for the sender.
QColor smsSenderColor(const SmsMessage &message);
// A wire fraction (0.42) as a whole percentage (42), truncated; a value no int can hold as a
// percentage is 100 above zero and 0 otherwise.
int smsPercent(double fraction);
// "Risk: 87%" from a confidence of 0.876.
QString smsRiskText(double confidence);

class ThreatLevelBadge : public QWidget {
    Q_OBJECT
public:
    ThreatLevelBadge(SmsThreatLevel level, bool compact, QWidget *parent = nullptr);
};

class SmsCard : public QWidget {
    Q_OBJECT
public:
    SmsCard(const SmsMessage &message, std::function<void()> onTap, std::function<void()> onAnalyze = {},
            QWidget *parent = nullptr);
};

class SmsStatsCard : public QWidget {
    Q_OBJECT
public:
    SmsStatsCard(const SmsStats &stats, std::function<void()> onScanAll, bool isScanning,
                 QWidget *parent = nullptr);
};

class SmsFilterChip : public QWidget {
    Q_OBJECT
public:
    SmsFilterChip(SmsFilter filter, SmsFilter selected, std::function<void(SmsFilter)> onSelected,
                  QWidget *parent = nullptr);
    QAbstractButton *button() const { return m_button; }

private:
    QAbstractButton *m_button = nullptr;
};

class SenderAnalysisCard : public QWidget {
    Q_OBJECT
public:
    explicit SenderAnalysisCard(const SenderAnalysis &analysis, QWidget *parent = nullptr);
};

class ThreatDetailCard : public QWidget {
    Q_OBJECT
public:
    explicit ThreatDetailCard(const SmsThreat &threat, QWidget *parent = nullptr);
};

// The verdict card of the Check tab and the detail page: badge and risk, recommendation, threats,
// intents, links, sender analysis and matched patterns, each only when present.
class SmsVerdictCard : public QWidget {
    Q_OBJECT
public:
    explicit SmsVerdictCard(const SmsAnalysisResult &result, QWidget *parent = nullptr);
};

class SmsInputWidget : public QWidget {
    Q_OBJECT
public:
    using Analyze = std::function<void(const QString &content, const std::optional<QString> &sender)>;
    explicit SmsInputWidget(Analyze onAnalyze, QWidget *parent = nullptr);

    void setAnalyzing(bool analyzing);
    QLineEdit *senderField() const { return m_sender; }
    QPlainTextEdit *contentField() const { return m_content; }
    QAbstractButton *analyzeButton() const { return m_analyze; }

private:
    void refreshButton();

    Analyze m_onAnalyze;
    QLineEdit *m_sender = nullptr;
    QPlainTextEdit *m_content = nullptr;
    QAbstractButton *m_analyze = nullptr;
    bool m_analyzing = false;
};

} // namespace kav::app
