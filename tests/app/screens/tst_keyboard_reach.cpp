// Every page a user reaches from the home shell, used from the keyboard alone: the tabs of both app
// modes (and the tabs inside them), the feature drawer's entries, the settings hub's tiles, the
// Security Center's actions and the scan pages. On each page Tab must visit every visible, enabled
// control, each with a name for assistive technology, never resting on a hidden widget or on the
// page itself; Escape leaves a pushed page.
//
// The pages are found, not listed: a new drawer entry, tab or action is walked as soon as it exists.
#include "support/await.h"
#include "support/fake_backend.h"
#include "support/sample_routes.h"

#include "core/platform_messenger.h"
#include "core/preference_store.h"
#include "models/security/scan_finding.h"
#include "models/settings/settings_keys.h"
#include "platform/secure_storage.h"
#include "presentation/navigation/motion.h"
#include "presentation/navigation/navigator.h"
#include "presentation/widgets/glass_tab_page.h"
#include "presentation/widgets/pressable.h"
#include "providers/settings_provider.h"
#include "root/anti_spyware_app.h"
#include "screens/home/home_screen.h"
#include "screens/scan/privacy_check_screen.h"
#include "screens/scanning_screen.h"
#include "screens/security_center_screen.h"
#include "services/api/api_config.h"
#include "services/api/kavandor_api_client.h"
#include "widgets/home/feature_drawer.h"
#include "widgets/settings/settings_widgets.h"

#include <kavengine/channels.h>

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

using namespace kav::app;

namespace {

// A control the user can operate: buttons and pressables, text fields, drop-down lists, sliders, and
// any widget that shows the pointing hand (a tap target of its own).
bool isControl(QWidget *w)
{
    if (qobject_cast<QScrollBar *>(w))
        return false;
    QWidget *parent = w->parentWidget();
    if (qobject_cast<QLineEdit *>(parent))
        return false; // a field's own clear and action buttons
    if (qobject_cast<QLineEdit *>(w) &&
        (qobject_cast<QComboBox *>(parent) || qobject_cast<QAbstractSpinBox *>(parent)))
        return false; // the field of a drop-down list or spin box is reached through it
    if (qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) ||
        qobject_cast<QAbstractSlider *>(w) || qobject_cast<QAbstractSpinBox *>(w))
        return true;
    return w->testAttribute(Qt::WA_SetCursor) && w->cursor().shape() == Qt::PointingHandCursor;
}

bool isShown(QWidget *w)
{
    return w->isVisible() && w->isEnabled() && w->width() > 0 && w->height() > 0;
}

QString describe(QWidget *w)
{
    QString text;
    if (auto *button = qobject_cast<QAbstractButton *>(w))
        text = button->text();
    return QStringLiteral("%1 '%2' \"%3\"")
        .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), text.left(30));
}

// Whether the middle of `w` shows something else (a floating bar over it, or the scroll area around it
// when it was left out of view).
QWidget *coveringOf(QWidget *w)
{
    QWidget *window = w->window();
    return window->childAt(w->mapTo(window, w->rect().center()));
}

bool isCovered(QWidget *w)
{
    QWidget *shown = coveringOf(w);
    return shown && shown != w && !w->isAncestorOf(shown);
}

bool hasName(QWidget *w)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
    if (iface && !iface->text(QAccessible::Name).trimmed().isEmpty())
        return true;
    if (auto *field = qobject_cast<QLineEdit *>(w))
        return !field->placeholderText().isEmpty();
    return false;
}

void tab(Qt::Key key = Qt::Key_Tab)
{
    QWidget *target =
        QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    if (target)
        QTest::keyClick(target, key);
}

void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(20);
    }
}

} // namespace

