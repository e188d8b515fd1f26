#include "screens/desktop/code_signing_tab.h"

#include "core/async.h"
#include "core/error_text.h"
#include "presentation/kit/page_scroll.h"
#include "presentation/navigation/app_sheet.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/duotone_icon.h"
#include "presentation/widgets/glass_card.h"
#include "presentation/widgets/glass_section_header.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/sheet_panel.h"
#include "screens/desktop/desktop_parts.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace kav::app {

using namespace desktop_ui;

namespace {

struct StateLook {
    QString icon;
    QString label;
    QColor color;
};

StateLook lookOf(const SignedApp &app)
{
    switch (app.state()) {
    case SignedApp::State::unsigned_:
        return {QStringLiteral("danger_triangle"), QStringLiteral("Unsigned"), AppColors::amberInk()};
    case SignedApp::State::valid:
        return {QStringLiteral("verified_check"), QStringLiteral("Valid"), AppColors::accentInk()};
    case SignedApp::State::invalid:
        break;
    }
    return {QStringLiteral("danger_circle"), QStringLiteral("Invalid"), AppColors::errorInk()};
}

QPushButton *limeButton(const QString &label)
{
    auto *button = new QPushButton(label);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(44);
    button->setStyleSheet(QStringLiteral("QPushButton { background: #C6FF3D; color: #08080A; border: none; "
                                         "border-radius: 12px; padding: 0 18px; font-weight: 600; }"
                                         "QPushButton:focus { border: 2px solid #08080A; }"));
    pressOnEnter(button);
    return button;
}

BrandTextLabel *selectable(BrandTextLabel *label)
{
    label->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

} // namespace

CodeSigningTab::CodeSigningTab(CodeSigningProvider &provider, CommandSource commands, QWidget *parent)
    : QWidget(parent), m_provider(provider), m_commands(std::move(commands))
{
    setObjectName(QStringLiteral("codeSigningTab"));
    auto *content = new QWidget;
    m_list = new QVBoxLayout(content);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(0);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(makePageScroll(content, QMargins(16, 12, 16, 96)));
    connect(&m_provider, &CodeSigningProvider::changed, this, &CodeSigningTab::rebuild);
    followBrightness(this, [this] { rebuild(); });
}

void CodeSigningTab::startVerification()
{
    if (m_provider.isVerifyingCodeSigning())
        return;
    startDetached(m_provider.verifyLocalCodeSigning(m_commands ? m_commands() : QStringList()),
                  "CodeSigningProvider.verifyLocalCodeSigning");
}

void CodeSigningTab::rebuild()
{
    QString focused;
    if (QWidget *current = QApplication::focusWidget(); current && isAncestorOf(current))
        focused = current->objectName();
    clearLayout(m_list);

    const QList<SignedApp> &apps = m_provider.signedApps();
    m_counters = {0, 0, 0, int(apps.size())};
    for (const SignedApp &app : apps)
        ++m_counters[app.state() == SignedApp::State::valid     ? 0
                     : app.state() == SignedApp::State::invalid ? 1
                                                                : 2];

    const bool busy = m_provider.isVerifyingCodeSigning();
    QPointer<CodeSigningTab> self(this);
    auto start = [self] {
        if (self)
            self->startVerification();
    };
    QWidget *trailing = nullptr;
    if (busy) {
        trailing = busyIndicator();
    } else {
        auto *play = iconButton(QStringLiteral("play"), QStringLiteral("Verify Code Signatures Locally"),
                                AppColors::accentInk(), 22, start);
        play->setObjectName(QStringLiteral("verifySignatures"));
        trailing = play;
    }
    auto *trigger =
        row({iconTile(QStringLiteral("verified_check"), argb(Palette::lime)),
             column({text(QStringLiteral("Verify Code Signatures Locally"),
                          BrandText::body(15, surfaceInk(), 700)),
                     text(busy ? QStringLiteral("Verifying signatures on this device\u2026")
                               : QStringLiteral("Authenticode verification of persistence executables"),
                          muted(12), true)}),
             trailing},
            1);
    m_list->addWidget(card(trigger, std::nullopt, true, busy ? std::function<void()>() : start));

    auto statRow = [this](QWidget *left, QWidget *right) {
        auto *holder = new QWidget;
        auto *layout = new QHBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(12);
        layout->addWidget(left, 1);
        layout->addWidget(right, 1);
        m_list->addWidget(holder);
    };
    statRow(statCard(QStringLiteral("Valid"), m_counters[0], AppColors::accentInk()),
            statCard(QStringLiteral("Invalid"), m_counters[1], AppColors::errorInk()));
    m_list->addSpacing(12);
    statRow(statCard(QStringLiteral("Unsigned"), m_counters[2], AppColors::amberInk()),
            statCard(QStringLiteral("Verified"), m_counters[3], AppColors::secondaryInk()));
    m_list->addSpacing(24);
    m_list->addWidget(new GlassSectionHeader(QStringLiteral("Verified on This Device")));
    if (!apps.isEmpty() || busy) {
        for (const SignedApp &app : apps)
            m_list->addWidget(appCard(app));
    } else {
        m_list->addWidget(
            emptyState(QStringLiteral("Nothing Verified Yet"),
                       QStringLiteral("Run the local verification above. Tip: run a persistence scan "
                                      "first so its executables are included."),
                       QStringLiteral("verified_check")));
    }
    m_list->addStretch(1);
    showNewItems(m_list);
    if (!focused.isEmpty())
        if (auto *again = findChild<QWidget *>(focused))
            again->setFocus();
}

QWidget *CodeSigningTab::appCard(const SignedApp &app)
{
    const StateLook look = lookOf(app);
    auto *name = text(app.name, BrandText::body(14, surfaceInk(), 700));
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    name->setMinimumWidth(1);
    auto *middle = column({name});
    if (app.isSigned && !app.developer.isEmpty())
        middle->layout()->addWidget(text(app.developer, muted(12)));
    middle->layout()->addWidget(text(app.bundleId, BrandText::mono(11, mutedInk(), 400)));
    QPointer<CodeSigningTab> self(this);
    auto open = [self, app] {
        if (self)
            self->showSigningDetails(app);
    };
    auto *details = iconButton(look.icon, app.name + QStringLiteral(": ") + look.label, look.color, 20, open);
    auto *state = column({details, text(look.label, BrandText::label(look.color, 11, 600))});
    state->layout()->setAlignment(Qt::AlignRight);
    GlassContainer::Params params;
    params.tintColor = AppColors::withOpacity(mutedInk(), 0.1);
    params.padding = {8, 8, 8, 8};
    auto *tile =
        new GlassContainer(new DuotoneIcon(code_signing::appIcon(app.name), 24, surfaceInk()), params);
    tile->setFixedSize(44, 44);
    return card(row({tile, middle, state}, 1), std::nullopt, true, open);
}

QList<QPair<QString, QString>> CodeSigningTab::detailRows(const SignedApp &app)
{
    auto yes = [](bool value) { return value ? QStringLiteral("Yes") : QStringLiteral("No"); };
    QList<QPair<QString, QString>> rows{{QStringLiteral("Signed"), yes(app.isSigned)}};
    if (app.isSigned) {
        rows.append({QStringLiteral("Valid"), yes(app.isValid)});
        rows.append({QStringLiteral("Developer"), app.developer});
        rows.append({QStringLiteral("Team ID"), app.teamId.value_or(QStringLiteral("N/A"))});
    }
    rows.append({QStringLiteral("Verified"), app.source == QStringLiteral("local")
                                                 ? QStringLiteral("Locally on this device")
                                                 : QStringLiteral("On the Kavandor server host")});
    return rows;
}

QString CodeSigningTab::reputationLine(const FileReputation &reputation)
{
    if (!reputation.found)
        return QStringLiteral("This file hash is not known to VirusTotal.");
    return QStringLiteral("%1 of %2 engines flagged this file.")
        .arg(reputation.detections)
        .arg(reputation.totalEngines);
}

void CodeSigningTab::showSigningDetails(const SignedApp &app)
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(text(app.bundleId, BrandText::mono(12, mutedInk(), 400)));
    auto *rows = new QWidget;
    auto *rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(8);
    for (const auto &[label, value] : detailRows(app)) {
        auto *valueLabel = text(value, BrandText::body(13, surfaceInk(), 500));
        valueLabel->setAlignment(Qt::AlignRight);
        rowsLayout->addWidget(row({text(label, muted(13)), valueLabel}, 1));
    }
    GlassContainer::Params params;
    params.padding = {16, 12, 16, 12};
    layout->addWidget(new GlassContainer(rows, params));
    if (app.path && !app.path->isEmpty()) {
        layout->addSpacing(8);
        layout->addWidget(text(QStringLiteral("Path"), BrandText::body(14, surfaceInk(), 700)));
        layout->addWidget(new GlassContainer(
            selectable(text(*app.path, BrandText::mono(12, mutedInk(), 400), true)), params));
        auto *check = limeButton(QStringLiteral("Check Hash on VirusTotal"));
        check->setObjectName(QStringLiteral("checkHash"));
        QPointer<CodeSigningTab> self(this);
        connect(check, &QPushButton::clicked, content, [self, content, app] {
            if (Navigator *navigator = Navigator::of(content))
                navigator->pop();
            if (self)
                startDetached(self->lookupOnVirusTotal(app), "CodeSigningTab.lookupOnVirusTotal");
        });
        layout->addWidget(check);
    }
    layout->addStretch(1);
    // The sheet's own surface behind the details, in either theme, with the app's name as its title.
    auto *sheet = new SheetFrame(app.name, nullptr, content);
    startDetached(
        [](QPointer<CodeSigningTab> tab, QWidget *sheet) -> QCoro::Task<> {
            if (!tab) {
                delete sheet;
                co_return;
            }
            co_await showAppSheet(tab, sheet, 0.5, QStringLiteral("signingDetails"));
        }(QPointer<CodeSigningTab>(this), sheet),
        "CodeSigningTab.showSigningDetails");
}

