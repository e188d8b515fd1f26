#include "presentation/kit/feature_screen.h"
#include "presentation/kit/form.h"
#include "presentation/kit/list_detail.h"
#include "presentation/kit/state_view.h"
#include "presentation/navigation/navigator.h"
#include "presentation/widgets/brand_button.h"
#include "presentation/widgets/pressable.h"
#include "support/await.h"

#include <QCoro/QCoroSignal>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <stdexcept>

using namespace kav::app;

namespace {

class FakeProvider : public QObject {
    Q_OBJECT
public:
    QCoro::Task<> init()
    {
        ++starts;
        co_return;
    }
    int starts = 0;
Q_SIGNALS:
    void changed();
};

// A screen with one tab that counts its renders.
class CountingScreen : public FeatureScreen {
public:
    explicit CountingScreen(FakeProvider &provider) : FeatureScreen(QStringLiteral("CountingScreen"))
    {
        setUpTabs(QStringLiteral("Counting"), {{QStringLiteral("One"), QStringLiteral("list")}}, true);
        watch(provider);
        startProvider(provider, &FakeProvider::init, "FakeProvider.init");
    }
    using FeatureScreen::act;
    using FeatureScreen::requestRender;

protected:
    void render() override { tab(0).clear(); }
};

QWidget *plainPage(const QString &name)
{
    auto *page = new QWidget;
    page->setObjectName(name);
    return page;
}

} // namespace

