#pragma once
// The results of the backend's correlation engines (each ties indicators together by one kind of
// evidence), filtered by engine, with two counters, a details sheet per result and a run of the
// engines on demand. It owns its provider.
#include "presentation/kit/feature_screen.h"

namespace kav::app {

class CorrelationProvider;
struct CorrelationResult;

class CorrelationScreen : public FeatureScreen {
    Q_OBJECT
public:
    explicit CorrelationScreen(QWidget *parent = nullptr);

    CorrelationProvider &provider() const { return *m_provider; }
    // Starts a run; with `whileRunning` false it is ignored while one runs (the header's action).
    void runCorrelation(bool whileRunning = false);
    void showResultDetails(const CorrelationResult &result);

protected:
    void render() override;

private:
    QWidget *resultCard(const CorrelationResult &result);
    void reload();

    CorrelationProvider *m_provider;
};

} // namespace kav::app
