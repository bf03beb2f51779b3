#pragma once

#include <QWidget>

namespace quillpane {

// One section of the settings window: its content on a rounded control-background card with a
// faint outline and shadow. The card owns the content widget and lays it out at full width,
// aligned to the leading edge.
class SettingsCard : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kPadding = 16;
    static constexpr qreal kRadius = 10;

    explicit SettingsCard(QWidget *content, QWidget *parent = nullptr);

    QWidget *content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_content;
};

} // namespace quillpane
