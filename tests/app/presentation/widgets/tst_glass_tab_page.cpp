#include "presentation/navigation/motion.h"
#include "presentation/widgets/glass_page.h"
#include "presentation/widgets/glass_tab_page.h"
#include "presentation/widgets/haptics.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace kav::app;

namespace {

// A tab page with three labelled tabs, shown at a phone-like size, recording haptics and search.
struct Fixture {
    explicit Fixture(bool showSearch = true, bool embedded = false, bool withFab = false)
    {
        Haptics::setListener([this](Haptics::Kind kind) { haptics << kind; });
        QList<GlassTab> tabs;
        for (const char *name : {"Overview", "Threats", "History"}) {
            auto *child = new QLabel(QString::fromLatin1(name));
            child->setObjectName(QString::fromLatin1(name));
            pages << child;
            tabs << GlassTab{QString::fromLatin1(name), QStringLiteral("shield_check"), child};
        }
        GlassTabPage::Options options;
        options.onSearchChanged = [this](const QString &text) { searches << text; };
        options.embedded = embedded;
        if (withFab) {
            fab = new QPushButton(QStringLiteral("+"));
            fab->setFixedSize(56, 56);
            options.floatingActionButton = fab;
        }
        page = new GlassTabPage(QStringLiteral("Link Protection"), tabs, showSearch, options);
        page->resize(420, 800);
        page->show();
    }
    ~Fixture()
    {
        delete page;
        Haptics::setListener({});
    }

    void tapItem(int index) { QTest::mouseClick(page->tabItems().at(index), Qt::LeftButton); }
    // The tab whose page fills the view now.
    int shownPage() const
    {
        for (int i = 0; i < pages.size(); ++i)
            if (pages[i]->isVisible() && pages[i]->x() == 0)
                return i;
        return -1;
    }

    QPointer<GlassTabPage> page;
    QList<QWidget *> pages;
    QPushButton *fab = nullptr;
    QList<Haptics::Kind> haptics;
    QStringList searches;
};

} // namespace

