#pragma once
// The kit's painted text label: a text in one brand style. With maxLines 1 the text stays on one line
// and is cut with an ellipsis; with more it wraps and the last line is cut. (BrandTextLabel is the
// kit's label for wrapped paragraphs.)
#include "presentation/theme/brand.h"

#include <QString>
#include <QStringList>
#include <QWidget>

namespace kav::app {

class TextLabel : public QWidget {
    Q_OBJECT
public:
    explicit TextLabel(const QString &text = {}, const TextStyle &style = {}, int maxLines = 1,
                       QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    const TextStyle &textStyle() const { return m_style; }
    void setStyle(const TextStyle &style);
    void setAlignment(Qt::Alignment alignment);
    int maxLines() const { return m_maxLines; }
    // The lines as painted at the current width (elided where cut).
    QStringList shownLines() const;
    // The shown lines joined by line breaks.
    QString shownText() const { return shownLines().join(QLatin1Char('\n')); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_maxLines > 1; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QStringList linesFor(int width) const;
    int lineHeight() const;

    QString m_text;
    TextStyle m_style;
    int m_maxLines;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

} // namespace kav::app
