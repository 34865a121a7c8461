#include "web/ZRK_WebChart.h"

#include "http/WPQ_WebEscape.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
// Twelve colours that stay apart from each other on white.
const char* const kPalette[] = {"#2f6fb0", "#e0892b", "#3f9c5a", "#c9443b", "#8a63b8", "#2aa3a3",
                                "#d4a017", "#7b8794", "#d16fa8", "#5a7d2b", "#9c5b33", "#4b5fcf"};
constexpr uint32_t kColours = sizeof kPalette / sizeof kPalette[0];

// Pie geometry (SVG units): a disc of radius kRadius in a square of kSize.
constexpr double kSize = 260;
constexpr double kCentre = kSize / 2;
constexpr double kRadius = 120;

// Line chart geometry: the plot lies inside the margins of a kWidth x kHeight box.
constexpr double kWidth = 640;
constexpr double kHeight = 300;
constexpr double kLeft = 96;
constexpr double kRight = 24;
constexpr double kTop = 16;
constexpr double kBottom = 44;

// A number for an SVG attribute, always with a dot.
std::string Num(double value)
{
    char text[64];
    snprintf(text, sizeof text, "%.2f", std::isfinite(value) ? value : 0.0);
    return text;
}

// The point of the disc's edge at a fraction of the whole turn, clockwise
// from the top.
std::string Edge(double turn)
{
    const double angle = turn * 2 * M_PI;
    return Num(kCentre + kRadius * std::sin(angle)) + " " + Num(kCentre - kRadius * std::cos(angle));
}

std::string Slice(double from, double to)
{
    const std::string centre = Num(kCentre) + " " + Num(kCentre);
    if (to - from <= 0) return "M" + centre + "Z"; // a slice of nothing draws nothing
    const std::string r = Num(kRadius) + " " + Num(kRadius);
    if (to - from >= 1) // the whole disc: two half turns (one arc cannot end where it starts)
        return "M" + Edge(0) + "A" + r + " 0 1 1 " + Edge(0.5) + "A" + r + " 0 1 1 " + Edge(0) + "Z";
    return "M" + centre + "L" + Edge(from) + "A" + r + " 0 " + (to - from > 0.5 ? "1" : "0") + " 1 " + Edge(to) + "Z";
}
} // namespace

const char* ZRK_WebChart::SliceColour(uint32_t index, uint32_t count)
{
    uint32_t colour = index % kColours;
    // Slices wrap round: the last must not look like part of the first (its
    // other neighbour has the palette's last colour).
    if (count > 1 && index + 1 == count && colour == 0) colour = 1;
    return kPalette[colour];
}

std::string ZRK_WebChart::Pie(const std::vector<ZRK_WebChartValue>& slices, const char* title)
{
    std::string svg = "<svg class='pie' viewBox='0 0 " + Num(kSize) + " " + Num(kSize) +
                      "' role='img' xmlns='http://www.w3.org/2000/svg' aria-label='" + WPQ_WebEscape::Html(title) +
                      "'>";
    double sum = 0;
    for (const ZRK_WebChartValue& slice : slices)
        if (std::isfinite(slice.value) && slice.value > 0) sum += slice.value;
    if (sum <= 0)
        svg += "<circle class='empty' cx='" + Num(kCentre) + "' cy='" + Num(kCentre) + "' r='" + Num(kRadius) +
               "' fill='#e3e7ed'/>";
    double at = 0;
    const uint32_t count = uint32_t(slices.size());
    for (uint32_t i = 0; i < count; ++i) {
        const double value = std::isfinite(slices[i].value) && slices[i].value > 0 && sum > 0 ? slices[i].value : 0;
        const double from = at;
        at = i + 1 == count && value > 0 ? 1 : at + value / sum; // the last slice closes the disc
        svg += "<path class='slice' data-index='" + std::to_string(i) + "' d='" + Slice(from, at) + "' fill='" +
               SliceColour(i, count) + "'><title>" + WPQ_WebEscape::Html(slices[i].label.c_str()) + "</title></path>";
    }
    return svg + "</svg>";
}

