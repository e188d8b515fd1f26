#pragma once
// The "Your results" sheet after a device scan: either the all-clear (how many checks ran clean) or
// the findings by severity, one card each; tapping a card tries to fix that finding. Below the list,
// "Fix these" (when the opener offers fixing them all) or "Done".
#include <QCoro/QCoroTask>
#include <QList>
#include <QVariantMap>
#include <QWidget>

#include <functional>

namespace kav::app {

class BrandButton;
class GlassPage;

class FindingsScreen : public QWidget {
    Q_OBJECT
public:
    struct Params {
        QList<QVariantMap> threats;
        int checksRun = 0; // stages that ended, those in notRun included
        // Offered only when there is something to fix.
        std::function<void()> onFixAll;
        std::function<QCoro::Task<>(QVariantMap finding)> onFix;
        // Stages that could not run: not counted as clean, and named under the results.
        QStringList notRun;
    };

    explicit FindingsScreen(Params params, QWidget *parent = nullptr);

    // The severity's colour and icon (the severity compared upper-cased).
    static QColor severityColor(const QString &severity);
    static QString severityIcon(const QString &severity);
    // "3 checks ran clean", "1 check ran clean".
    static QString allClearLine(int checksRun);
    // "Your check found 2 things".
    static QString findingsHeading(int count);
    // "Couldn't run on this device: Memory, App malware scan"; empty when every stage ran.
    static QString notRunLine(const QStringList &stages);

    GlassPage *page() const { return m_page; }
    BrandButton *footerButton() const { return m_footer; }
    // The cards' findings, top to bottom.
    const QList<QVariantMap> &shownFindings() const { return m_shown; }

private:
    QWidget *buildAllClear();
    QWidget *buildFindings();
    QWidget *buildCard(const QVariantMap &finding);
    QWidget *buildNotRunNote(Qt::Alignment alignment);
    void close();

    Params m_params;
    QList<QVariantMap> m_shown;
    GlassPage *m_page = nullptr;
    BrandButton *m_footer = nullptr;
};

} // namespace kav::app
