#include "screens/desktop/code_signing_tab.h"

#include "core/async.h"
#include "core/error_text.h"
#include "presentation/kit/layout.h"
#include "presentation/kit/state_view.h"
#include "presentation/navigation/app_sheet.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/brand_button.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/glass_card.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/sheet_panel.h"
#include "presentation/widgets/spinner.h"
#include "screens/desktop/desktop_parts.h"

#include <QPointer>
#include <QVBoxLayout>

#include <exception>
#include <optional>

namespace kav::app {

namespace {

struct StateLook {
    QString icon;
    QString label;
    Ink ink;
};

StateLook lookOf(const SignedApp &app)
{
    switch (app.state()) {
    case SignedApp::State::unsigned_:
        return {QStringLiteral("danger_triangle"), QStringLiteral("Unsigned"), Ink::warning};
    case SignedApp::State::valid:
        return {QStringLiteral("verified_check"), QStringLiteral("Valid"), Ink::accent};
    case SignedApp::State::invalid:
        break;
    }
    return {QStringLiteral("danger_circle"), QStringLiteral("Invalid"), Ink::danger};
}

// A text the user can select (and copy) with the mouse or the keyboard.
QWidget *selectable(QWidget *label)
{
    static_cast<BrandTextLabel *>(label)->setTextInteractionFlags(Qt::TextSelectableByMouse |
                                                                  Qt::TextSelectableByKeyboard);
    return label;
}

} // namespace

CodeSigningTab::CodeSigningTab(CodeSigningProvider &provider, CommandSource commands, QWidget *parent)
    : FeatureScreen(QStringLiteral("codeSigningTab"), parent), m_provider(provider),
      m_commands(std::move(commands))
{
    Column &page = setUpBody();
    auto *holder = new QWidget;
    m_holder = new QVBoxLayout(holder);
    m_holder->setContentsMargins(0, 0, 0, 0);
    page.add(holder);
    page.addStretch();
    // Many changes in one turn of the event loop (a check of no programs starts and ends inside the
    // click that asked for it) give one render after the current event.
    watch(m_provider);
    followBrightness(this, [this] { requestRender(); });
    refresh();
}

void CodeSigningTab::startVerification()
{
    if (m_provider.isVerifyingCodeSigning())
        return;
    act(
        m_provider,
        [commands = m_commands ? m_commands() : QStringList()](CodeSigningProvider &provider) {
            return provider.verifyLocalCodeSigning(commands);
        },
        "CodeSigningProvider.verifyLocalCodeSigning");
}

// The whole list is drawn again in its order, so the Tab order follows what the user sees; the
// control that had the keyboard focus gets it back.
void CodeSigningTab::render()
{
    QList<Item> list;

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
        trailing = new Spinner(iconPx(IconSize::medium), 2);
    } else {
        trailing = iconButton(QStringLiteral("play"), QStringLiteral("Verify Code Signatures Locally"), start,
                              IconSize::medium, Ink::accent);
        trailing->setObjectName(QStringLiteral("verifySignatures"));
    }
    QWidget *trigger =
        row(Gap::md,
            {iconTile(QStringLiteral("verified_check"), argb(Palette::lime), IconSize::medium),
             fill(column(Gap::xxs,
                         {text(QStringLiteral("Verify Code Signatures Locally"), TextRole::title),
                          text(busy ? QStringLiteral("Verifying signatures on this device\u2026")
                                    : QStringLiteral("Authenticode verification of persistence executables"),
                               TextRole::label, Ink::muted)})),
             trailing});
    list.append(card(trigger, Gap::lg, busy ? std::function<void()>() : start));

    // Files that could not be checked are neither clean nor unsigned: a run that checked none shows no
    // counts, and one that checked some says beside them how many were not.
    const bool checkedNothing = !busy && m_provider.checkedNothing();
    auto count = [checkedNothing](int value) { return checkedNothing ? std::optional<int>() : value; };
    list.append(
        row(Gap::md,
            {fill(desktop_ui::counterTile(QStringLiteral("Valid"), count(m_counters[0]), Ink::accent)),
             fill(desktop_ui::counterTile(QStringLiteral("Invalid"), count(m_counters[1]), Ink::danger))}));
    list.append(row(
        Gap::md,
        {fill(desktop_ui::counterTile(QStringLiteral("Unsigned"), count(m_counters[2]), Ink::warning)),
         fill(desktop_ui::counterTile(QStringLiteral("Verified"), count(m_counters[3]), Ink::secondary))}));
    const QList<UncheckedFile> &unchecked = m_provider.notChecked();
    if (!busy && !unchecked.isEmpty() && !checkedNothing) {
        QStringList notes;
        for (const UncheckedFile &file : unchecked)
            notes.append(file.path + QStringLiteral(": ") + file.reason);
        QWidget *notesCard = desktop_ui::notesCard(
            QStringLiteral("Not checked on this system: %1").arg(unchecked.size()), notes);
        notesCard->setObjectName(QStringLiteral("signingNotChecked"));
        list.append(notesCard);
    }
    list.append(padded(sectionHeader(QStringLiteral("Verified on This Device")), Insets{Gap::none, Gap::md}));
    if (checkedNothing) {
        auto *state = new StateView;
        state->setObjectName(QStringLiteral("signingState"));
        state->showUnavailable(m_provider.notCheckedReason(), QStringLiteral("Not checked on this system"));
        list.append(state);
    } else if (!apps.isEmpty() || busy) {
        for (const SignedApp &app : apps)
            list.append(appCard(app));
    } else {
        auto *empty = new StateView;
        empty->showEmpty(QStringLiteral("verified_check"), QStringLiteral("Nothing Verified Yet"),
                         QStringLiteral("Run the local verification above. Tip: run a persistence scan "
                                        "first so its executables are included."));
        list.append(empty);
    }
    m_content = desktop_ui::replaceContent(m_holder, m_content, column(Gap::md, list));
}

