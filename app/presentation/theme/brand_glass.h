#pragma once
// The spectrum-bordered brand glass panel: shadow, blurred backdrop clipped to radius 22, glass fill,
// top-edge outline and the spectrum border. Put the content in layout() / setContent().
#include <QMargins>
#include <QWidget>

namespace kav::app {

class BrandGlass : public QWidget {
    Q_OBJECT
public:
    static constexpr double radius = 22;

    explicit BrandGlass(QWidget *content = nullptr, const QMargins &padding = {}, QWidget *parent = nullptr);

    void setContent(QWidget *content);
    // The page the backdrop is sampled from: the window unless set.
    void setPage(QWidget *page) { m_page = page; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_page = nullptr;
};

} // namespace kav::app
