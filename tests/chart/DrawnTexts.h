#pragma once
// The texts a chart draws, as a reader of its picture finds them: the chart
// is drawn into its own metafile, which is played on a device that keeps
// every text item handed to it.
#include "chart/canvas/Metafile.h"
#include "chart/panel/CustomPlotPanel.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPicture>
#include <QTextItem>

#include <string>
#include <vector>

namespace charttest {

class TextKeepingEngine : public QPaintEngine {
public:
    std::vector<std::string> Texts;
    TextKeepingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTextItem(const QPointF&, const QTextItem& item) override { Texts.push_back(item.text().toStdString()); }
    Type type() const override { return QPaintEngine::User; }
};

class TextKeepingDevice : public QPaintDevice {
public:
    mutable TextKeepingEngine Engine;
    QPaintEngine* paintEngine() const override { return &Engine; }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth:
        case PdmHeight:
            return 4000;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(m);
        }
    }
};

// Every text item the chart draws, in drawing order.
inline std::vector<std::string> DrawnTexts(cb::chart::TCustomPlotPanel& chart) {
    const auto metafile = chart.DrawToMetafile(true, chart.PanelRect());
    TextKeepingDevice device;
    {
        QPainter painter(&device);
        metafile->Picture().play(&painter);
    }
    return device.Engine.Texts;
}

// Whether some drawn text holds part.
inline bool Drawn(const std::vector<std::string>& texts, const std::string& part) {
    for (const std::string& t : texts)
        if (t.find(part) != std::string::npos) return true;
    return false;
}

}  // namespace charttest
