#pragma once

// Seven days of cost as bars: every bar scaled to the largest day, today's in full green and
// the others paler, a day without cost still a thin line. Takes all the room it is given.

#include <QRectF>
#include <QWidget>

#include <vector>

namespace quillpane {

class CostSparklineChart : public QWidget
{
    Q_OBJECT

public:
    static constexpr double spacing = 4;
    static constexpr double minimumBarHeight = 2;

    explicit CostSparklineChart(QWidget *parent = nullptr);

    void setData(std::vector<double> data);
    const std::vector<double> &data() const { return m_data; }

    // Each value over the largest; all 0 when the largest is 0 or less.
    static std::vector<double> normalizedData(const std::vector<double> &data);
    // The bars in a width by height box, bottom-aligned, in list order.
    static std::vector<QRectF> bars(const std::vector<double> &data, double width, double height);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::vector<double> m_data;
};

} // namespace quillpane
