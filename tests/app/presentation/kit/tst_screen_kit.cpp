#include "presentation/kit/feature_screen.h"
#include "presentation/kit/form.h"
#include "presentation/kit/layout.h"
#include "presentation/kit/list_detail.h"
#include "presentation/kit/state_view.h"
#include "presentation/kit/text_area.h"
#include "presentation/kit/tint_button.h"
#include "presentation/navigation/motion.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_colors.h"
#include "presentation/theme/app_theme.h"
#include "presentation/widgets/brand_button.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/duotone_icon.h"
#include "presentation/widgets/glass_tab_page.h"
#include "presentation/widgets/pressable.h"
#include "support/await.h"

#include <QApplication>
#include <QClipboard>
#include <QCoro/QCoroSignal>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>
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

// A page with a footer bar under its scrolling column.
class FooterScreen : public FeatureScreen {
public:
    explicit FooterScreen(QWidget *footer) : FeatureScreen(QStringLiteral("FooterScreen"))
    {
        setUpPage(QStringLiteral("Footer"), footer);
    }
    using FeatureScreen::body;

protected:
    void render() override {}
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

        QCOMPARE(view.property("viewTitle").toString(), QString());

        // A titled failure shows its title over the message, and an action may name its own button.
        const auto shownTexts = [&view] {
            QStringList texts;
            for (const BrandTextLabel *label : view.findChildren<BrandTextLabel *>())
                if (label->isVisibleTo(&view))
                    texts << label->plainText();
            return texts;
        };
        view.showError(
            QStringLiteral("Failed to load: offline"), [&] { ++retries; },
            QStringLiteral("Graph Unavailable"));
        QCOMPARE(view.property("viewTitle").toString(), QStringLiteral("Graph Unavailable"));
        QCOMPARE(view.property("viewMessage").toString(), QStringLiteral("Failed to load: offline"));
        QTRY_COMPARE(shownTexts(), (QStringList{"Graph Unavailable", "Failed to load: offline"}));
        QCOMPARE(view.findChild<BrandButton *>(QStringLiteral("stateRetry"))->label(),
                 QStringLiteral("Retry"));
        view.showError(QStringLiteral("Could not load your passkeys."),
                       StateView::Action{QStringLiteral("Try again"), [&] { ++retries; }});
        QCOMPARE(view.property("viewTitle").toString(), QString());
        QTRY_COMPARE(shownTexts(), QStringList{"Could not load your passkeys."});
        retry = view.findChild<BrandButton *>(QStringLiteral("stateRetry"));
        QVERIFY(retry);
        QCOMPARE(retry->label(), QStringLiteral("Try again"));
        retry->setFocus();
        QTest::keyClick(retry, Qt::Key_Space);
        QCOMPARE(retries, 2);

        view.showUnavailable(QStringLiteral("netsh is missing on this system"));
        QCOMPARE(view.property("viewState").toString(), QStringLiteral("unavailable"));
        QCOMPARE(view.property("viewTitle").toString(), QStringLiteral("Not available on this system"));
        QVERIFY(!view.findChild<BrandButton *>(QStringLiteral("stateRetry"), Qt::FindDirectChildrenOnly));
        const auto iconShown = [&view] {
            for (const DuotoneIcon *icon : view.findChildren<DuotoneIcon *>())
                if (icon->isVisibleTo(&view))
                    return icon->iconName();
            return QString();
        };
        QTRY_COMPARE(iconShown(), QStringLiteral("info_circle"));
        view.showUnavailable(QStringLiteral("Tracker catalogue unavailable: offline"),
                             QStringLiteral("Tracker Catalogue Unavailable"), QStringLiteral("forbidden"));
        QCOMPARE(view.property("viewTitle").toString(), QStringLiteral("Tracker Catalogue Unavailable"));
        QTRY_COMPARE(iconShown(), QStringLiteral("forbidden"));