class TestScreenKit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void stateViewStates()
    {
        StateView view;
        QCOMPARE(view.property("viewState").toString(), QStringLiteral("loading"));
        int retries = 0;
        view.showError(QStringLiteral("Failed to load: offline"), [&] { ++retries; });
        QCOMPARE(view.state(), ViewState::error);
        QCOMPARE(view.property("viewMessage").toString(), QStringLiteral("Failed to load: offline"));
        auto *retry = view.findChild<BrandButton *>(QStringLiteral("stateRetry"));
        QVERIFY(retry);
        QCOMPARE(retry->label(), QStringLiteral("Retry"));
        QVERIFY(retry->focusPolicy() & Qt::TabFocus);
        view.show();
        retry->setFocus();
        QTest::keyClick(retry, Qt::Key_Space);
        QCOMPARE(retries, 1);

        view.showUnavailable(QStringLiteral("netsh is missing on this system"));
        QCOMPARE(view.property("viewState").toString(), QStringLiteral("unavailable"));
        QVERIFY(!view.findChild<BrandButton *>(QStringLiteral("stateRetry"), Qt::FindDirectChildrenOnly));

        view.showEmpty(QStringLiteral("history"), QStringLiteral("Nothing yet"), QStringLiteral("Run one"));
        QCOMPARE(view.property("viewState").toString(), QStringLiteral("empty"));

        QPointer<QWidget> content = new QWidget;
        view.showContent(content);
        QCOMPARE(view.content(), content.data());
        QCOMPARE(view.property("viewState").toString(), QStringLiteral("content"));
        view.showLoading();
        QTRY_VERIFY(!content); // the old content is deleted
    }

    void stateViewTextsWrapInTheirWidth_data()
    {
        QTest::addColumn<int>("state"); // 0 empty, 1 error, 2 unavailable
        QTest::newRow("empty") << 0;
        QTest::newRow("error") << 1;
        QTest::newRow("unavailable") << 2;
    }

    void stateViewTextsWrapInTheirWidth()
    {
        // A long text in a narrow view wraps across the width it is given and gets the height of all
        // its lines (an aligned label was given its one-line width and cut).
        QFETCH(int, state);
        const QString longText =
            QStringLiteral("Items you quarantine from the Persistence tab will appear here "
                           "once a scan has found one and you chose to disable it.");
        QWidget frame;
        auto *layout = new QVBoxLayout(&frame);
        auto *view = new StateView;
        layout->addWidget(view);
        layout->addStretch(1);
        if (state == 0)
            view->showEmpty(QStringLiteral("history"), QStringLiteral("No Quarantined Items"), longText);
        else if (state == 1)
            view->showError(longText);
        else
            view->showUnavailable(longText);
        frame.resize(320, 900);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QLabel *message = nullptr;
        for (QLabel *label : view->findChildren<QLabel *>())
            if (label->text().contains(QStringLiteral("quarantine from")))
                message = label;
        QVERIFY(message);
        QTRY_VERIFY(message->height() >= message->heightForWidth(message->width()));
        QVERIFY(message->width() > 200); // the notice's width, not one line's
    }

    void tabWithABodyOfItsOwn()
    {
        // A tab page widget sits beside the scrolling columns; the columns keep their indexes.
        class TwoTabs : public FeatureScreen {
        public:
            explicit TwoTabs(QWidget *own) : FeatureScreen(QStringLiteral("TwoTabs"))
            {
                setUpTabs(QStringLiteral("Two"),
                          {{QStringLiteral("Own"), QStringLiteral("list"), own},
                           {QStringLiteral("Column"), QStringLiteral("list")}},
                          false);
            }
            Column &second() { return tab(1); }

        protected:
            void render() override {}
        };
        QPointer<QWidget> own = plainPage(QStringLiteral("ownTab"));
        {
            TwoTabs screen(own);
            QCOMPARE(screen.tabPage()->tab(0).child, own.data());
            QCOMPARE(screen.tabPage()->tab(1).child, screen.second().widget());
            screen.second().add(plainPage(QStringLiteral("inColumn")));
            QVERIFY(screen.second().content()->findChild<QWidget *>(QStringLiteral("inColumn")));
        }
        QVERIFY(!own); // taken over with the page
    }

    void tenChangesRenderOnce()
    {
        FakeProvider provider;
        CountingScreen screen(provider);
        const int before = screen.renderCount();
        for (int i = 0; i < 10; ++i)
            Q_EMIT provider.changed();
        QCOMPARE(screen.renderCount(), before); // not during the current event
        QCoreApplication::processEvents();
        QCOMPARE(screen.renderCount(), before + 1);
    }

    void providerStartsAfterFirstTurn()
    {
        FakeProvider provider;
        {
            CountingScreen screen(provider);
            QCOMPARE(provider.starts, 0);
            QCoreApplication::processEvents();
            QCOMPARE(provider.starts, 1);
        }
        {
            auto *gone = new CountingScreen(provider);
            delete gone;
            QCoreApplication::processEvents();
            QCOMPARE(provider.starts, 1); // the screen went before its first turn
        }
    }

    void actionOutlivingTheScreen()
    {
        Navigator navigator;
        navigator.resize(420, 800);
        navigator.setHome(plainPage(QStringLiteral("home")));
        navigator.show();
        FakeProvider provider;
        auto *screen = new CountingScreen(provider);
        navigator.push(screen);
        QCoreApplication::processEvents();
        QSignalSpy gate(&provider, &FakeProvider::changed);
        screen->act(
            provider,
            [&provider](FakeProvider &) -> QCoro::Task<> {
                co_await qCoro(&provider, &FakeProvider::changed);
                throw std::runtime_error("lost");
            },
            "Test.action");
        delete screen;
        Q_EMIT provider.changed(); // the action goes on and fails without a screen
        QCoreApplication::processEvents();
        QVERIFY(navigator.snackBars()->currentText().isEmpty());
    }

    void failureShownOnceThenRender()
    {
        Navigator navigator;
        navigator.resize(420, 800);
        navigator.setHome(plainPage(QStringLiteral("home")));
        navigator.show();
        FakeProvider provider;
        auto *screen = new CountingScreen(provider);
        navigator.push(screen);
        QCoreApplication::processEvents();
        const int before = screen->renderCount();
        screen->act(
            provider,
            [](FakeProvider &) -> QCoro::Task<> {
                throw std::runtime_error("offline");
                co_return;
            },
            "Test.action", QStringLiteral("Failed to run: "));
        QCoreApplication::processEvents();
        QCOMPARE(navigator.snackBars()->currentText(), QStringLiteral("Failed to run: offline"));
        QCOMPARE(screen->renderCount(), before + 1);
    }

    void escapeClosesSearchFirst()
    {
        Navigator navigator;
        navigator.resize(420, 800);
        navigator.setHome(plainPage(QStringLiteral("home")));
        navigator.show();
        FakeProvider provider;
        auto *screen = new CountingScreen(provider);
        navigator.push(screen, QStringLiteral("counting"));
        QTRY_COMPARE(navigator.routeCount(), 2);
        screen->tabPage()->toggleSearch();
        QVERIFY(screen->tabPage()->isSearchOpen());
        QLineEdit *field = screen->tabPage()->searchField();
        QTest::keyClick(field, Qt::Key_Escape);
        QVERIFY(!screen->tabPage()->isSearchOpen());
        QCOMPARE(navigator.routeCount(), 2);
        QTest::keyClick(screen->tabPage(), Qt::Key_Escape);
        QTRY_COMPARE(navigator.routeCount(), 1);
    }

    void listDetailByWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("pane");
        QTest::newRow("narrow") << 420 << false;
        QTest::newRow("wide") << 1200 << true;
    }

    void listDetailByWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, pane);
        Navigator navigator;
        navigator.resize(width, 800);
        navigator.setHome(plainPage(QStringLiteral("home")));
        navigator.show();
        auto *list = new ListDetail(QStringLiteral("Choose an item"));
        navigator.push(list, QStringLiteral("list"));
        list->addRow(
            {QStringLiteral("First"), QStringLiteral("one"), {}, Qt::red, QStringLiteral("High"), {}},
            [] { return new QWidget; });
        QTRY_COMPARE(list->isWide(), pane);
        QVERIFY(!list->paneDetail());
        Pressable *row = list->rows().first();
        QCOMPARE(row->accessibleName(), QStringLiteral("First, one"));
        row->setFocus();
        QTest::keyClick(row, Qt::Key_Return);
        QCoreApplication::processEvents();
        if (pane) {
            QVERIFY(list->paneDetail());
            QCOMPARE(navigator.routeNames().size(), 2);
        } else {
            QTRY_COMPARE(navigator.topRouteName(), QStringLiteral("list_detail"));
            QTest::keyClick(navigator.topRouteWidget(), Qt::Key_Escape);
            QTRY_COMPARE(navigator.topRouteName(), QStringLiteral("list"));
        }
    }

    void formValidatesThenSubmits()
    {
        int runs = 0;
        bool fail = true;
        bool succeeded = false;
        Form form(
            QStringLiteral("Save"),
            [&]() -> QCoro::Task<> {
                ++runs;
                if (fail)
                    throw std::runtime_error("refused");
                co_return;
            },
            [&] { succeeded = true; }, QStringLiteral("Failed to save: "));
        auto *name = form.addField(new FormField(QStringLiteral("Name"), {}, [](const QString &value) {
            return value.trimmed().isEmpty() ? QStringLiteral("Enter a name") : QString();
        }));
        form.show();
        name->edit()->setFocus();
        QTest::keyClick(name->edit(), Qt::Key_Return);
        QCOMPARE(runs, 0);
        QCOMPARE(name->error(), QStringLiteral("Enter a name"));

        QTest::keyClicks(name->edit(), QStringLiteral("Ada"));
        QVERIFY(name->error().isEmpty()); // cleared on editing
        QTest::keyClick(name->edit(), Qt::Key_Return);
        QTRY_VERIFY(!form.isRunning());
        QCOMPARE(runs, 1);
        QCOMPARE(form.message(), QStringLiteral("Failed to save: refused"));
        QVERIFY(!succeeded);

        fail = false;
        form.submit();
        QTRY_VERIFY(succeeded);
        QVERIFY(form.message().isEmpty());
        QVERIFY(!form.submitButton()->isLoading());
    }
};

QTEST_MAIN(TestScreenKit)
#include "tst_screen_kit.moc"
