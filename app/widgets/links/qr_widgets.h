#pragma once
// Display widgets of QR-code protection: the verdict badge, the result card, the history row, the
// counters card, the scan-frame overlay and the manual entry card. They draw what they are given and
// call the callbacks they are given; none reads a provider.
#include "models/api/link_models.h"
#include "models/api/message_models.h"
#include "providers/qr_provider.h"

#include <QWidget>

#include <functional>

class QPlainTextEdit;

namespace kav::app {

class TintButton;

// "Safe", "Suspicious", "Dangerous", "Critical" and the icon of each level.
QString qrLevelLabel(SmsThreatLevel level);
QString qrLevelIcon(SmsThreatLevel level);
// The icon of a content-type word in the result card ("link", "wi_fi_router", ... else "qr_code").
QString qrContentTypeIcon(const QString &type);
// The first 50 characters of a content, followed by "..." when it is longer.
QString qrContentPreview(const QString &content);

class QrThreatBadge : public QWidget {
    Q_OBJECT
public:
    QrThreatBadge(SmsThreatLevel level, bool compact, QWidget *parent = nullptr);
};

class QrResultCard : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> onBlock; // blocks the content's domain; none: "Block" is disabled
        std::function<void()> onCopy;  // copies the content
    };
    QrResultCard(const QrScanResult &result, Actions actions, QWidget *parent = nullptr);
    // "Block" and "Copy" show when the verdict should be blocked or its level is not safe.
    static bool showsActions(const QrScanResult &result);
};

class QrHistoryItem : public QWidget {
    Q_OBJECT
public:
    QrHistoryItem(const QrScanEntry &entry, std::function<void()> onTap, std::function<void()> onDelete,
                  QWidget *parent = nullptr);
    static QString titleFor(const QrScanEntry &entry);
};

class QrStatsCard : public QWidget {
    Q_OBJECT
public:
    explicit QrStatsCard(const QrStats &stats, QWidget *parent = nullptr);
};

// A dimmed layer with the 250 × 250 scan frame and the label "Scan QR Code" above it.
class QrScanOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr int scanAreaSize = 250;
    explicit QrScanOverlay(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// "Check QR Content": a three-line field and "Analyze", enabled while not loading and the field is
// not empty. The field keeps its text; Tab leaves it.
class QrManualInput : public QWidget {
    Q_OBJECT
public:
    explicit QrManualInput(std::function<void(const QString &)> onSubmit, QWidget *parent = nullptr);
    void setLoading(bool loading);
    bool isLoading() const { return m_loading; }
    QPlainTextEdit *field() const { return m_field; }
    TintButton *analyzeButton() const { return m_button; }

private:
    void refresh();
    std::function<void(const QString &)> m_onSubmit;
    QPlainTextEdit *m_field = nullptr;
    TintButton *m_button = nullptr;
    bool m_loading = false;
};

} // namespace kav::app
