#include "screens/intelligence/intelligence_sources_screen.h"

#include "core/clock.h"
#include "core/error_text.h"
#include "models/intelligence/intel_source.h"
#include "presentation/kit/drop_down.h"
#include "presentation/kit/form.h"
#include "presentation/kit/state_view.h"
#include "presentation/kit/tint_button.h"
#include "presentation/navigation/app_sheet.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/glass_card.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/spinner.h"
#include "presentation/widgets/text_label.h"
#include "providers/intel_sources_provider.h"
#include "utils/number_format.h"
#include "widgets/settings/settings_widgets.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace kav::app {

namespace {

QColor red()
{
    return argb(Palette::coralRed);
}

QColor statusColour(const IntelSource &source)
{
    if (source.hasError())
        return red();
    if (source.isEnabled())
        return argb(Palette::lime);
    return mutedInk();
}

// The Add Source dialog: its inputs, the slug suggested from the name until the slug is edited, and
// the request; it closes with the created source's name.
class AddSourceDialog : public QWidget {
public:
    AddSourceDialog(IntelSourcesProvider &provider) : m_provider(&provider)
    {
        setObjectName(QStringLiteral("AddSourceDialog"));
        m_name = new QLineEdit;
        m_name->setObjectName(QStringLiteral("sourceName"));
        m_name->setAccessibleName(QStringLiteral("Source Name"));
        m_name->setPlaceholderText(QStringLiteral("Source Name"));
        m_slug = new QLineEdit;
        m_slug->setObjectName(QStringLiteral("sourceSlug"));
        m_slug->setAccessibleName(QStringLiteral("Slug (a-z, 0-9, _, -)"));
        m_slug->setPlaceholderText(QStringLiteral("Slug (a-z, 0-9, _, -)"));
        m_slug->setFont(textStyle(TextRole::mono).font());
        m_type = new DropDown;
        m_type->setObjectName(QStringLiteral("sourceType"));
        m_type->setAccessibleName(QStringLiteral("Type"));
        for (const QString &type : intel::sourceTypes())
            m_type->addItem(type.toUpper(), type);
        m_type->setCurrentIndex(int(intel::sourceTypes().indexOf(QStringLiteral("feed"))));
        m_url = new QLineEdit;
        m_url->setObjectName(QStringLiteral("sourceUrl"));
        m_url->setFont(textStyle(TextRole::mono).font());
        m_description = new QLineEdit;
        m_description->setObjectName(QStringLiteral("sourceDescription"));
        m_description->setAccessibleName(QStringLiteral("Description (optional)"));
        m_description->setPlaceholderText(QStringLiteral("Description (optional)"));
        m_error = text({}, TextRole::label, Ink::danger, Wrap::oneLine);
        m_error->hide();

        connect(m_name, &QLineEdit::textEdited, this, [this](const QString &name) {
            if (!m_slugEdited)
                m_slug->setText(intel::suggestSlug(name));
        });
        connect(m_slug, &QLineEdit::textEdited, this, [this] { m_slugEdited = true; });
        connect(m_type, &QComboBox::currentIndexChanged, this, [this] { updateUrlLabel(); });
        updateUrlLabel();

        m_cancel = tintButton(QStringLiteral("Cancel"), {}, Ink::muted, false,
                              [this] { Navigator::of(this)->pop(); });
        m_add = tintButton(QStringLiteral("Add"), {}, Ink::accent, true, [this] { submit(); });
        m_add->setObjectName(QStringLiteral("addSourceSubmit"));
        QList<Item> items{text(QStringLiteral("Add Intelligence Source"), TextRole::heading),
                          m_name,
                          m_slug,
                          m_type,
                          m_url,
                          m_description,
                          m_error,
                          row(Gap::sm, {stretch(), m_cancel, m_add})};
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(padded(column(Gap::md, items), Insets::all(Gap::xl)));
    }

    QString type() const { return m_type->currentData().toString(); }

private:
    void updateUrlLabel()
    {
        const QString label =
            intel::urlRequired(type()) ? QStringLiteral("Feed/API URL") : QStringLiteral("URL (optional)");
        m_url->setPlaceholderText(label);
        m_url->setAccessibleName(label);
    }