std::string ZRK_WebChart::Legend(const std::vector<ZRK_WebChartValue>& slices)
{
    std::string html = "<ul class='chart_legend'>";
    const uint32_t count = uint32_t(slices.size());
    for (uint32_t i = 0; i < count; ++i)
        html += "<li data-index='" + std::to_string(i) +
                "'><span class='swatch' style='background: " + SliceColour(i, count) + ";'></span>" +
                WPQ_WebEscape::Html(slices[i].label.c_str()) + "</li>";
    return html + "</ul>";
}

void ZRK_WebChart::AxisFor(double min, double max, double* low, double* high)
{
    // A margin of a sixth of the spread (of the value for a flat line), and
    // no negative values for sizes and counts.
    const double spread = max - min;
    const double margin = spread > 0 ? spread / 6 : std::max(std::fabs(max) / 6, 1.0);
    *low = min - margin < 0 && min >= 0 ? 0 : min - margin;
    *high = max + margin;
}

std::string ZRK_WebChart::Line(const std::vector<ZRK_WebChartValue>& points, double low, double high, const char* unit,
                               const char* title)
{
    if (!(high > low)) high = low + 1; // a flat axis still has a height
    const std::string u = WPQ_WebEscape::Html(unit);
    const double plotWidth = kWidth - kLeft - kRight, plotHeight = kHeight - kTop - kBottom;
    auto y = [&](double value) { return kTop + plotHeight * (1 - (value - low) / (high - low)); };
    auto x = [&](size_t index) {
        return points.size() < 2 ? kLeft + plotWidth / 2
                                 : kLeft + plotWidth * double(index) / double(points.size() - 1);
    };
    std::string svg = "<svg class='line_chart' viewBox='0 0 " + Num(kWidth) + " " + Num(kHeight) +
                      "' role='img' xmlns='http://www.w3.org/2000/svg' aria-label='" + WPQ_WebEscape::Html(title) +
                      "'>";
    // The value axis: the lowest, the middle and the highest value, with as
    // many decimals as a short axis needs to tell them apart.
    const char* format = high - low >= 20 ? "%.0f" : high - low >= 2 ? "%.1f" : "%.2f";
    for (double value : {low, low + (high - low) * 0.5, high}) {
        char label[128];
        snprintf(label, sizeof label, format, value);
        svg += "<line class='grid' x1='" + Num(kLeft) + "' x2='" + Num(kWidth - kRight) + "' y1='" + Num(y(value)) +
               "' y2='" + Num(y(value)) + "'/><text class='axis' x='" + Num(kLeft - 8) + "' y='" + Num(y(value) + 4) +
               "' text-anchor='end'>" + label + " " + u + "</text>";
    }
    if (!points.empty()) {
        svg += "<polyline class='series' fill='none' points='";
        for (size_t i = 0; i < points.size(); ++i)
            svg += (i ? " " : "") + Num(x(i)) + "," + Num(y(points[i].value));
        svg += "'/>";
        for (size_t i = 0; i < points.size(); ++i) {
            char value[128];
            snprintf(value, sizeof value, "%.2f", points[i].value);
            svg += "<circle class='point' data-index='" + std::to_string(i) + "' cx='" + Num(x(i)) + "' cy='" +
                   Num(y(points[i].value)) + "' r='4'><title>" + WPQ_WebEscape::Html(points[i].label.c_str()) + ": " +
                   value + " " + u + "</title></circle>";
        }
        // The time axis: where the series begins and ends.
        const double base = kHeight - kBottom + 20;
        svg += "<text class='axis' x='" + Num(x(0)) + "' y='" + Num(base) + "' text-anchor='" +
               (points.size() < 2 ? "middle" : "start") + "'>" + WPQ_WebEscape::Html(points.front().label.c_str()) +
               "</text>";
        if (points.size() > 1)
            svg += "<text class='axis' x='" + Num(x(points.size() - 1)) + "' y='" + Num(base) + "' text-anchor='end'>" +
                   WPQ_WebEscape::Html(points.back().label.c_str()) + "</text>";
    }
    svg += "<line class='frame' x1='" + Num(kLeft) + "' x2='" + Num(kLeft) + "' y1='" + Num(kTop) + "' y2='" +
           Num(kHeight - kBottom) + "'/><line class='frame' x1='" + Num(kLeft) + "' x2='" + Num(kWidth - kRight) +
           "' y1='" + Num(kHeight - kBottom) + "' y2='" + Num(kHeight - kBottom) + "'/>";
    return svg + "</svg>";
}
