#pragma once

#include "ui/style/CardColors.h"

#include <QAbstractButton>
#include <QFont>
#include <QMargins>
#include <QString>

#include <string>

namespace quillpane {

// A borderless button of the main window's chrome: an optional symbol, a text, an optional
// trailing symbol, painted on an optional fill. Everything it shows is fixed text.
class ChromeButton : public QAbstractButton
{
    Q_OBJECT

public:
    enum class Fill { none, rect, rounded, capsule };

    struct Look
    {
        std::string leadingSymbol;
        int leadingSymbolSize = 0;
        int textPixelSize = 13;
        QFont::Weight textWeight = QFont::Normal;
        std::string trailingSymbol;
        int trailingSymbolSize = 0;
        int spacing = 6;
        QMargins padding;
        // The trailing symbol goes to the right edge (the banner spans the window's width).
        bool trailingAtEdge = false;
        AdaptiveColor foreground;
        double foregroundOpacity = 1.0;
        Fill fill = Fill::none;
        AdaptiveColor fillColor;
        double fillOpacity = 1.0;
        // False: only the area inside the padding takes clicks; the padding still shows the
        // hand cursor.
        bool paddingTakesClick = true;
        bool handCursor = false;
    };

    ChromeButton(const QString &text, Look look, QWidget *parent = nullptr);

    // The prominent (filled) button: a 13-pixel symbol and the text in white on blue.
    static Look prominentLook(std::string leadingSymbol);

    const Look &look() const { return m_look; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    QFont textFont() const;

    Look m_look;
};

} // namespace quillpane
