// The Guard home panel on real widgets: what it shows per verdict, guard state and streak, its taps
// (globe, "Run scan", guard tiles, score factors), reduced motion, and its place in the home shell.
#include "support/await.h"
#include "support/screen_shots.h"

#include "core/clock.h"
#include "core/platform_messenger.h"
#include "core/preference_store.h"
#include "presentation/icons/icon_set.h"
#include "presentation/navigation/modal_routes.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_theme.h"
#include "presentation/theme/font_loader.h"
#include "presentation/theme/protection_verdict.h"
#include "presentation/widgets/brand_button.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/frame_ticker.h"
#include "presentation/widgets/glass_gradient_background.h"
#include "presentation/widgets/glass_surface.h"
#include "providers/provider_registry.h"
#include "providers/settings_provider.h"
#include "screens/home/control_panel_home_screen.h"
#include "screens/home/home_hooks.h"
#include "screens/home/home_screen.h"
#include "screens/home/home_tabs.h"
#include "services/habit/protection_streak_controller.h"
#include "services/home/guard_status_controller.h"
#include "services/home/last_scan_verdict_controller.h"
#include "widgets/dashboard/dashboard_parts.h"
#include "widgets/home/guard_grid.h"
#include "widgets/home/home_card_parts.h"
#include "widgets/home/privacy_score_card.h"
#include "widgets/home/pulse_pellin.h"

#include <kavengine/channels.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>

using namespace kav::app;
using kav::test::await;

namespace {

GuardProbe answer(const QString &id, GuardState state, const QString &detail = QStringLiteral("detail"))
{
    return [=]() -> QCoro::Task<GuardStatus> {
        co_return GuardStatus{id, id + QStringLiteral(" title"), state, detail};
    };
}

GuardProbe failing()
{
    return []() -> QCoro::Task<GuardStatus> {
        throw std::runtime_error("lookup failed");
        co_return GuardStatus{};
    };
}

void click(QWidget *widget, QPoint at = {})
{
    QVERIFY(widget);
    QTest::mouseClick(widget, Qt::LeftButton, {}, at.isNull() ? widget->rect().center() : at);
}

QStringList tileIds(const GuardGrid *grid)
{
    QStringList ids;
    for (QWidget *tile : grid->tiles())
        ids << tile->objectName().mid(int(qstrlen("guardTile_")));
    return ids;
}

// An opaque page beneath the panel, as the home shell has, shading from dark at the top to light at
// the bottom: a picture taken at the wrong place shows the wrong shade. Room to scroll.
void paintOpaquePage(QWidget &panel)
{
    panel.resize(420, 600);
    QLinearGradient shade(0, 0, 0, 600);
    shade.setColorAt(0, QColor::fromRgba(0xFF203040));
    shade.setColorAt(1, QColor::fromRgba(0xFFF4F5F1));
    QPalette page = panel.palette();
    page.setBrush(QPalette::Window, shade);
    panel.setPalette(page);
    panel.setAttribute(Qt::WA_TranslucentBackground, false);
    panel.setAttribute(Qt::WA_NoSystemBackground, false);
    panel.setAutoFillBackground(true);
}

// What shows at `at` in the panel, one pixel.
QRgb shownAt(QWidget &panel, QPoint at)
{
    return panel.grab(QRect(at, QSize(1, 1))).toImage().pixel(0, 0);
}

bool sameColour(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 1 && std::abs(qGreen(a) - qGreen(b)) <= 1 &&
           std::abs(qBlue(a) - qBlue(b)) <= 1 && qAlpha(a) == qAlpha(b);
}

// The holders the panel reads, over a fresh preference store and a clock standing at noon on
// 10 March 2026.
struct Fixture {
    explicit Fixture(QList<GuardProbe> probes = {})
        : store(dir.filePath(QStringLiteral("prefs.json"))),
          clock(QDateTime(QDate(2026, 3, 10), QTime(12, 0))), scopedClock(clock), guards(std::move(probes))
    {
        PreferenceStore::setInstance(&store);
        await(verdict.load());
        await(streak.load());
    }
    ~Fixture()
    {
        panel.reset();
        PreferenceStore::setInstance(nullptr);
    }

