#pragma once
// The drop-down of the kit's cards: no frame or underline, the current item in the surface ink, a
// muted down arrow at the end, the kit's focus ring, and the menu on the raised surface with rounded,
// highlighted items. Reached with Tab; follows the brightness.
#include <QComboBox>

namespace kav::app {

class DropDown : public QComboBox {
    Q_OBJECT
public:
    explicit DropDown(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void restyle();
};

} // namespace kav::app