QCoro::Task<> CodeSigningTab::lookupOnVirusTotal(SignedApp app)
{
    QPointer<CodeSigningTab> self(this);
    QPointer<CodeSigningProvider> provider(&m_provider);
    showMessage(QStringLiteral("Hashing file and querying VirusTotal\u2026"), {}, 2);
    std::exception_ptr failure;
    FileReputation reputation;
    try {
        if (!provider)
            co_return;
        reputation = co_await provider->lookupFileOnVirusTotal(app.path.value_or(QString()));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        showMessage(QStringLiteral("VirusTotal lookup failed: ") + errorText(failure),
                    argb(Palette::coralRed));
        co_return;
    }
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(text(QStringLiteral("VirusTotal: ") + app.name, BrandText::heading(18)));
    const QString line = reputationLine(reputation);
    if (reputation.found)
        layout->addWidget(text(
            line,
            BrandText::body(14, reputation.flagged() ? AppColors::errorInk() : AppColors::accentInk(), 700),
            true));
    else
        layout->addWidget(text(line, muted(13), true));
    if (!reputation.sha256.isEmpty())
        layout->addWidget(selectable(text(QStringLiteral("SHA-256: ") + reputation.sha256,
                                          BrandText::mono(11, mutedInk(), 400), true)));
    auto *close = new QPushButton(QStringLiteral("Close"));
    close->setFocusPolicy(Qt::StrongFocus);
    pressOnEnter(close);
    connect(close, &QPushButton::clicked, content, [content] {
        if (Navigator *navigator = Navigator::of(content))
            navigator->pop();
    });
    layout->addWidget(close, 0, Qt::AlignRight);
    GlassContainer::Params params;
    params.padding = {20, 20, 20, 20};
    auto *frame = new GlassContainer(content, params);
    frame->setMinimumWidth(340);
    frame->setMaximumWidth(520);
    m_lastMessage = line;
    close->setFocus();
    co_await showAppDialog(this, frame, QStringLiteral("virusTotalResult"));
}

void CodeSigningTab::showMessage(const QString &text, const QColor &background, int seconds)
{
    m_lastMessage = text;
    showSnackBar(this, text, background, std::chrono::seconds(seconds),
                 background.isValid() ? AppColors::resultSnackBarTextColor(background) : QColor());
    emit messageShown(text, background);
}

} // namespace kav::app