    ControlPanelHomeScreen &make()
    {
        ControlPanelHomeScreen::Params params;
        params.onRunCheck = [this] { ++runChecks; };
        params.onGuardTap = [this](const QString &id) { guardTaps << id; };
        params.onFactorTap = [this](const QString &key) { factorTaps << key; };
        panel = std::make_unique<ControlPanelHomeScreen>(verdict, guards, streak, std::move(params));
        panel->resize(420, 1400);
        panel->show();
        return *panel;
    }

    void setVerdictScore(int score)
    {
        store.setInt(LastScanVerdictController::ScoreKey, score);
        await(verdict.load());
    }
    void setStreak(int days)
    {
        store.setInt(ProtectionStreakController::CurrentKey, days);
        await(streak.load());
    }

    QTemporaryDir dir;
    PreferenceStore store;
    ManualClock clock;
    ScopedClock scopedClock;
    LastScanVerdictController verdict;
    ProtectionStreakController streak;
    GuardStatusController guards;
    std::unique_ptr<ControlPanelHomeScreen> panel;
    int runChecks = 0;
    QStringList guardTaps;
    QStringList factorTaps;
};

} // namespace

Q_DECLARE_METATYPE(kav::app::Brightness)

Q_DECLARE_METATYPE(std::function<void(QWidget &)>)