class TestGlassTabPage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { setAnimationsEnabled(false); }

    void opensOnFirstTab()
    {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(f.page));
        QCOMPARE(f.page->currentIndex(), 0);
        QCOMPARE(f.shownPage(), 0);
        QVERIFY(f.page->tabItems().at(0)->isSelected());
        QVERIFY(!f.page->isSearchOpen());
    }

    void switchesTabs_data()
    {
        QTest::addColumn<bool>("byCode");
        QTest::newRow("tap on the bar item") << false;
        QTest::newRow("animateToTab") << true;
    }
    void switchesTabs()
    {
        QFETCH(bool, byCode);
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(f.page));
        QSignalSpy changed(f.page.data(), &GlassTabPage::currentIndexChanged);
        const auto select = [&](int index) {
            if (byCode)
                GlassTabPage::animateToTab(GlassTabPageKey(f.page), index);
            else
                f.tapItem(index);
        };
        select(2);
        QCOMPARE(f.page->currentIndex(), 2);
        QCOMPARE(f.shownPage(), 2);
        QVERIFY(f.page->tabItems().at(2)->isSelected());
        QVERIFY(!f.page->tabItems().at(0)->isSelected());
        QCOMPARE(f.haptics, QList<Haptics::Kind>({Haptics::Kind::SelectionClick}));

        // The current tab again: nothing at all.
        select(2);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(f.haptics.size(), 1);
        QCOMPARE(f.shownPage(), 2);
    }

    void animateToTabIgnoresBadIndexAndMissingPage()
    {
        GlassTabPageKey key;
        GlassTabPage::animateToTab(key, 1); // never built: nothing happens
        {
            Fixture f;
            key = f.page;
            f.page->animateToTab(7);
            f.page->animateToTab(-1);
            QCOMPARE(f.page->currentIndex(), 0);
        }
        QVERIFY(key.isNull());
        GlassTabPage::animateToTab(key, 1);
    }

    void searchReportsTextAndClearsOnClose()
    {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(f.page));
        QVERIFY(f.page->tabPill()->isVisible());
        QTest::mouseClick(f.page->searchButton(), Qt::LeftButton);
        QVERIFY(f.page->isSearchOpen());
        QVERIFY(!f.page->tabPill()->isVisible());
        QVERIFY(f.page->collapsedTabButton()->isVisible());
        QVERIFY(f.page->searchField()->isVisible());
        QCOMPARE(f.page->searchField()->placeholderText(), QStringLiteral("Search..."));
        QTRY_VERIFY(f.page->searchField()->hasFocus());

        QTest::keyClicks(f.page->searchField(), QStringLiteral("ph"));
        QCOMPARE(f.searches, QStringList({QStringLiteral("p"), QStringLiteral("ph")}));

        QTest::mouseClick(f.page->searchCloseButton(), Qt::LeftButton);
        QVERIFY(!f.page->isSearchOpen());
        QVERIFY(f.page->tabPill()->isVisible());
        QCOMPARE(f.searches.last(), QString());
        QCOMPARE(f.page->searchText(), QString());
        QCOMPARE(f.haptics, QList<Haptics::Kind>({Haptics::Kind::MediumImpact, Haptics::Kind::MediumImpact}));

        // Closing an empty search still reports "", this time through the collapsed tab button.
        f.searches.clear();
        QTest::mouseClick(f.page->searchButton(), Qt::LeftButton);
        QCOMPARE(f.page->searchText(), QString());
        QTest::mouseClick(f.page->collapsedTabButton(), Qt::LeftButton);
        QCOMPARE(f.searches, QStringList({QString()}));
    }

    void tabSwitchWhileSearchIsOpen()
    {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(f.page));
        f.page->toggleSearch();
        f.page->animateToTab(1);
        QCOMPARE(f.page->currentIndex(), 1);
        QCOMPARE(f.shownPage(), 1);
        QVERIFY(f.page->isSearchOpen());
        QVERIFY(!f.page->tabPill()->isVisible());
    }

    void withoutSearchThePillTakesTheWholeBar()
    {
        Fixture f(false);
        QVERIFY(QTest::qWaitForWindowExposed(f.page));
        QVERIFY(!f.page->searchButton());
        QVERIFY(!f.page->searchField());
        QCOMPARE(f.page->tabPill()->width(), f.page->tabBar()->width());
        f.page->toggleSearch();
        QVERIFY(!f.page->isSearchOpen());
    }

    void layouts_data()
    {
        QTest::addColumn<bool>("embedded");
        QTest::newRow("standalone") << false;
        QTest::newRow("embedded") << true;
    }
    void layouts()
    {
        QFETCH(bool, embedded);
        Fixture f(true, embedded, true);
        QVERIFY(QTest::qWaitForWindowExposed(f.page));
        GlassPage *frame = f.page->frame();
        QVERIFY(frame);
        QCOMPARE(frame->isEmbedded(), embedded);
        QCOMPARE(frame->titlePill() != nullptr, !embedded);

        QWidget *bar = f.page->tabBar();
        QWidget *body = f.pages.first()->parentWidget()->parentWidget(); // pages view -> tab body
        const QRect barInBody(bar->mapTo(body, QPoint(0, 0)), bar->size());
        const QRect pagesInBody(f.page->pagesView()->mapTo(body, QPoint(0, 0)), f.page->pagesView()->size());
        QCOMPARE(bar->height(), GlassTabPage::kBarHeight);
        QCOMPARE(barInBody.left(), 16);
        QCOMPARE(barInBody.width(), body->width() - 32);
        if (embedded) {
            QCOMPARE(barInBody.top(), 4);
            QCOMPARE(pagesInBody.top(), 4 + GlassTabPage::kBarHeight + 12);
            QCOMPARE(pagesInBody.bottom(), body->height() - 1);
        } else {
            QCOMPARE(body->height() - (barInBody.bottom() + 1), 12);
            QCOMPARE(pagesInBody.top(), 0);
            QCOMPARE(body->height() - (pagesInBody.bottom() + 1), GlassTabPage::kBarSpacer);
        }
        const QRect fab(f.fab->mapTo(body, QPoint(0, 0)), f.fab->size());
        QCOMPARE(body->width() - (fab.right() + 1), 20);
        QCOMPARE(body->height() - (fab.bottom() + 1), embedded ? 16 : 88);
    }
};

QTEST_MAIN(TestGlassTabPage)
#include "tst_glass_tab_page.moc"