    void showError(const QString &message)
    {
        static_cast<TextLabel *>(m_error)->setText(message);
        m_error->setVisible(!message.isEmpty());
    }

    void submit()
    {
        const intel::NewSource entries{m_name->text(), m_slug->text(), type(), m_url->text(),
                                       m_description->text()};
        const QString problem = intel::newSourceProblem(entries);
        if (!problem.isEmpty()) {
            showError(problem);
            return;
        }
        showError({});
        m_cancel->setEnabled(false);
        m_add->setEnabled(false);
        startDetached(
            send(QPointer<AddSourceDialog>(this), QPointer<IntelSourcesProvider>(m_provider), entries),
            "IntelligenceSourcesScreen.addSource");
    }

    static QCoro::Task<> send(QPointer<AddSourceDialog> self, QPointer<IntelSourcesProvider> provider,
                              intel::NewSource entries)
    {
        if (!provider)
            co_return;
        std::optional<IntelSource> created;
        std::exception_ptr failure;
        try {
            created = co_await provider->createSource(entries);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        if (created) {
            Navigator::of(self)->pop(QVariant(created->name));
            co_return;
        }
        self->m_cancel->setEnabled(true);
        self->m_add->setEnabled(true);
        self->showError(errorText(failure));
    }

    QPointer<IntelSourcesProvider> m_provider;
    QLineEdit *m_name;
    QLineEdit *m_slug;
    DropDown *m_type;
    QLineEdit *m_url;
    QLineEdit *m_description;
    QWidget *m_error;
    TintButton *m_cancel;
    TintButton *m_add;
    bool m_slugEdited = false;
};

} // namespace

IntelligenceSourcesScreen::IntelligenceSourcesScreen(QWidget *parent)
    : FeatureScreen(QStringLiteral("IntelligenceSourcesScreen"), parent),
      m_provider(new IntelSourcesProvider(this))
{
    m_refresh = iconButton(QStringLiteral("refresh"), QStringLiteral("Refresh"), [this] {
        if (!m_provider->isLoading())
            startDetached(m_provider->loadSources(), "IntelSourcesProvider.loadSources");
    });
    GlassPage::Params params;
    params.actions = {m_refresh};
    params.floatingActionButton = floatingButton(QStringLiteral("add_circle"), QStringLiteral("Add Source"),
                                                 [this] { showAddSource(); });
    params.floatingActionButton->setObjectName(QStringLiteral("addSource"));
    setUpPage(QStringLiteral("Intelligence Sources"), params);
    watch(*m_provider);
    refresh();
    startProvider(*m_provider, &IntelSourcesProvider::loadSources, "IntelSourcesProvider.loadSources");
}

void IntelligenceSourcesScreen::render()
{
    Column &page = body();
    page.clear();
    const IntelSourcesProvider &p = *m_provider;
    if (p.isLoading() || p.error() || p.sources().isEmpty()) {
        auto *state = new StateView;
        state->setObjectName(QStringLiteral("sourcesState"));
        if (p.isLoading())
            state->showLoading();
        else if (p.error())
            state->showError(
                *p.error(),
                [this] { startDetached(m_provider->loadSources(), "IntelSourcesProvider.loadSources"); },
                QStringLiteral("Failed to Load Sources"));
        else
            state->showEmpty(QStringLiteral("structure"), QStringLiteral("No Intelligence Sources"),
                             QStringLiteral("Add threat intelligence feeds to enrich your data"),
                             {QStringLiteral("Add Source"), [this] { showAddSource(); }});
        page.add(state);
        page.addStretch();
        return;
    }
    page.add(card(
        statRow({{QStringLiteral("Active"), QString::number(intel::activeCount(p.sources()))},
                 {QStringLiteral("Total IOCs"), intel::compactCount(intel::indicatorTotal(p.sources()))}}),
        Gap::md));
    for (const intel::SourceSection &section : intel::sourceSections(p.sources())) {
        page.add(sectionHeader(section.title));
        for (const IntelSource &source : section.sources)
            page.add(sourceCard(source));
    }
    page.addStretch();
}

QWidget *IntelligenceSourcesScreen::sourceCard(const IntelSource &source)
{
    QWidget *control = nullptr;
    if (m_provider->isToggling(source.slug)) {
        control = new Spinner(iconPx(IconSize::medium), 2);
    } else {
        auto *toggleSwitch = new SettingsSwitch;
        toggleSwitch->setCheckable(true);
        toggleSwitch->setChecked(source.isEnabled());
        toggleSwitch->setAccessibleName(source.name);
        toggleSwitch->setObjectName(QStringLiteral("switch_") + source.slug);
        connect(toggleSwitch, &QAbstractButton::clicked, this, [this, source, toggleSwitch] {
            // The switch follows the backend's answer, not the click.
            const bool wanted = !source.isEnabled();
            toggleSwitch->setChecked(source.isEnabled());
            toggle(source, wanted);
        });
        control = toggleSwitch;
    }
    const QDateTime now = Clock::instance().now();
    QList<Item> items{
        row(Gap::md, {iconTile(intel::sourceIcon(source.type), statusColour(source), IconSize::medium),
                      fill(column(Gap::xxs, {text(source.name, TextRole::title, Ink::normal, Wrap::oneLine),
                                             text(source.type.toUpper(), TextRole::caption, Ink::muted)})),
                      control}),
        row(Gap::lg,
            {headingLine(QStringLiteral("database"),
                         countedNoun(source.indicatorCount, QStringLiteral("IOC")), TextRole::label,
                         Ink::muted),
             headingLine(QStringLiteral("clock_circle"),
                         QStringLiteral("Fetched ") + intel::lastFetchedText(source.lastFetched, now),
                         TextRole::label, Ink::muted),
             stretch()})};
    if (source.description && !source.description->isEmpty())
        items << text(*source.description, TextRole::small, Ink::muted);
    if (source.hasError() && source.lastError)
        items << row(Gap::xs, {icon(QStringLiteral("danger_triangle"), IconSize::small, Ink::fixed(red())),
                               fill(text(*source.lastError, TextRole::label, Ink::fixed(red())))});
    QList<Item> badges{badge(source.status.toUpper(), statusColour(source))};
    if (source.updateInterval)
        badges << badge(QStringLiteral("every ") + intel::intervalText(*source.updateInterval),
                        argb(Palette::lilac));
    if (source.requiresApiKey)
        badges << badge(QStringLiteral("API KEY"), argb(Palette::pink));
    badges << stretch();
    items << row(Gap::xs, badges);
    return card(column(Gap::sm, items), Gap::lg);
}

void IntelligenceSourcesScreen::toggle(const IntelSource &source, bool enabled)
{
    const QString prefix = QStringLiteral("Failed to ") +
                           (enabled ? QStringLiteral("enable") : QStringLiteral("disable")) + u' ' +
                           source.name + QStringLiteral(": ");
    const QString slug = source.slug;
    act(
        *m_provider, [slug, enabled](IntelSourcesProvider &p) { return p.toggleSource(slug, enabled); },
        "IntelSourcesProvider.toggleSource", prefix);
}

void IntelligenceSourcesScreen::showAddSource()
{
    auto *dialog = new AddSourceDialog(*m_provider);
    startDetached(
        [](QPointer<IntelligenceSourcesScreen> self, QWidget *content) -> QCoro::Task<> {
            if (!self) {
                delete content;
                co_return;
            }
            const RouteValue created = co_await showAppDialog(self, content, QStringLiteral("add_source"));
            if (!self || !created)
                co_return;
            showSnackBar(self, QStringLiteral("Source \"%1\" created").arg(created->toString()));
            startDetached(self->m_provider->loadSources(), "IntelSourcesProvider.loadSources");
        }(QPointer<IntelligenceSourcesScreen>(this), dialog),
        "IntelligenceSourcesScreen.showAddSource");
}

} // namespace kav::app
