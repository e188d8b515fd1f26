#pragma once
// The Code Signing tab of the desktop security screen: starts the local Authenticode check of the
// persistence programs, shows the counters and one card per checked file, a details sheet per file
// and, from there, the reputation lookup of the file's SHA-256. A thin view over CodeSigningProvider,
// framed as the body of the desktop screen's tab.
#include "presentation/kit/feature_screen.h"
#include "providers/code_signing_provider.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>

class QVBoxLayout;

namespace kav::app {

class CodeSigningTab : public FeatureScreen {
    Q_OBJECT
public:
    // The command lines of the current persistence entries (the programs to check).
    using CommandSource = std::function<QStringList()>;

    CodeSigningTab(CodeSigningProvider &provider, CommandSource commands, QWidget *parent = nullptr);

    void startVerification();
    void showSigningDetails(const SignedApp &app);
    QCoro::Task<> lookupOnVirusTotal(SignedApp app);

    // The counts of the last run: valid, invalid, unsigned, verified (shown as dashes when it had files
    // to check and could check none).
    QList<int> counters() const { return m_counters; }
    const QString &lastMessage() const { return m_lastMessage; }

    // The details sheet's label-value rows for `app`.
    static QList<QPair<QString, QString>> detailRows(const SignedApp &app);
    // The line of a reputation answer: "3 of 70 engines flagged this file." or the not-known text.
    static QString reputationLine(const FileReputation &reputation);

Q_SIGNALS:
    void messageShown(const QString &text, const QColor &background);

protected:
    // Draws the whole tab again from the provider.
    void render() override;

private:
    QWidget *appCard(const SignedApp &app);
    void showMessage(const QString &text, const QColor &background, int seconds = 4);

    CodeSigningProvider &m_provider;
    CommandSource m_commands;
    // The tab's content; a new render replaces it (the old one is deleted after the current event,
    // since the click that caused the render may be running in it).
    QVBoxLayout *m_holder = nullptr;
    QWidget *m_content = nullptr;
    QList<int> m_counters{0, 0, 0, 0};
    QString m_lastMessage;
};

} // namespace kav::app
