#pragma once

// A row of segments of which at most one is selected. Each segment is a checkable,
// auto-exclusive QAbstractButton, so screen readers see radio buttons. Unlike a radio group it
// can show no segment selected: a stored value outside the choices selects none.

#include <QAbstractButton>
#include <QStringList>
#include <QWidget>

#include <string>
#include <vector>

namespace quillpane {

class SegmentedControl : public QWidget
{
    Q_OBJECT

public:
    explicit SegmentedControl(const QStringList &titles, QWidget *parent = nullptr);

    int count() const { return int(m_segments.size()); }
    QAbstractButton *segment(int index) const;
    // Catalogue symbols shown before the titles, one per segment in order (an empty name: none).
    void setSymbols(const std::vector<std::string> &symbols);
    std::string symbol(int index) const;
    // -1 when none is selected.
    int currentIndex() const;
    // Selects the segment, or none for an index outside the segments. Emits nothing.
    void setCurrentIndex(int index);

signals:
    // The user chose a segment (by click or key), never a call of setCurrentIndex.
    void activated(int index);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::vector<QAbstractButton *> m_segments;
};

} // namespace quillpane
