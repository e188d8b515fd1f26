#pragma once
// The Conditional Access page: the organisation's policies as EnterprisePolicyProvider holds them,
// counts, one card per policy and a details sheet per policy. It only shows them; the reload is the
// one request it makes, at every opening.
#include "presentation/kit/feature_screen.h"

namespace kav::app {

class EnterprisePolicyProvider;
struct ConditionalAccessPolicy;

class EnterprisePolicyScreen : public FeatureScreen {
    Q_OBJECT
public:
    explicit EnterprisePolicyScreen(EnterprisePolicyProvider &provider, QWidget *parent = nullptr);
    // The page over the application's EnterprisePolicyProvider, for the drawer.
    static QWidget *createPage();

    void showPolicy(const ConditionalAccessPolicy &policy);

protected:
    void render() override;

private:
    QWidget *policyCard(const ConditionalAccessPolicy &policy);
    void reload();

    EnterprisePolicyProvider &m_provider;
};

} // namespace kav::app