        view.showEmpty(QStringLiteral("history"), QStringLiteral("Nothing yet"), QStringLiteral("Run one"));
        QCOMPARE(view.property("viewState").toString(), QStringLiteral("empty"));

        QPointer<QWidget> content = new QWidget;
        view.showContent(content);
        QCOMPARE(view.content(), content.data());
        QCOMPARE(view.property("viewState").toString(), QStringLiteral("content"));
        view.showLoading();
        QTRY_VERIFY(!content); // the old content is deleted
    }

    // A long reason or title in a page column is shown whole: every line of each wrapped text has
    // its room, at a narrow and a wide page.
    void stateViewShowsLongTextsWhole_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("narrow") << 420;
        QTest::newRow("wide") << 1280;
    }
    void stateViewShowsLongTextsWhole()
    {
        QFETCH(int, width);
        Column page(Gap::md, Column::pageInsets(), false);
        auto *view = new StateView;
        page.add(view);
        page.addStretch();
        const QString reason = QStringLiteral(
            "Device scan engine is not available on this build: no scan stage could run (native channel "
            "\"com.kav.andor/system\" is not registered and the detection modules failed).");
        view->showUnavailable(reason, QStringLiteral("The check couldn't run on this device today"));
        QWidget *area = page.widget();
        area->resize(width, 860);
        area->show();
        QVERIFY(QTest::qWaitForWindowExposed(area));
        const QList<BrandTextLabel *> labels = view->findChildren<BrandTextLabel *>();
        QCOMPARE(labels.size(), 2);
        for (BrandTextLabel *label : labels) {
            QVERIFY2(label->height() >= label->heightForWidth(label->width()),
                     qPrintable(label->plainText()));
            QVERIFY(label->width() > label->fontMetrics().horizontalAdvance(QStringLiteral("The check")));
        }
        delete area;
    }

    // A text with a word longer than the page (a 5,000-character token from the backend) breaks
    // inside the word: the page keeps its width and the whole word is shown over many lines.
    void longWordWrapsWithinThePage_data()
    {
        QTest::addColumn<int>("role");
        QTest::newRow("body") << int(TextRole::body);
        QTest::newRow("title") << int(TextRole::title);
        QTest::newRow("mono") << int(TextRole::mono);
    }
    void longWordWrapsWithinThePage()
    {
        QFETCH(int, role);
        const QString word(5000, QLatin1Char('w'));
        Column page(Gap::md, Column::pageInsets(), false);
        page.add(text(word, TextRole(role)));
        page.add(centredText(word, TextRole(role)));
        page.addStretch();
        QWidget *area = page.widget();
        area->resize(420, 860);
        area->show();
        QVERIFY(QTest::qWaitForWindowExposed(area));
        QVERIFY2(area->minimumSizeHint().width() <= 420,
                 qPrintable(QString::number(area->minimumSizeHint().width())));
        const QList<BrandTextLabel *> labels = area->findChildren<BrandTextLabel *>();
        QCOMPARE(labels.size(), 2);
        for (BrandTextLabel *label : labels) {
            QVERIFY2(label->width() <= 420, qPrintable(QString::number(label->width())));
            const int lineHeight = label->fontMetrics().height();
            const int wordWidth = label->fontMetrics().horizontalAdvance(word);
            // Every line of the broken word has its room.
            QVERIFY(label->heightForWidth(label->width()) >= (wordWidth / label->width()) * lineHeight);
            QVERIFY(label->height() >= label->heightForWidth(label->width()));
        }
        delete area;
    }

    // A selectable label with a broken long run (an address, a digest) copies the text as given:
    // the break points are for the layout only.
    void brokenRunCopiesAsGiven()
    {
        const QString digest = QStringLiteral("https://example.invalid/") + QString(64, QLatin1Char('a'));
        BrandTextLabel label(digest, TextStyle{});
        label.setWordWrap(true);
        label.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        label.resize(200, 200);
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label));
        QVERIFY(label.text() != digest);
        label.setSelection(0, int(label.text().size()));
        QGuiApplication::clipboard()->clear();
        QTest::keySequence(&label, QKeySequence::Copy);
        QCOMPARE(QGuiApplication::clipboard()->text(), digest);
    }

    // The floating button is a Tab stop named for screen readers that Enter, Space and a click press.
    void floatingButtonPresses()
    {
        int presses = 0;
        std::unique_ptr<QWidget> button(floatingButton(
            QStringLiteral("magnifer"), QStringLiteral("Scan Apps"), [&presses] { ++presses; }));
        QCOMPARE(button->accessibleName(), QStringLiteral("Scan Apps"));
        QVERIFY(button->focusPolicy() & Qt::TabFocus);
        button->show();
        QVERIFY(QTest::qWaitForWindowExposed(button.get()));
        button->setFocus();
        QTest::keyClick(button.get(), Qt::Key_Space);
        QTest::keyClick(button.get(), Qt::Key_Return);
        QTest::mouseClick(button.get(), Qt::LeftButton);
        QTRY_COMPARE(presses, 3);
    }

    // A long title or message wraps into as many lines as it needs, in every state that shows one:
    // each text gets at least the height its width needs, so no line is cut off.
    void stateViewLongTextsWrapWhole()
    {
        const QString longText = QStringLiteral(
            "The engine is not available on this build: the native channel \"com.example/engine\" is not "
            "registered, so nothing that depends on it can run here.");
        const std::function<void(StateView &)> states[] = {
            [&](StateView &v) { v.showUnavailable(longText, longText); },
            [&](StateView &v) { v.showEmpty(QStringLiteral("history"), longText, longText); },
            [&](StateView &v) { v.showError(longText); },
            [&](StateView &v) { v.showLoading(longText); },
        };
        for (const auto &show : states) {
            QWidget page;
            auto *layout = new QVBoxLayout(&page);
            auto *view = new StateView;
            layout->addWidget(view);
            layout->addStretch(1);
            show(*view);
            page.resize(640, 900);
            page.show();
            QVERIFY(QTest::qWaitForWindowExposed(&page));
            int texts = 0;
            for (auto *label : view->findChildren<BrandTextLabel *>()) {
                if (!label->isVisibleTo(view) || label->text().isEmpty())
                    continue;
                ++texts;
                QVERIFY2(label->height() >= label->heightForWidth(label->width()),
                         qPrintable(QStringLiteral("%1: %2 px high, needs %3 at %4 px")
                                        .arg(view->viewStateText())
                                        .arg(label->height())
                                        .arg(label->heightForWidth(label->width()))
                                        .arg(label->width())));
            }
            QVERIFY(texts > 0);
        }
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

    // A screen framed by a bare column is the tab of another: no page of its own, its column fills
    // it with room for the floating tab bar, and Escape inside it leaves the outer screen.
    void screenAsTheBodyOfATab()
    {
        class BodyScreen : public FeatureScreen {
        public:
            BodyScreen() : FeatureScreen(QStringLiteral("BodyScreen"))
            {
                setUpBody().add(new Pressable([] {}));
            }
            using FeatureScreen::body;

        protected:
            void render() override {}
        };
        class Outer : public FeatureScreen {
        public:
            explicit Outer(QWidget *own) : FeatureScreen(QStringLiteral("Outer"))
            {
                setUpTabs(QStringLiteral("Outer"), {{QStringLiteral("Own"), QStringLiteral("list"), own}},
                          false);
            }

        protected:
            void render() override {}
        };
        setAnimationsEnabled(false);
        auto animations = qScopeGuard([] { setAnimationsEnabled(true); });
        Navigator navigator;
        navigator.resize(420, 860);
        navigator.setHome(plainPage(QStringLiteral("home")));
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));
        auto *inner = new BodyScreen;
        QPointer<Outer> outer = new Outer(inner);
        navigator.push(outer);
        QTRY_VERIFY(inner->isVisible());
        QVERIFY(!inner->page() && !inner->tabPage());
        QCOMPARE(inner->layout()->itemAt(0)->widget(), inner->body().widget());
        const QMargins room =
            static_cast<QScrollArea *>(inner->body().widget())->widget()->layout()->contentsMargins();
        QVERIFY(room.bottom() >= GlassTabPage::kBarSpacer);
        auto *control = inner->findChild<Pressable *>();
        control->setFocus();
        QTest::keyClick(control, Qt::Key_Escape);
        QTRY_VERIFY(!outer);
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

    // A render replaces the focused control; the focus comes back to the new one of the same name,
    // and a render that leaves the focused control alone leaves the focus where it is.
    void focusSurvivesARender()
    {
        class SwitchScreen : public FeatureScreen {
        public:
            explicit SwitchScreen(FakeProvider &provider) : FeatureScreen(QStringLiteral("SwitchScreen"))
            {
                setUpTabs(QStringLiteral("Switches"), {{QStringLiteral("One"), QStringLiteral("list")}},
                          true);
                watch(provider);
                refresh();
            }

        protected:
            void render() override
            {
                tab(0).clear();
                for (const char *name : {"first", "second"}) {
                    auto *button = new QPushButton(QString::fromLatin1(name));
                    button->setObjectName(QString::fromLatin1(name));
                    button->setFocusPolicy(Qt::StrongFocus);
                    tab(0).add(button);
                }
            }
        };
        Navigator navigator;
        navigator.resize(420, 800);
        FakeProvider provider;
        auto *screen = new SwitchScreen(provider);
        navigator.setHome(screen);
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));
        QPointer<QWidget> second = screen->findChild<QWidget *>(QStringLiteral("second"));
        QVERIFY(second);
        second->setFocus();
        QTRY_VERIFY(second->hasFocus());
        Q_EMIT provider.changed();
        QTRY_VERIFY(!second);
        QTRY_VERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("second"));
        QVERIFY(screen->isAncestorOf(QApplication::focusWidget()));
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

    // A flow fills each line before it wraps: chips of a known width wrap at the count that fits the
    // width it is given, at any width, a chip wider than the flow gets a line of its own, and the flow
    // asks for exactly the height of its lines.
    void flowFillsLinesBeforeWrapping_data()
    {
        QTest::addColumn<int>("chipWidth");
        QTest::addColumn<int>("chips");
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<int>>("perLine");
        const int gap = px(Gap::xs);
        QTest::newRow("exact fit") << 80 << 7 << 4 * 80 + 3 * gap << QList<int>{4, 3};
        QTest::newRow("one pixel short") << 80 << 7 << 4 * 80 + 3 * gap - 1 << QList<int>{3, 3, 1};
        QTest::newRow("page width") << 96 << 8 << 716 << QList<int>{7, 1};
        QTest::newRow("wider page") << 96 << 8 << 1000 << QList<int>{8};
        QTest::newRow("half the page") << 96 << 8 << 358 << QList<int>{3, 3, 2};
        QTest::newRow("narrower than a chip") << 80 << 3 << 50 << QList<int>{1, 1, 1};
    }

    void flowFillsLinesBeforeWrapping()
    {
        QFETCH(int, chipWidth);
        QFETCH(int, chips);
        QFETCH(int, width);
        QFETCH(QList<int>, perLine);
        constexpr int chipHeight = 30;
        QList<QWidget *> widgets;
        for (int index = 0; index < chips; ++index) {
            auto *chip = new QWidget;
            chip->setFixedSize(chipWidth, chipHeight);
            widgets << chip;
        }
        std::unique_ptr<QWidget> box(flow(Gap::xs, widgets));
        QLayout *layout = box->layout();
        QVERIFY(layout->hasHeightForWidth());
        const int gap = px(Gap::xs);
        const int lines = int(perLine.size());
        QCOMPARE(layout->heightForWidth(width), lines * chipHeight + (lines - 1) * gap);
        layout->setGeometry(QRect(0, 0, width, layout->heightForWidth(width)));
        QList<int> counted;
        int lastTop = -1;
        for (QWidget *chip : widgets) {
            const QRect place = chip->geometry();
            if (chipWidth <= width)
                QVERIFY2(place.right() < width, qPrintable(QString::number(place.right())));
            if (place.top() != lastTop) {
                QVERIFY(place.top() > lastTop);
                QCOMPARE(place.left(), 0);
                counted << 0;
                lastTop = place.top();
            }
            ++counted.last();
        }
        QCOMPARE(counted, perLine);
    }

    // A button with a fill of its own is a Tab stop named by its label that Enter and Space run; its
    // label is drawn in its own ink, faded when disabled, and a disabled one runs nothing.
    void tintButtonWithOwnFill()
    {
        int runs = 0;
        TintButton *button = filledButton(
            QStringLiteral("Grant"), [&runs] { ++runs; }, Ink::fixed(Qt::green), Ink::fixed(Qt::black));
        button->show();
        QCOMPARE(button->accessibleName(), QStringLiteral("Grant"));
        QVERIFY(button->focusPolicy() & Qt::TabFocus);
        QVERIFY(button->sizeHint().width() >
                button->fontMetrics().horizontalAdvance(QStringLiteral("Grant")));
        QCOMPARE(button->inkColour(), QColor(Qt::green));
        QCOMPARE(button->labelColour(), QColor(Qt::black));
        // Its own fill stays whether checked or not.
        button->setCheckable(true);
        button->setChecked(true);
        QVERIFY(!button->showsFilled());
        QCOMPARE(button->labelColour(), QColor(Qt::black));
        button->setCheckable(false);
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
        QTest::keyClick(button, Qt::Key_Return);
        QCOMPARE(runs, 2);
        button->setEnabled(false);
        QTest::keyClick(button, Qt::Key_Space);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(runs, 2);
        QVERIFY(button->labelColour().alphaF() < 1.0);
        delete button;

        // With a leading icon it grows by the icon, and it is still named by its label.
        const Ink red = Ink::custom([] { return QColor(Qt::red); });
        TintButton *plain = tintButton(QStringLiteral("Delete"), {}, red);
        TintButton *withIcon =
            tintButton(QStringLiteral("Delete"), QStringLiteral("trash_bin_minimalistic"), red);
        QCOMPARE(withIcon->accessibleName(), QStringLiteral("Delete"));
        QVERIFY(withIcon->sizeHint().width() > plain->sizeHint().width());
        plain->setLeadingIcon(QStringLiteral("trash_bin_minimalistic"));
        QCOMPARE(plain->sizeHint(), withIcon->sizeHint());
        delete plain;
        delete withIcon;
    }

    // The footer stays under the page's scrolling column, outside it.
    void pageWithFooter()
    {
        auto *footer = plainPage(QStringLiteral("footer"));
        footer->setMinimumHeight(40);
        FooterScreen screen(footer);
        screen.resize(400, 600);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        QWidget *scroll = screen.body().widget();
        QVERIFY(!scroll->isAncestorOf(footer));
        QVERIFY(screen.page()->isAncestorOf(footer));
        const QPoint scrollBottom = scroll->mapTo(&screen, QPoint(0, scroll->height()));
        QVERIFY(footer->mapTo(&screen, QPoint(0, 0)).y() >= scrollBottom.y());
    }

    // Enter, Return and Space run the action of an enabled button once each; a disabled one runs
    // nothing and the label turns muted; a checked checkable button and a filled one take the filled
    // look with the contrast label.
    void tintButtonKeysAndLooks_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("return") << int(Qt::Key_Return);
        QTest::newRow("enter") << int(Qt::Key_Enter);
        QTest::newRow("space") << int(Qt::Key_Space);
    }
    void tintButtonKeysAndLooks()
    {
        QFETCH(int, key);
        int runs = 0;
        QWidget window;
        auto *button = tintButton(QStringLiteral("Check URL"), QStringLiteral("magnifer"), Ink::danger, false,
                                  [&runs] { ++runs; });
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(button);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(button->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
        button->setFocus();
        QTest::keyClick(button, Qt::Key(key));
        QTRY_COMPARE(runs, 1);
        QVERIFY(!button->showsFilled());
        QCOMPARE(button->labelColour(), AppColors::errorInk());

        button->setCheckable(true);
        button->setChecked(true);
        QVERIFY(button->showsFilled());
        QCOMPARE(button->labelColour(), AppColors::resultSnackBarTextColor(AppColors::errorInk()));
        button->setChecked(false);
        QVERIFY(!button->showsFilled());
        button->setInk(Ink::danger, true);
        QVERIFY(button->showsFilled());
        QCOMPARE(button->labelColour(), AppColors::resultSnackBarTextColor(AppColors::errorInk()));

        button->setEnabled(false);
        QTest::keyClick(button, Qt::Key(key));
        QTest::qWait(50);
        QCOMPARE(runs, 1);
        QVERIFY(button->labelColour() != AppColors::resultSnackBarTextColor(AppColors::errorInk()));
    }

    // Beside a long wrapped text a button keeps its whole label: the row narrows the text instead.
    void tintButtonIsNeverCut_data()
    {
        QTest::addColumn<bool>("ownFill");
        QTest::newRow("one ink") << false;
        QTest::newRow("own fill") << true;
    }
    void tintButtonIsNeverCut()
    {
        QFETCH(bool, ownFill);
        QWidget window;
        TintButton *button = ownFill ? filledButton(QStringLiteral("Clear All"), {}, Ink::danger, Ink::normal)
                                     : tintButton(QStringLiteral("Clear All"), {}, Ink::danger);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(
            row(Gap::sm,
                {fill(text(QString(40, u'x') + QStringLiteral(" URLs checked"), TextRole::strong)), button}));
        window.resize(220, 120);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QFontMetrics metrics(textStyle(TextRole::strong).font());
        QVERIFY(button->width() >= button->sizeHint().width());
        QVERIFY(button->sizeHint().width() > metrics.horizontalAdvance(button->text()));
    }

    // The text area wears the line edits' look (their fill inside, their border marking the focus),
    // is as high as its lines and hands Tab on rather than typing it.
    void textAreaLooksLikeTheLineEdits()
    {
        AppTheme::apply(qApp, Brightness::Dark);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *line = new QLineEdit;
        auto *area = new TextArea(4);
        layout->addWidget(area);
        layout->addWidget(line);
        window.resize(300, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QMarginsF pad = AppTheme::themeOf(area).input.padding;
        QCOMPARE(area->height(), area->fontMetrics().lineSpacing() * 4 + int(pad.top() + pad.bottom()));
        QCOMPARE(area->frameShape(), QFrame::NoFrame);
        const auto pixel = [&window](QWidget *widget, QPoint at) {
            return window.grab().toImage().pixelColor(widget->mapTo(&window, at)).rgba();
        };
        const QPoint areaFill(area->width() - 6, area->height() / 2);
        const QPoint lineFill(line->width() - 6, line->height() / 2);
        QCOMPARE(pixel(area, areaFill), pixel(line, lineFill));
        const QPoint edge(area->width() / 2, 0);
        line->setFocus();
        QTRY_VERIFY(line->hasFocus());
        const QRgb resting = pixel(area, edge);
        area->setFocus();
        QTRY_VERIFY(area->hasFocus());
        QTRY_VERIFY(pixel(area, edge) != resting);
        QTest::keyClick(area, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), line);
        QCOMPARE(area->toPlainText(), QString());
        QTRY_COMPARE(pixel(area, edge), resting);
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
