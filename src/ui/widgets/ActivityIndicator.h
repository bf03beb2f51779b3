#pragma once

// An indeterminate circular progress indicator: an arc turning once a second while shown.

#include <QWidget>

class QVariantAnimation;

namespace quillpane {

class ActivityIndicator : public QWidget
{
    Q_OBJECT
public:
    // `diameter` of the arc, centred in a `frame` square (the diameter when 0).
    explicit ActivityIndicator(int diameter, QWidget *parent = nullptr, int frame = 0);
    bool isSpinning() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_diameter;
    double m_angle = 0;
    QVariantAnimation *m_spin;
};

} // namespace quillpane