class TestControlPanelHome : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { kav::test::loadAppAssets(); }
    void init() { MotionPreference::setReduceMotionOverride(false); }
    void cleanup() { MotionPreference::setReduceMotionOverride(std::nullopt); }

    void nothingYet()
    {
        Fixture f;
        ControlPanelHomeScreen &panel = f.make();
        QCOMPARE(panel.headlineText(), QStringLiteral("Let's check your phone"));
        QCOMPARE(panel.statusLineText(), QStringLiteral("Protection is off — set up your guards"));
        QVERIFY(!panel.liveDotShown());
        QVERIFY(!panel.guardsSectionShown());
        QCOMPARE(panel.pellin()->icon(), QStringLiteral("shield"));
        QCOMPARE(panel.pellin()->color(), QColor::fromRgba(0xFF9A9CA6));
        QVERIFY(!panel.pellin()->ringsShown());
        QVERIFY(!panel.pellin()->isPulsing());
        // No scan and no guard answers yet: 200, "Needs work".
        QCOMPARE(panel.scoreCard()->score().score, 200);
        QCOMPARE(panel.scoreCard()->score().grade, QStringLiteral("Needs work"));
        auto *value = panel.findChild<BrandTextLabel *>(QStringLiteral("privacyScoreValue"));
        QCOMPARE(value->plainText(), QStringLiteral("200"));
        auto *summary = panel.findChild<BrandTextLabel *>(QStringLiteral("privacyFactorsSummary"));
        QCOMPARE(summary->plainText(), QStringLiteral("3 things to fix — tap to see"));
    }

    void verdictBands_data()
    {
        QTest::addColumn<int>("score");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QRgb>("tone");
        QTest::newRow("none") << -1 << "Let's check your phone"
                              << "shield" << QRgb(0xFF9A9CA6);
        QTest::newRow("90") << 90 << "You're not being watched"
                            << "shield_check" << QRgb(0xFFC6FF3D);
        QTest::newRow("89") << 89 << "You're not being watched"
                            << "shield_check" << QRgb(0xFFD6FF6E);
        QTest::newRow("69") << 69 << "A few things to review"
                            << "shield" << QRgb(0xFFFFB800);
        QTest::newRow("49") << 49 << "Your phone needs attention"
                            << "danger_triangle" << QRgb(0xFFFF5C6C);
        QTest::newRow("0") << 0 << "Your phone needs attention"
                           << "danger_triangle" << QRgb(0xFFFF5C6C);
    }

    void verdictBands()
    {
        QFETCH(int, score);
        QFETCH(QString, headline);
        QFETCH(QString, icon);
        QFETCH(QRgb, tone);
        Fixture f;
        ControlPanelHomeScreen &panel = f.make();
        f.setVerdictScore(score); // the panel follows the holder's notification
        QCOMPARE(panel.headlineText(), headline);
        QCOMPARE(panel.pellin()->icon(), icon);
        QCOMPARE(panel.pellin()->color(), QColor::fromRgba(tone));
        QCOMPARE(panel.pellin()->ink(), ProtectionVerdict::fromScore(score).ink());
        auto *headlineLabel = panel.findChild<BrandTextLabel *>(QStringLiteral("homeHeadline"));
        const QColor headlineColor = score < 0 ? AppTheme::of(AppColors::uiBrightness()).scheme.onSurface
                                               : ProtectionVerdict::fromScore(score).ink();
        QCOMPARE(headlineLabel->textStyle().color, headlineColor);
        QCOMPARE(headlineLabel->palette().color(QPalette::WindowText), headlineColor);
    }

    void statusLine_data()
    {
        QTest::addColumn<int>("streak");
        QTest::addColumn<QString>("text");
        QTest::newRow("no streak") << 0 << "Monitoring live";
        QTest::newRow("one day") << 1 << "Monitoring live · protected 1 day";
        QTest::newRow("three days") << 3 << "Monitoring live · protected 3 days";
    }

    void statusLine()
    {
        QFETCH(int, streak);
        QFETCH(QString, text);
        Fixture f({answer(QStringLiteral("alerts"), GuardState::active)});
        ControlPanelHomeScreen &panel = f.make();
        await(f.guards.refresh());
        f.setStreak(streak);
        QCOMPARE(panel.statusLineText(), text);
        QVERIFY(panel.liveDotShown());
        QVERIFY(panel.pellin()->ringsShown());
        QTRY_VERIFY(panel.pellin()->isPulsing());
    }

    // The endless animations cost nothing while nobody can see them, and pick up again after.
    void animationsStopWhileUnseen_data()
    {
        QTest::addColumn<std::function<void(QWidget &)>>("conceal");
        QTest::newRow("hidden") << std::function<void(QWidget &)>([](QWidget &w) { w.hide(); });
        QTest::newRow("minimised") << std::function<void(QWidget &)>([](QWidget &w) { w.showMinimized(); });
        QTest::newRow("page hidden inside the window") << std::function<void(QWidget &)>([](QWidget &w) {
            // The nearest container of both the globe and the dot, as a tab switch hides it.
            QWidget *inner = w.findChild<PulsePellin *>();
            while (inner->parentWidget() != &w && !inner->isAncestorOf(w.findChild<LiveDot *>()))
                inner = inner->parentWidget();
            inner->hide();
        });
    }

    void animationsStopWhileUnseen()
    {
        QFETCH(std::function<void(QWidget &)>, conceal);
        Fixture f({answer(QStringLiteral("alerts"), GuardState::active)});
        ControlPanelHomeScreen &panel = f.make();
        await(f.guards.refresh());
        PulsePellin *pellin = panel.pellin();
        auto *dot = panel.findChild<LiveDot *>();
        QVERIFY(dot);
        QTRY_VERIFY(pellin->isPulsing() && dot->isPulsing());

        conceal(panel);
        QTRY_VERIFY(!pellin->isPulsing() && !dot->isPulsing());
        QVERIFY(pellin->ringsShown()); // still protected: the rings come back when seen again

        panel.showNormal();
        for (QWidget *w = pellin; w != &panel; w = w->parentWidget())
            w->show();
        QTRY_VERIFY(pellin->isPulsing() && dot->isPulsing());
    }

    // A sheet over the page sets the animations beneath it at rest; one inside the sheet goes on,
    // and the page picks up again when the sheet goes.
    void animationsRestUnderASheet()
    {
        Fixture f({answer(QStringLiteral("alerts"), GuardState::active)});
        ControlPanelHomeScreen &panel = f.make();
        await(f.guards.refresh());
        PulsePellin *pellin = panel.pellin();
        auto *dot = panel.findChild<LiveDot *>();
        QVERIFY(dot);
        QTRY_VERIFY(pellin->isPulsing() && dot->isPulsing());

        auto *content = new QWidget;
        auto *dotInSheet = new LiveDot(10, content);
        auto *sheet = new SheetRoute(content, 0.5, &panel);
        sheet->setGeometry(panel.rect());
        sheet->show();
        QTRY_VERIFY(!pellin->isPulsing() && !dot->isPulsing());
        QVERIFY(dotInSheet->isPulsing());
        QVERIFY(FrameTicker::isStackedAbove(sheet, pellin));
        QVERIFY(!FrameTicker::isStackedAbove(sheet, dotInSheet));
        QVERIFY(!FrameTicker::isStackedAbove(pellin, sheet));

        // Stacked beneath the page, the same route covers nothing.
        sheet->lower();
        QVERIFY(!FrameTicker::isStackedAbove(sheet, pellin));
        sheet->raise();

        sheet->hide();
        QTRY_VERIFY(pellin->isPulsing() && dot->isPulsing());
        sheet->show();
        QTRY_VERIFY(!pellin->isPulsing());
        delete sheet;
        QTRY_VERIFY(pellin->isPulsing() && dot->isPulsing());
    }

    // While they move over an opaque page, the globe and the live dot each paint opaque over a kept
    // picture of the page behind them: a corner beyond their drawing shows what shows there while
    // they are see-through. Scrolling drops the picture before the next paint, and the following
    // frame keeps the page at the new place. Over a page that lets something show through, nothing
    // is kept.
    void pulsingKeepsThePageBehind_data()
    {
        QTest::addColumn<bool>("dot");
        QTest::newRow("globe") << false;
        QTest::newRow("live dot") << true;
    }

    void pulsingKeepsThePageBehind()
    {
        QFETCH(bool, dot);
        Fixture f({answer(QStringLiteral("alerts"), GuardState::active)});
        ControlPanelHomeScreen &panel = f.make();
        paintOpaquePage(panel);
        await(f.guards.refresh());
        QWidget *widget = panel.pellin();
        std::function<bool()> pulsing = [&] { return panel.pellin()->isPulsing(); };
        std::function<bool()> opaque = [&] { return panel.pellin()->paintsOpaque(); };
        if (dot) {
            auto *liveDot = panel.findChild<LiveDot *>();
            QVERIFY(liveDot);
            widget = liveDot;
            pulsing = [liveDot] { return liveDot->isPulsing(); };
            opaque = [liveDot] { return liveDot->paintsOpaque(); };
        }
        auto *scroll = panel.findChild<QScrollArea *>();
        QVERIFY(scroll);
        QTRY_VERIFY(pulsing());
        QTRY_VERIFY(opaque());
        const QPoint top = widget->mapTo(&panel, QPoint(0, 0));
        const QRgb keptAtTop = widget->grab().toImage().pixel(0, 0);

        scroll->verticalScrollBar()->setValue(30);
        QVERIFY(!opaque());
        const QPoint scrolled = widget->mapTo(&panel, QPoint(0, 0));
        QCOMPARE(scrolled, top - QPoint(0, 30));
        const QRgb pageScrolled = shownAt(panel, scrolled);
        QTRY_VERIFY(opaque());
        QVERIFY(sameColour(widget->grab().toImage().pixel(0, 0), pageScrolled));

        scroll->verticalScrollBar()->setValue(0);
        QVERIFY(!opaque());
        const QRgb pageAtTop = shownAt(panel, top);
        QVERIFY(!sameColour(pageAtTop, pageScrolled)); // the page shades downwards
        QVERIFY(sameColour(keptAtTop, pageAtTop));
        QTRY_VERIFY(opaque());
        QVERIFY(sameColour(widget->grab().toImage().pixel(0, 0), pageAtTop));

        panel.hide();
        QVERIFY(!opaque()); // nothing kept while it cannot be seen

        // Over a page that lets something show through, nothing is kept.
        panel.setAutoFillBackground(false);
        panel.setAttribute(Qt::WA_TranslucentBackground, true);
        panel.show();
        QTRY_VERIFY(pulsing());
        QTest::qWait(3 * FrameTicker::kFrameMs);
        QVERIFY(!opaque());
    }

    // A frame the globe composes itself over the kept page shows what the painter draws for the same
    // phase while the globe is see-through: the page, the two rings stroked over it and the globe laid
    // over both. The frame's own ring strokes may differ from the painter's antialiasing by a few
    // levels. Compared over a few frames, each over a freshly kept page.
    void composedGlobeFrameIsWhatThePainterDraws()
    {
        Fixture f({answer(QStringLiteral("alerts"), GuardState::active)});
        ControlPanelHomeScreen &panel = f.make();
        paintOpaquePage(panel);
        await(f.guards.refresh());
        PulsePellin *pellin = panel.pellin();
        QScrollBar *bar = panel.findChild<QScrollArea *>()->verticalScrollBar();
        QList<double> phases;
        for (int frame = 0; frame < 3; ++frame) {
            QTRY_VERIFY(pellin->paintsOpaque() && !phases.contains(pellin->phase()));
            phases << pellin->phase();
            const QRect place(pellin->mapTo(&panel, QPoint(0, 0)), pellin->size());
            const QImage composed = pellin->grab().toImage().convertToFormat(QImage::Format_ARGB32);

            // Down and back: the kept page is dropped, and no frame passes before the grab.
            bar->setValue(bar->value() + 10);
            bar->setValue(bar->value() - 10);
            QVERIFY(!pellin->paintsOpaque());
            QCOMPARE(pellin->phase(), phases.last());
            const QImage painted = panel.grab(place).toImage().convertToFormat(QImage::Format_ARGB32);

            QCOMPARE(composed.size(), painted.size());
            int worst = 0;
            QPoint worstAt;
            for (int y = 0; y < composed.height(); ++y) {
                for (int x = 0; x < composed.width(); ++x) {
                    const QRgb a = composed.pixel(x, y);
                    const QRgb b = painted.pixel(x, y);
                    const int apart =
                        std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
                    if (apart > worst) {
                        worst = apart;
                        worstAt = QPoint(x, y);
                    }
                }
            }
            QVERIFY2(worst <= 4, qPrintable(QStringLiteral("phase %1: %2 apart at (%3, %4)")
                                                .arg(phases.last())
                                                .arg(worst)
                                                .arg(worstAt.x())
                                                .arg(worstAt.y())));
        }
    }

    void reducedMotionKeepsTapsButStopsRings()
    {
        MotionPreference::setReduceMotionOverride(true);
        Fixture f({answer(QStringLiteral("alerts"), GuardState::active)});
        ControlPanelHomeScreen &panel = f.make();
        await(f.guards.refresh());
        PulsePellin *pellin = panel.pellin();
        QVERIFY(pellin->isActive());
        QVERIFY(!pellin->ringsShown());
        QVERIFY(!pellin->isPulsing());
        auto *dot = panel.findChild<LiveDot *>();
        QVERIFY(dot);
        QVERIFY(!dot->isPulsing());
        QCOMPARE(dot->opacity(), 1.0);
        click(pellin);
        QCOMPARE(f.runChecks, 1);
    }

    void globeAndRunScanStartAScan()
    {
        Fixture f;
        ControlPanelHomeScreen &panel = f.make();
        PulsePellin *pellin = panel.pellin();
        // The rings' room around the globe takes no taps.
        click(pellin, QPoint(2, 2));
        QCOMPARE(f.runChecks, 0);
        // Pressing scales the globe down; releasing over it runs the check.
        QTest::mousePress(pellin, Qt::LeftButton, {}, pellin->rect().center());
        QVERIFY(pellin->isPressed());
        QTRY_COMPARE(pellin->currentScale(), PulsePellin::kPressedScale);
        QTest::mouseRelease(pellin, Qt::LeftButton, {}, pellin->rect().center());
        QVERIFY(!pellin->isPressed());
        QCOMPARE(f.runChecks, 1);
        BrandButton *runScan = panel.runScanButton();
        QCOMPARE(runScan->label(), QStringLiteral("Run scan"));
        click(runScan);
        QCOMPARE(f.runChecks, 2);
    }

    void guardGridShowsAvailableGuardsTwoPerRow()
    {
        Fixture f({answer(QStringLiteral("spyware_watch"), GuardState::actionNeeded),
                   answer(QStringLiteral("firewall"), GuardState::unavailable),
                   answer(QStringLiteral("alerts"), GuardState::active),
                   answer(QStringLiteral("breach"), GuardState::actionNeeded)});
        ControlPanelHomeScreen &panel = f.make();
        await(f.guards.refresh());
        QVERIFY(panel.guardsSectionShown());
        GuardGrid *grid = panel.guardGrid();
        QCOMPARE(tileIds(grid), (QStringList{"spyware_watch", "alerts", "breach"}));
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(grid->findChildren<QWidget *>(QStringLiteral("guardEmptyCell")).size(), 1);
        // Chips by state, icons by id.
        QVERIFY(grid->tiles().at(1)->findChild<QWidget *>(QStringLiteral("stateChipOn")));
        QVERIFY(grid->tiles().at(0)->findChild<QWidget *>(QStringLiteral("stateChipSetUp")));
        QCOMPARE(guardIconFor(QStringLiteral("breach")), QStringLiteral("global"));
        QCOMPARE(guardIconFor(QStringLiteral("unknown")), QStringLiteral("shield_check"));
        // A tap hands the id to the shell.
        click(grid->tiles().at(2));
        QCOMPARE(f.guardTaps, QStringList{"breach"});
        // Nothing available: no caption and no grid.
        Fixture none({answer(QStringLiteral("firewall"), GuardState::unavailable)});
        ControlPanelHomeScreen &empty = none.make();
        await(none.guards.refresh());
        QVERIFY(!empty.guardsSectionShown());
    }

    void failingProbeShowsInItsOwnTile()
    {
        Fixture f(
            {answer(QStringLiteral("spyware_watch"), GuardState::active, QStringLiteral("Daily checkup on")),
             failing(), answer(QStringLiteral("alerts"), GuardState::active, QStringLiteral("Armed"))});
        ControlPanelHomeScreen &panel = f.make();
        await(f.guards.refresh());
        GuardGrid *grid = panel.guardGrid();
        QCOMPARE(tileIds(grid), (QStringList{"spyware_watch", "unknown", "alerts"}));
        auto detailOf = [&](int i) {
            return grid->tiles().at(i)->findChild<TextLabel *>(QStringLiteral("guardDetail"))->text();
        };
        QCOMPARE(detailOf(0), QStringLiteral("Daily checkup on"));
        QCOMPARE(detailOf(1), QStringLiteral("Couldn't verify — tap to check"));
        QCOMPARE(detailOf(2), QStringLiteral("Armed"));
        click(grid->tiles().at(1));
        QCOMPARE(f.guardTaps, QStringList{"unknown"});
    }

    void longDetailIsCutAndRowTilesMatch()
    {
        const QString longDetail =
            QStringLiteral("A very long detail line that cannot possibly fit into half of a phone screen");
        Fixture f({answer(QStringLiteral("spyware_watch"), GuardState::active, longDetail),
                   answer(QStringLiteral("alerts"), GuardState::active, QStringLiteral("Armed"))});
        ControlPanelHomeScreen &panel = f.make();
        await(f.guards.refresh());
        QApplication::processEvents();
        const QList<QWidget *> tiles = panel.guardGrid()->tiles();
        auto *detail = tiles.at(0)->findChild<TextLabel *>(QStringLiteral("guardDetail"));
        QVERIFY(detail->shownText().endsWith(QChar(0x2026)));
        QCOMPARE(tiles.at(0)->height(), tiles.at(1)->height());
    }

    void privacyScoreFromTheHolders()
    {
        // A scan 3 days ago with verdict 92 and no threats, 1 of 4 guards on, alerts off.
        Fixture f({answer(QStringLiteral("spyware_watch"), GuardState::active),
                   answer(QStringLiteral("alerts"), GuardState::actionNeeded),
                   answer(QStringLiteral("breach"), GuardState::actionNeeded),
                   answer(QStringLiteral("hidden_vpn"), GuardState::actionNeeded),
                   answer(QStringLiteral("firewall"), GuardState::unavailable)});
        ControlPanelHomeScreen &panel = f.make();
        await(f.verdict.recordScan(80, f.clock.now().addDays(-3), {}));
        await(f.guards.refresh());
        QCOMPARE(f.verdict.score(), 92);
        const PrivacyScore score = panel.scoreCard()->score();
        QCOMPARE(score.score, 612);
        QCOMPARE(score.grade, QStringLiteral("Fair"));
        QCOMPARE(score.factors.size(), 3);
        QCOMPARE(score.factors.at(0), (ScoreFactor{"enable_guards", "Turn on 3 more protections", 188}));
        QCOMPARE(score.factors.at(1).points, 100);
        QCOMPARE(score.factors.at(2).points, 50);
        QCOMPARE(PrivacyScoreCard::gradeColor(612), AppColors::amberInk());
        QCOMPARE(panel.findChild<BrandTextLabel *>(QStringLiteral("privacyGrade"))->plainText(),
                 QStringLiteral("Fair"));
    }

    void factorRowsOpenAndTapThrough()
    {
        Fixture f;
        ControlPanelHomeScreen &panel = f.make();
        PrivacyScoreCard *card = panel.scoreCard();
        QVERIFY(!card->isExpanded());
        QVERIFY(panel.findChildren<Pressable *>(QStringLiteral("factorRow_run_check")).isEmpty());
        click(card->findChild<Pressable *>(QStringLiteral("privacyFactorsToggle")));
        QVERIFY(card->isExpanded());
        QApplication::processEvents();
        auto *row = card->findChild<Pressable *>(QStringLiteral("factorRow_run_check"));
        QVERIFY(row && row->isVisible());
        auto *points = row->findChild<BrandTextLabel *>(QStringLiteral("factorPoints"));
        QCOMPARE(points->plainText(), QStringLiteral("+200 pts"));
        click(row);
        click(card->findChild<Pressable *>(QStringLiteral("factorRow_enable_alerts")));
        QCOMPARE(f.factorTaps, (QStringList{"run_check", "enable_alerts"}));
        // A new score from the holders keeps the list open.
        await(f.verdict.recordScan(80, f.clock.now(), {}));
        QCOMPARE(card->score().score, 550);
        QVERIFY(card->isExpanded());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!card->findChild<Pressable *>(QStringLiteral("factorRow_run_check")));
        QVERIFY(card->findChild<Pressable *>(QStringLiteral("factorRow_check_breaches")));
        click(card->findChild<Pressable *>(QStringLiteral("privacyFactorsToggle")));
        QVERIFY(!card->isExpanded());
    }

    void longFactorLabelIsCutAfterTwoLines()
    {
        const QString longLabel =
            QStringLiteral("Turn on alerts so threats reach you instantly, wherever you are "
                           "and whatever you happen to be doing at the time");
        PrivacyScoreCard card(
            PrivacyScore{200, QStringLiteral("Needs work"), {{"enable_alerts", longLabel, 50}}}, {});
        card.resize(260, 600);
        card.show();
        click(card.findChild<Pressable *>(QStringLiteral("privacyFactorsToggle")));
        QApplication::processEvents();
        auto *row = card.findChild<Pressable *>(QStringLiteral("factorRow_enable_alerts"));
        QVERIFY(row);
        auto *label = row->findChild<TextLabel *>(QStringLiteral("factorLabel"));
        QVERIFY(label);
        QCOMPARE(label->text(), longLabel);
        const QStringList lines = label->shownLines();
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines.last().endsWith(QChar(0x2026)), qPrintable(lines.last()));
    }

    void cardTexts()
    {
        QCOMPARE(PrivacyScoreCard::fixSummary(1), QStringLiteral("1 thing to fix — tap to see"));
        QCOMPARE(PrivacyScoreCard::fixSummary(3), QStringLiteral("3 things to fix — tap to see"));
        PrivacyScoreCard card(PrivacyScore{900, QStringLiteral("Excellent"), {}}, {});
        QVERIFY(card.findChild<QWidget *>(QStringLiteral("privacyAllDone"))->isVisibleTo(&card));
        QVERIFY(!card.findChild<QWidget *>(QStringLiteral("privacyFactorsToggle"))->isVisibleTo(&card));
        QCOMPARE(PrivacyScoreCard::gradeColor(700), AppColors::accentInk());
        QCOMPARE(PrivacyScoreCard::gradeColor(449), AppColors::secondaryInk());
    }

    void renders_data()
    {
        QTest::addColumn<Brightness>("brightness");
        QTest::newRow("dark") << Brightness::Dark;
        QTest::newRow("light") << Brightness::Light;
    }

    void renders()
    {
        QFETCH(Brightness, brightness);
        MotionPreference::setReduceMotionOverride(true); // steady pictures
        {
            Fixture f;
            kav::test::renderScreenShots(QStringLiteral("home-panel-new"), brightness, [&f] {
                return new ControlPanelHomeScreen(f.verdict, f.guards, f.streak, {});
            });
        }
        Fixture f(
            {answer(QStringLiteral("spyware_watch"), GuardState::active, QStringLiteral("Daily checkup on")),
             answer(QStringLiteral("firewall"), GuardState::unavailable), failing(),
             answer(QStringLiteral("alerts"), GuardState::actionNeeded,
                    QStringLiteral("Allow notifications to enable")),
             answer(QStringLiteral("breach"), GuardState::actionNeeded,
                    QStringLiteral("Add your email to start watching")),
             answer(QStringLiteral("hidden_vpn"), GuardState::actionNeeded,
                    QStringLiteral("Run a check to verify your traffic"))});
        await(f.guards.refresh());
        f.setStreak(3);
        for (const int score : {92, 60, 30}) {
            f.setVerdictScore(score);
            await(f.verdict.recordScan(
                score == 92 ? 80 : 60, f.clock.now().addDays(-1),
                score == 92
                    ? QList<QVariantMap>{}
                    : QList<QVariantMap>{{{QStringLiteral("severity"), score == 60 ? "MEDIUM" : "HIGH"}}}));
            kav::test::renderScreenShots(
                QStringLiteral("home-panel-%1").arg(f.verdict.score()), brightness,
                [&f] { return new ControlPanelHomeScreen(f.verdict, f.guards, f.streak, {}); },
                [](QWidget *w) {
                    auto *toggle = w->findChild<Pressable *>(QStringLiteral("privacyFactorsToggle"));
                    QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->rect().center());
                });
        }
        // The lower half: the guard grid and the live activity card.
        kav::test::renderScreenShots(
            QStringLiteral("home-panel-bottom"), brightness,
            [&f] { return new ControlPanelHomeScreen(f.verdict, f.guards, f.streak, {}); },
            [](QWidget *w) {
                QTest::qWait(50);
                auto *scroll = w->findChild<QScrollArea *>();
                scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            });
    }

    // The shell's standard wiring: guard mode shows the panel over the shell's own holders, and a tap
    // that switches tabs (here the fallback guard, to Protect) replaces the panel without harm.
    void shellShowsThePanelAndSurvivesATabSwitchFromATile()
    {
        QTemporaryDir dir;
        PreferenceStore store(dir.filePath(QStringLiteral("prefs.json")));
        PreferenceStore::setInstance(&store);
        kav::engine::BinaryMessenger messenger;
        setPlatformMessenger(&messenger);
        {
            ProviderRegistry registry;
            registry.add<SettingsProvider>(ProviderRegistry::construct<SettingsProvider>());
            registry.add<ProtectionStreakController>(
                ProviderRegistry::constructThenStart<ProtectionStreakController>(
                    &ProtectionStreakController::load, "ProtectionStreakController.load"));
            registry.add<LastScanVerdictController>(
                ProviderRegistry::constructThenStart<LastScanVerdictController>(
                    &LastScanVerdictController::load, "LastScanVerdictController.load"));
            Navigator navigator;
            navigator.resize(420, 860);
            auto *home = new HomeScreen(registry, HomeHooks::standard(registry));
            navigator.setHome(home);
            navigator.show();
            QPointer<ControlPanelHomeScreen> panel =
                qobject_cast<ControlPanelHomeScreen *>(home->tabContent());
            QVERIFY(panel);
            QTRY_VERIFY(!home->guards().statuses().isEmpty());
            QVERIFY(&home->lastScanVerdict() == &home->lastScanVerdict());
            GuardGrid *grid = panel->guardGrid();
            QWidget *fallback = nullptr;
            for (QWidget *tile : grid->tiles()) {
                if (tile->objectName().endsWith(QStringLiteral("unknown")))
                    fallback = tile;
            }
            // No permission plug-in answers here, so the alerts guard fails and shows the fallback.
            QVERIFY(fallback);
            click(fallback);
            QTRY_COMPARE(home->shownTab(), int(HomeTabId::protect));
            QTRY_VERIFY(!panel);
        }
        setPlatformMessenger(nullptr);
        PreferenceStore::setInstance(nullptr);
    }
};

QTEST_MAIN(TestControlPanelHome)
#include "tst_control_panel_home.moc"
