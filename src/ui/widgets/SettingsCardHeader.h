#pragma once

#include <QString>
#include <QWidget>

namespace quillpane {

// The heading above or at the top of a settings card: small, semibold, upper-cased, spaced out
// a little, in the secondary colour.
class SettingsCardHeader : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kFontPoints = 11;
    static constexpr qreal kTracking = 0.5;

    explicit SettingsCardHeader(const QString &title, QWidget *parent = nullptr);

    // What is painted: the title upper-cased.
    QString shownText() const { return m_text; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
};

} // namespace quillpane
