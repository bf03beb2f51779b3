#pragma once

// A tile of the sheet's "Card Type" section: a symbol on a tinted shape, a title and a
// description. The selected tile is outlined in the accent colour; the pointer shades it. The
// tiles of one row are auto-exclusive checkable buttons, so screen readers see radio buttons.

#include <QAbstractButton>

#include <string>

namespace quillpane {

class CardTypeTile : public QAbstractButton
{
    Q_OBJECT

public:
    // Stacked: icon on a 52-point rounded square above the centred title and description.
    // Sideways: icon on a 32-point circle beside the title and description.
    enum class Layout { stacked, sideways };

    CardTypeTile(Layout layout, std::string symbol, const QString &title, const QString &description,
                 QWidget *parent = nullptr);

    const std::string &symbol() const { return m_symbol; }
    const QString &description() const { return m_description; }
    bool isHovering() const { return m_hovering; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    Layout m_layout;
    std::string m_symbol;
    QString m_description;
    bool m_hovering = false;
};

} // namespace quillpane
