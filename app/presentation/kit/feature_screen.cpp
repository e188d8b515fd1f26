#include "presentation/kit/feature_screen.h"

#include "core/error_text.h"
#include "presentation/navigation/app_sheet.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_colors.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace kav::app {

FeatureScreen::FeatureScreen(const QString &objectName, QWidget *parent) : QWidget(parent)
{
    setObjectName(objectName);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

FeatureScreen::~FeatureScreen() = default;

void FeatureScreen::refresh()
{
    m_renderPending = false;
    ++m_renderCount;
    // A render replaces the controls it fills, the focused one among them. Keyboard focus comes back
    // to the control of the same name once the new ones are shown, so a switch toggled with Space or
    // a slider stepped with the arrows keeps the focus through the change it causes.
    QWidget *focused = QApplication::focusWidget();
    const QString name = focused && isAncestorOf(focused) ? focused->objectName() : QString();
    render();
    if (name.isEmpty() || (QApplication::focusWidget() && isAncestorOf(QApplication::focusWidget())))
        return;
    // New children of a shown layout are shown after the current event: look them up after it.
    QTimer::singleShot(0, this, [this, name] {
        if (QWidget *now = QApplication::focusWidget(); now && now != this && now != window())
            return; // focus went somewhere meanwhile
        const auto candidates = findChildren<QWidget *>(name);
        for (QWidget *candidate : candidates) {
            if (candidate->isVisibleTo(this) && (candidate->focusPolicy() & Qt::TabFocus) &&
                candidate->isEnabled()) {
                candidate->setFocus(Qt::OtherFocusReason);
                return;
            }
        }
    });
}

void FeatureScreen::requestRender()
{
    if (m_renderPending)
        return;
    m_renderPending = true;
    QTimer::singleShot(0, this, [this] {
        if (m_renderPending)
            refresh();
    });
}

void FeatureScreen::searchChanged(const QString &)
{
    requestRender();
}

QString FeatureScreen::searchText() const
{
    return m_tabPage ? m_tabPage->searchText() : QString();
}

void FeatureScreen::setFrame(QWidget *frame)
{
    Q_ASSERT(!m_tabPage && !m_page);
    layout()->addWidget(frame);
}

Column &FeatureScreen::setUpPage(const QString &title, const GlassPage::Params &params, Gap gap)
{
    m_columns.push_back(std::make_unique<Column>(gap, Column::pageInsets(), false));
    auto *page = new GlassPage(title, m_columns.back()->widget(), params, this);
    setFrame(page);
    m_page = page;
    return *m_columns.back();
}

Column &FeatureScreen::setUpPage(const QString &title, QWidget *footer, const GlassPage::Params &params,
                                 Gap gap)
{
    m_columns.push_back(std::make_unique<Column>(gap, Column::pageInsets(), false));
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_columns.back()->widget(), 1);
    layout->addWidget(footer);
    auto *page = new GlassPage(title, body, params, this);
    setFrame(page);
    m_page = page;
    return *m_columns.back();
}

Column &FeatureScreen::setUpBody(Gap gap)
{
    Q_ASSERT(m_columns.empty());
    m_columns.push_back(std::make_unique<Column>(gap));
    setFrame(m_columns.back()->widget());
    return *m_columns.back();
}

void FeatureScreen::setUpTabs(const QString &title, const QList<Tab> &tabs, bool search,
                              GlassTabPage::Options options, Gap gap)
{
    QList<GlassTab> glassTabs;
    for (const Tab &tab : tabs) {
        if (tab.body) {
            m_columns.push_back(nullptr);
            glassTabs.append({tab.title, tab.icon, tab.body});
            continue;
        }
        m_columns.push_back(std::make_unique<Column>(gap));
        glassTabs.append({tab.title, tab.icon, m_columns.back()->widget()});
    }
    auto *page = new GlassTabPage(title, std::move(glassTabs), search, std::move(options), this);
    setFrame(page);
    m_tabPage = page;
    connect(page, &GlassTabPage::searchChanged, this, [this](const QString &text) { searchChanged(text); });
    if (QLineEdit *field = page->searchField())
        field->installEventFilter(this);
}

Column &FeatureScreen::tab(int index)
{
    Q_ASSERT(m_columns.at(std::size_t(index)));
    return *m_columns.at(std::size_t(index));
}

void FeatureScreen::showFailure(const QString &prefix, std::exception_ptr error, const char *what)
{
    logFailure(what, error);
    const QColor background = QColor::fromRgba(Palette::coralRed);
    showSnackBar(this, prefix + errorText(error), background, std::chrono::milliseconds{4000},
                 AppColors::resultSnackBarTextColor(background));
}

bool FeatureScreen::eventFilter(QObject *watched, QEvent *event)
{
    // The first Escape in an open search field closes the search, not the screen.
    if (m_tabPage && watched == m_tabPage->searchField() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && m_tabPage->isSearchOpen()) {
        m_tabPage->toggleSearch();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void FeatureScreen::keyPressEvent(QKeyEvent *event)
{
    if (Navigator::isBackKey(event)) {
        if (Navigator *navigator = Navigator::of(this)) {
            QWidget *top = navigator->topRouteWidget();
            if (top && (top == this || top->isAncestorOf(this))) {
                event->accept();
                navigator->pop();
                return;
            }
        }
    }
    QWidget::keyPressEvent(event);
}

} // namespace kav::app