class TestKeyboardReach : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        setAnimationsEnabled(false);
        PreferenceStore::setInstance(&m_store);
        SecureStorage::setInstance(&m_secure);
        setPlatformMessenger(&m_messenger);
        kav::test::serveSampleRoutes(m_backend, m_samples);
        m_store.setBool(QLatin1String(settings_keys::onboardingComplete), true);
        m_store.setBool(QLatin1String(settings_keys::permissionsPrimed), true);
        // The shell is what is walked here: the first automatic check, which nothing holds back on
        // this desktop, would cover it with its scan page.
        m_store.setBool(QLatin1String(settings_keys::firstCheckDone), true);
        m_store.setBool(QLatin1String(settings_keys::apiCustom), true);
        m_store.setString(QLatin1String(settings_keys::apiUrl), m_backend.baseUrl().toString());
        m_store.setBool(QLatin1String(settings_keys::apiWebSocket), false);
        ApiConfig::baseUrl = m_backend.baseUrl().toString();
        kav::test::await(KavandorApiClient::instance().init(m_backend.baseUrl().toString()));
    }

    void cleanupTestCase()
    {
        KavandorApiClient::resetInstance();
        setPlatformMessenger(nullptr);
        SecureStorage::setInstance(nullptr);
        PreferenceStore::setInstance(nullptr);
    }

    void everyPageReachedByTab_data()
    {
        // KAV_TEST_MODE picks one mode (ctest runs the two as tests of their own, side by side).
        const QByteArray only = qgetenv("KAV_TEST_MODE");
        QTest::addColumn<int>("mode");
        if (only.isEmpty() || only == "guard")
            QTest::newRow("guard") << int(AppMode::guard);
        if (only.isEmpty() || only == "pro")
            QTest::newRow("pro") << int(AppMode::pro);
    }
    void everyPageReachedByTab()
    {
        QFETCH(int, mode);
        m_problems.clear();
        m_pages = 0;
        AntiSpywareApp app;
        app.resize(1280, 860);
        app.show();
        app.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&app));
        QTRY_VERIFY(app.findChild<HomeScreen *>());
        auto *home = app.findChild<HomeScreen *>();
        kav::test::await(home->settings().setAppMode(AppMode(mode)));
        settle();
        m_navigator = app.navigator();

        const QList<int> tabs = home->tabIds();
        for (int id : tabs) {
            home->selectTab(id);
            settle();
            closeModals();
            const QString name = QStringLiteral("tab %1").arg(id);
            walkWithInnerTabs(home, name);
            // The settings hub's tiles that lead to a page, and the Security Center's actions.
            openEach<SettingsLinkTile>(home->tabContent(), name,
                                       [](SettingsLinkTile *t) { return t->isTappable() && t->hasArrow(); });
            if (auto *center = qobject_cast<SecurityCenterScreen *>(home->tabContent()))
                openEach<Pressable>(center, name,
                                    [](Pressable *p) { return !qobject_cast<SettingsSwitch *>(p); });
            for (auto *center : home->tabContent()->findChildren<SecurityCenterScreen *>())
                openEach<Pressable>(center, name,
                                    [](Pressable *p) { return !qobject_cast<SettingsSwitch *>(p); });
        }

        // The drawer, entry by entry, opened with the keyboard.
        home->selectTab(tabs.first());
        settle();
        closeModals();
        home->openDrawer();
        QStringList titles;
        for (DrawerItem *item : home->drawer()->findChildren<DrawerItem *>())
            titles << item->entry().title;
        QVERIFY(!titles.isEmpty());
        QTest::keyClick(home->drawer(), Qt::Key_Escape);
        settle();
        for (const QString &title : titles) {
            home->openDrawer();
            settle();
            DrawerItem *item = nullptr;
            for (DrawerItem *candidate : home->drawer()->findChildren<DrawerItem *>())
                if (candidate->entry().title == title)
                    item = candidate;
            QVERIFY2(item, qPrintable(title));
            item->setFocus(Qt::TabFocusReason);
            QTest::keyClick(item, Qt::Key_Return);
            settle();
            if (m_navigator->routeCount() < 2) {
                m_problems << QStringLiteral("drawer '%1': Enter opened no page").arg(title);
                continue;
            }
            walkPushed(QStringLiteral("drawer '%1'").arg(title));
        }

        // The scan pages, pushed by the shell's checks, shown with the reason their check could not run.
        const auto cannotRun = [](DeviceScanService::ProgressCallback) -> QCoro::Task<QList<QVariantMap>> {
            throw DeviceScanUnavailableException();
            co_return {};
        };
        const QList<std::pair<QString, std::function<QWidget *()>>> scanPages{
            {QStringLiteral("privacy check"), [&] { return new PrivacyCheckScreen(cannotRun); }},
            {QStringLiteral("scanning"), [&] { return new ScanningScreen(cannotRun); }},
        };
        for (const auto &[title, make] : scanPages) {
            m_navigator->push(make());
            settle();
            walkPushed(QStringLiteral("scan page '%1'").arg(title));
        }

        qInfo("%d pages walked", m_pages);
        QVERIFY2(m_pages > int(tabs.size()), "only the tabs were walked");
        QVERIFY2(m_problems.isEmpty(), qPrintable(m_problems.join(QLatin1Char('\n'))));
    }

    // Every page the drawer opens whose tab page has a search: the first Escape in the search field
    // closes the search and keeps the page, the next one leaves it.
    void searchClosesBeforeThePageGoes_data() { everyPageReachedByTab_data(); }
    void searchClosesBeforeThePageGoes()
    {
        QFETCH(int, mode);
        m_problems.clear();
        AntiSpywareApp app;
        app.resize(1280, 860);
        app.show();
        app.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&app));
        QTRY_VERIFY(app.findChild<HomeScreen *>());
        auto *home = app.findChild<HomeScreen *>();
        kav::test::await(home->settings().setAppMode(AppMode(mode)));
        settle();
        m_navigator = app.navigator();
        closeModals();
        home->openDrawer();
        QStringList titles;
        for (DrawerItem *item : home->drawer()->findChildren<DrawerItem *>())
            titles << item->entry().title;
        QTest::keyClick(home->drawer(), Qt::Key_Escape);
        settle();
        int searched = 0;
        for (const QString &title : titles) {
            home->openDrawer();
            settle();
            DrawerItem *item = nullptr;
            for (DrawerItem *candidate : home->drawer()->findChildren<DrawerItem *>())
                if (candidate->entry().title == title)
                    item = candidate;
            QVERIFY2(item, qPrintable(title));
            item->setFocus(Qt::TabFocusReason);
            QTest::keyClick(item, Qt::Key_Return);
            settle();
            const int routes = m_navigator->routeCount();
            GlassTabPage *page = nullptr;
            if (routes > 1)
                for (GlassTabPage *candidate : m_navigator->topRouteWidget()->findChildren<GlassTabPage *>())
                    if (candidate->isVisible() && candidate->showsSearch() && candidate->searchButton())
                        page = candidate;
            if (page) {
                ++searched;
                const QString name = QStringLiteral("drawer '%1'").arg(title);
                // Escape with the focus in the search field, then on the next stop of the open search.
                for (bool inField : {false, true}) {
                    const QString where = name + (inField ? QStringLiteral(", in the field")
                                                          : QStringLiteral(", after Tab from the field"));
                    QWidget *button = page->searchButton();
                    button->setFocus(Qt::TabFocusReason);
                    QTest::keyClick(button, Qt::Key_Space);
                    settle();
                    if (QApplication::focusWidget() != page->searchField())
                        m_problems << where + QStringLiteral(": the opened search does not hold the focus");
                    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("zz"));
                    if (!inField)
                        tab();
                    tab(Qt::Key_Escape);
                    settle();
                    if (m_navigator->routeCount() != routes) {
                        m_problems << where + QStringLiteral(": the first Escape left the page");
                        break;
                    }
                    if (page->isSearchOpen() || !page->searchText().isEmpty())
                        m_problems << where + QStringLiteral(": the first Escape left the search open");
                    else if (QApplication::focusWidget() != page->searchButton())
                        m_problems << where + QStringLiteral(": the closed search did not give the focus "
                                                             "back to its button");
                }
                tab(Qt::Key_Escape);
                settle();
                if (m_navigator->routeCount() >= routes)
                    m_problems << name + QStringLiteral(": the next Escape did not leave the page");
            }
            while (m_navigator->routeCount() > 1)
                m_navigator->pop();
            settle();
        }
        QVERIFY2(searched >= 2, "fewer than two pages with a search were found");
        QVERIFY2(m_problems.isEmpty(), qPrintable(m_problems.join(QLatin1Char('\n'))));
    }

