#pragma once
// A widget that shows one chart (WPQ_ChartPainter) at its own size; the
// chart data is borrowed. GUI thread only.
#include <QWidget>

class ZRK_ChartData;

class WPQ_ChartView : public QWidget
{
    Q_OBJECT

  public:
    WPQ_ChartView(QWidget* parent, ZRK_ChartData* chart, int bars);
    ZRK_ChartData* GetChart() const { return m_chart; }
    // The chart as a picture of size logical pixels (device pixel ratio ratio).
    QPixmap Picture(const QSize& size, qreal ratio) const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    ZRK_ChartData* m_chart;
    int m_bars;
};