QWidget *CodeSigningTab::appCard(const SignedApp &app)
{
    const StateLook look = lookOf(app);
    QList<Item> middle{text(app.name, TextRole::strong, Ink::normal, Wrap::oneLine)};
    if (app.isSigned && !app.developer.isEmpty())
        middle << text(app.developer, TextRole::label, Ink::muted, Wrap::oneLine);
    middle << text(app.bundleId, TextRole::mono, Ink::muted, Wrap::oneLine);
    QPointer<CodeSigningTab> self(this);
    auto open = [self, app] {
        if (self)
            self->showSigningDetails(app);
    };
    QWidget *state = column(
        Gap::xxs, {aligned(iconButton(look.icon, app.name + QStringLiteral(": ") + look.label, open,
                                      IconSize::medium, look.ink),
                           Qt::AlignRight),
                   aligned(text(look.label, TextRole::caption, look.ink, Wrap::oneLine), Qt::AlignRight)});
    return card(row(Gap::md, {iconTile(code_signing::appIcon(app.name), surfaceInk(), IconSize::large),
                              fill(column(Gap::xxs, middle)), state}),
                Gap::lg, open);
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
    QList<Item> rows;
    for (const auto &[label, value] : detailRows(app)) {
        auto *valueLabel = static_cast<BrandTextLabel *>(text(value, TextRole::small));
        valueLabel->setAlignment(Qt::AlignRight);
        rows << row(Gap::md, {text(label, TextRole::small, Ink::muted), fill(valueLabel)});
    }
    GlassContainer::Params boxed;
    boxed.padding = QMargins(Space::lg, Space::md, Space::lg, Space::md);
    QList<Item> items{text(app.bundleId, TextRole::mono, Ink::muted),
                      new GlassContainer(column(Gap::sm, rows), boxed)};
    if (app.path && !app.path->isEmpty()) {
        QPointer<CodeSigningTab> self(this);
        auto *check = new BrandButton(QStringLiteral("Check Hash on VirusTotal"), {},
                                      BrandButtonVariant::primary, true);
        check->setObjectName(QStringLiteral("checkHash"));
        check->setOnPressed([self, button = QPointer<QWidget>(check), app] {
            if (button)
                if (Navigator *navigator = Navigator::of(button))
                    navigator->pop();
            if (self)
                startDetached(self->lookupOnVirusTotal(app), "CodeSigningTab.lookupOnVirusTotal");
        });
        items << padded(text(QStringLiteral("Path"), TextRole::strong), Insets{Gap::none, Gap::sm})
              << new GlassContainer(selectable(text(*app.path, TextRole::mono, Ink::muted)), boxed) << check;
    }
    items << stretch();
    QWidget *content = column(Gap::sm, items);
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
    const QString line = reputationLine(reputation);
    QList<Item> items{text(QStringLiteral("VirusTotal: ") + app.name, TextRole::heading)};
    if (reputation.found)
        items << text(line, TextRole::strong, reputation.flagged() ? Ink::danger : Ink::accent);
    else
        items << text(line, TextRole::small, Ink::muted);
    if (!reputation.sha256.isEmpty())
        items << selectable(
            text(QStringLiteral("SHA-256: ") + reputation.sha256, TextRole::mono, Ink::muted));
    auto *close = new BrandButton(QStringLiteral("Close"), {}, BrandButtonVariant::secondary, false);
    close->setOnPressed([button = QPointer<QWidget>(close)] {
        if (button)
            if (Navigator *navigator = Navigator::of(button))
                navigator->pop();
    });
    items << aligned(close, Qt::AlignRight);
    GlassContainer::Params params;
    params.padding = QMargins(Space::xl, Space::xl, Space::xl, Space::xl);
    auto *frame = new GlassContainer(column(Gap::md, items), params);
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
