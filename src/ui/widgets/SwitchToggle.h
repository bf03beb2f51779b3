#pragma once

// An on/off switch: a rounded track with a round knob, the accent colour when on. It is a
// checkable QAbstractButton, so screen readers see a check box named by its text.

#include <QAbstractButton>

namespace quillpane {

class SwitchToggle : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int kWidth = 32;
    static constexpr int kHeight = 18;

    // `accessibleText` names the switch; it is not painted (the caption beside it is).
    explicit SwitchToggle(const QString &accessibleText = {}, QWidget *parent = nullptr);

    QSize sizeHint() const override { return { kWidth, kHeight }; }

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace quillpane