private:
    // Sheets and dialogs the shell opened on its own (the first check's coverage warning) are closed
    // with Escape, as a user would.
    void closeModals()
    {
        for (int i = 0;
             i < 5 && m_navigator->routeCount() > 1 && m_navigator->topRouteKind() != RouteKind::Page; ++i) {
            const int before = m_navigator->routeCount();
            QWidget *top = m_navigator->topRouteWidget();
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : top, Qt::Key_Escape);
            settle();
            if (m_navigator->routeCount() >= before) {
                m_problems << QStringLiteral("Escape did not close the %1 over the shell")
                                  .arg(QString::fromLatin1(top->metaObject()->className()));
                m_navigator->pop();
            }
        }
    }

    // Walks `scope`, and each tab of a tab page inside it.
    void walkWithInnerTabs(QWidget *scope, const QString &name)
    {
        walk(scope, name);
        for (GlassTabPage *page : scope->findChildren<GlassTabPage *>()) {
            if (!page->isVisible())
                continue;
            QPointer<GlassTabPage> guard(page);
            const int count = page->tabCount();
            for (int i = 1; i < count && guard; ++i) {
                page->animateToTab(i);
                settle();
                walk(scope, QStringLiteral("%1, inner tab %2").arg(name).arg(i));
            }
            if (guard) {
                page->animateToTab(0);
                settle();
            }
        }
    }

    // Taps every `T` of `scope` that `opens` accepts; a pushed page is walked and left with Escape, a
    // sheet or dialog closed with Escape.
    template<typename T, typename Pred> void openEach(QWidget *scope, const QString &where, Pred opens)
    {
        QList<QPointer<T>> targets;
        for (T *t : scope->findChildren<T *>())
            if (isShown(t) && opens(t))
                targets << t;
        for (const QPointer<T> &target : targets) {
            if (!target || !isShown(target))
                continue;
            const int before = m_navigator->routeCount();
            const QString name = QStringLiteral("%1 > %2").arg(where, describe(target));
            QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
            settle();
            if (m_navigator->routeCount() <= before)
                continue;
            if (m_navigator->topRouteKind() == RouteKind::Page) {
                walkPushed(name);
            } else {
                tab(Qt::Key_Escape);
                settle();
                if (m_navigator->routeCount() != before)
                    m_problems << name + QStringLiteral(": Escape left the sheet or dialog open");
            }
            while (m_navigator->routeCount() > before)
                m_navigator->pop();
            settle();
        }
    }

    void walkPushed(const QString &name)
    {
        const int before = m_navigator->routeCount();
        walkWithInnerTabs(m_navigator->topRouteWidget(), name);
        tab(Qt::Key_Escape);
        settle();
        if (m_navigator->routeCount() >= before)
            m_problems << name + QStringLiteral(": Escape did not leave the page");
        while (m_navigator->routeCount() > 1 && m_navigator->routeCount() >= before)
            m_navigator->pop();
        settle();
    }

    // Presses Tab round `scope` and notes every control it missed, every stop without a name and every
    // stop on a hidden widget.
    void walk(QWidget *scope, const QString &name)
    {
        ++m_pages;
        QList<QPointer<QWidget>> controls;
        for (QWidget *w : scope->findChildren<QWidget *>())
            if (isShown(w) && w->window() == scope->window() && isControl(w))
                controls << w;
        QSet<QWidget *> reached;
        // A passing message is not part of the page.
        m_navigator->hideCurrentSnackBar();
        settle();
        if (QWidget *focus = QApplication::focusWidget())
            focus->clearFocus();
        scope->window()->activateWindow();
        const int limit = 2 * int(controls.size()) + 20;
        QWidget *first = nullptr;
        for (int i = 0; i < limit; ++i) {
            tab();
            QWidget *w = QApplication::focusWidget();
            if (!w)
                break;
            if (w == first)
                break;
            if (!first)
                first = w;
            QCoreApplication::processEvents();
            if (!w->isVisible())
                m_problems << QStringLiteral("%1: focus on a hidden %2").arg(name, describe(w));
            else if (isCovered(w))
                m_problems << QStringLiteral("%1: focus on %2, which lies under %3")
                                  .arg(name, describe(w), describe(coveringOf(w)));
            else if (!hasName(w))
                m_problems << QStringLiteral("%1: no accessible name on %2").arg(name, describe(w));
            reached.insert(w);
        }
        for (const QPointer<QWidget> &control : controls) {
            if (!control)
                continue;
            QWidget *stop = control->focusProxy() ? control->focusProxy() : control.data();
            // A tapped row whose switch or button inside is the Tab stop counts as reached.
            const bool inside = std::any_of(reached.cbegin(), reached.cend(),
                                            [&control](QWidget *r) { return control->isAncestorOf(r); });
            if (!reached.contains(stop) && !reached.contains(control) && !inside)
                m_problems << QStringLiteral("%1: Tab never reaches %2").arg(name, describe(control));
            else if (!hasName(control))
                m_problems << QStringLiteral("%1: no accessible name on %2").arg(name, describe(control));
        }
    }

    QTemporaryDir m_dir;
    PreferenceStore m_store{m_dir.filePath(QStringLiteral("prefs.json"))};
    InMemorySecureStorage m_secure;
    kav::engine::BinaryMessenger m_messenger;
    kav::test::FakeBackend m_backend;
    kav::devbackend::SampleBackend m_samples;
    Navigator *m_navigator = nullptr;
    QStringList m_problems;
    int m_pages = 0;
};

QTEST_MAIN(TestKeyboardReach)
#include "tst_keyboard_reach.moc"
