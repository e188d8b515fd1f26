#pragma once
// The ATT&CK matrix as the backend knows it: a coverage card and a colour legend over one column per
// tactic holding its techniques (the kit's matrix view), a detail sheet per technique, and a second tab
// for techniques detected on this device. It creates and owns a provider for each visit.
#include "presentation/kit/feature_screen.h"

#include <QHash>

namespace kav::app {

class MatrixView;
class MitreProvider;

class MitreScreen : public FeatureScreen {
    Q_OBJECT
public:
    explicit MitreScreen(QWidget *parent = nullptr);

    MitreProvider &provider() const { return *m_provider; }
    MatrixView *matrix() const { return m_matrix; }
    // Selects the technique of a matrix cell and opens its sheet; the selection clears when it closes.
    void openTechnique(const QString &cellId);
    void showInfo();

protected:
    void render() override;

private:
    void renderMatrix(Column &column);
    void renderDetections(Column &column);

    MitreProvider *m_provider;
    MatrixView *m_matrix = nullptr;
    // Matrix cell id → (tactic id, index in its list).
    QHash<QString, std::pair<QString, int>> m_cells;
};

} // namespace kav::app
