#pragma once
// The charts of the web pages, drawn by the server as inline SVG (no chart
// library, nothing loaded from elsewhere): the pie of the report page and of
// the hosts and users analysis, and the line of the history analysis. The
// page scripts only add what the pointer shows (resources/*.js).
//
// A pie has one <path class='slice'> per slice in the order given, zero
// slices included (they draw nothing), each with its label as a <title>
// (the browser's tooltip) and data-index; the legend beside it lists the
// same slices with their colours. A line chart has one <circle class='point'>
// per point on a polyline, the value axis between low and high, and the
// labels of the first and last point under it.
//
// Every label is escaped here (WPQ_WebEscape::Html); numbers are written in
// the C locale. Threads: any; no state.
#include <cstdint>
#include <string>
#include <vector>

struct ZRK_WebChartValue {
    std::string label; // the text of a slice or point
    double value = 0;  // a slice's share, a point's value
};

class ZRK_WebChart
{
  public:
    // The colour of slice index of count slices ("#rrggbb"): a fixed
    // palette, so a category keeps its colour on the pie, in the legend and
    // in the table rows; the last slice never gets the colour of the first.
    static const char* SliceColour(uint32_t index, uint32_t count);

    // The SVG of a pie; title names the chart for screen readers. Slices are
    // drawn by their share of the sum of all values; a pie whose values sum
    // to 0 is an empty grey disc.
    static std::string Pie(const std::vector<ZRK_WebChartValue>& slices, const char* title);
    // The legend of a pie: one item per slice with its colour and label.
    static std::string Legend(const std::vector<ZRK_WebChartValue>& slices);

    // The SVG of a line over the points in order, on a value axis from low
    // to high (labelled at low, the middle and high with unit after each
    // number); a point's tooltip is "<label>: <value> <unit>". AxisFor gives
    // an axis that shows the points' differences.
    static void AxisFor(double min, double max, double* low, double* high);
    static std::string Line(const std::vector<ZRK_WebChartValue>& points, double low, double high, const char* unit,
                            const char* title);
};
