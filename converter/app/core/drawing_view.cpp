/*
 * Paints the field and the drawing onto a canvas and handles the view's zoom and pan. Field points
 * are in Bit; a field point X maps to the pixel W/2 + ViewZoom·(X − ViewCenterX), and Y maps the
 * same way with its sign turned, because pixel rows grow downward. Drawing records go through
 * PixelTransform instead, which folds the drawing scale and centre, the field gain, offsets and
 * inversions and the pixel mapping into one linear map per axis. The zoom functions and the mouse
 * handler only change ViewState and do not paint.
 */
#include "drawing_view.h"

#include <algorithm>
#include <cmath>

#include "field_transform.h"

namespace ondrel {
namespace {

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kRed{255, 0, 0};
// Pen colours of "Show Polygons (rgb)" by record kind.
constexpr Rgb kKindColours[] = {{0, 0, 0}, {255, 255, 0}, {255, 0, 0}, {0, 128, 0}, {0, 0, 255}};

// "Zoom Object" stretches the drawing a hair less than over W − 1 pixels (or H − 1), as "Zoom
// Field" does the field: centred at W / 2, its far edge would fall on W − ½, which rounds to the
// pixel beyond the area whenever W is even.
constexpr float kObjectInside = 65530.0f / 65540.0f;

// Rounds half to even; keeps far-off values within what a painter takes.
int Pixel(float v) {
    // The clamp keeps the result within int, so a point far outside the area at a high zoom still
    // converts.
    return static_cast<int>(std::lrint(std::clamp(v, -1.0e9f, 1.0e9f)));
}

float HalfWidth(AreaSize area) { return static_cast<float>(area.width) / 2; }
float HalfHeight(AreaSize area) { return static_cast<float>(area.height) / 2; }

int PixelX(const ViewState& v, AreaSize area, float X) {
    // With width 401, zoom 1 and centre 0, X = 10 gives 200.5 + 10 = 210.5, which rounds to 210.
    return Pixel(HalfWidth(area) + v.ViewZoom * (X - v.ViewCenterX));
}
int PixelY(const ViewState& v, AreaSize area, float Y) {
    // A larger field Y gives a smaller row, so up in the field is up on the screen.
    return Pixel(HalfHeight(area) - v.ViewZoom * (Y - v.ViewCenterY));
}

// The field transform combined with the pixel mapping.
TransformCoefficients PixelTransform(const ConverterState& state, AreaSize area) {
    const float s = state.drawing.DrawingScale;
    const float g = state.field.FieldGain;
    const float cx = state.drawing.DrawingCenter.x;
    const float cy = state.drawing.DrawingCenter.y;
    const float ox = state.field.FieldOffsetX;
    const float oy = state.field.FieldOffsetY;
    const float z = state.view.ViewZoom;
    const float vx = state.view.ViewCenterX;
    const float vy = state.view.ViewCenterY;
    TransformCoefficients t{};
    t.flip = state.field.XYFlip;
    // Expanded, a pixel column is W/2 + z·(s·g·(x − cx) + ox − vx): the drawing centre lands on
    // the field offset.
    t.ax = z * s * g;
    t.bx = HalfWidth(area) + (ox - s * g * cx - vx) * z;
    t.ay = -(z * s * g);
    t.by = HalfHeight(area) - (oy - s * g * cy - vy) * z;
    // Inverted, the column becomes W/2 + z·(s·g·(cx − x) + ox − vx), which mirrors the drawing
    // about its own centre and leaves the offset where it was.
    if (state.field.XInvert) {
        t.ax = -t.ax;
        t.bx = HalfWidth(area) + (s * g * cx + ox - vx) * z;
    }
    if (state.field.YInvert) {
        t.ay = -t.ay;
        t.by = HalfHeight(area) - (s * g * cy + oy - vy) * z;
    }
    return t;
}

} // namespace

float FitZoomFor(AreaSize area) {
    // For a 601 × 401 area this is 400 / 65530, about 0.0061 pixels per Bit.
    return static_cast<float>(std::min(area.width, area.height) - 1) / 65530.0f;
}

void FitView(ViewState& view, AreaSize area) {
    view.ViewCenterX = view.ViewCenterY = 0;
    view.ViewZoom = FitZoomFor(area);
}

void DrawView(const ConverterState& state, AreaSize area, Canvas& canvas) {
    canvas.SetPen(kBlack, PenStyle::Solid);
    canvas.Clear();
    // Only the clear is done when there is no drawing or while a run is in progress.
    if (state.VectorCount() < 1 || state.StopRequested == 0) return;

    const ViewState& v = state.view;
    canvas.SetPen(kBlack, PenStyle::DashDot);
    canvas.Rectangle(PixelX(v, area, -kFieldHalf), PixelY(v, area, kFieldHalf),
                     PixelX(v, area, kFieldHalf), PixelY(v, area, -kFieldHalf));
    // The pen starts at the field origin, so a stream that does not open with a Jump draws its
    // first line from there.
    canvas.MoveTo(PixelX(v, area, 0), PixelY(v, area, 0));

    const TransformCoefficients t = PixelTransform(state, area);
    canvas.SetPen(kBlack, PenStyle::Dot);
    if (v.ShowLimits) {
        const DrawingBounds& b = state.drawing.Bounds;
        canvas.Rectangle(Pixel(t.ax * b.MinX + t.bx), Pixel(t.ay * b.MinY + t.by),
                         Pixel(t.ax * b.MaxX + t.bx), Pixel(t.ay * b.MaxY + t.by));
    }

    canvas.SetPen(kBlack, PenStyle::Solid);
    Rgb colour = kBlack;
    // The flip swaps each record's x and y before the per-axis maps are applied.
    for (const VectorRecord& record : state.drawing.VectorStream) {
        const float x = t.flip ? record.y : record.x;
        const float y = t.flip ? record.x : record.y;
        const int px = Pixel(t.ax * x + t.bx);
        const int py = Pixel(t.ay * y + t.by);
        if (v.ShowPolygons) {
            // A kind above ChainEnd keeps the colour of the record before it. In this mode every
            // record draws, and jumps are drawn dotted.
            if (record.kind <= ChainEnd) colour = kKindColours[record.kind];
            canvas.SetPen(colour, record.kind == Jump ? PenStyle::Dot : PenStyle::Solid);
            canvas.LineTo(px, py);
            // A Single record is marked by a red pixel over its line end.
            if (record.kind == Single) canvas.SetPixel(px, py, kRed);
        } else if (record.kind == Jump) {
            canvas.MoveTo(px, py);
        } else {
            canvas.LineTo(px, py);
            if (record.kind == Single) canvas.SetPixel(px, py, kBlack);
        }
    }
}

void DrawFieldDots(const ConverterState& state, AreaSize area, Canvas& canvas) {
    // A 9 × 9 grid of dots, 6553 Bit apart, from −26212 to 26212 on each axis.
    for (int i = -4; i <= 4; ++i)
        for (int j = -4; j <= 4; ++j)
            canvas.SetPixel(PixelX(state.view, area, 6553.0f * i), PixelY(state.view, area, 6553.0f * j),
                            kBlack);
}

bool ViewMouseDown(ConverterState& state, AreaSize area, MouseButton button, int mx, int my) {
    ViewState& v = state.view;
    // A zoom of 0 (no fit yet) or NaN fails the test and leaves the view alone.
    if (state.VectorCount() <= 0 || button == MouseButton::Middle || !(v.ViewZoom > 0)) return false;
    // Every accepted click first moves the view centre onto the field point under the mouse.
    v.ViewCenterX += (static_cast<float>(mx) - HalfWidth(area)) / v.ViewZoom;
    v.ViewCenterY += (HalfHeight(area) - static_cast<float>(my)) / v.ViewZoom;
    if (button == MouseButton::Left) {
        // The clamp keeps the centre inside the field, so clicks beyond its edge cannot pan away
        // from it.
        v.ViewCenterX = std::clamp(v.ViewCenterX, -kFieldHalf, kFieldHalf);
        v.ViewCenterY = std::clamp(v.ViewCenterY, -kFieldHalf, kFieldHalf);
        // Doubling is refused once the field border, at the current zoom, reaches ±32000 pixels.
        const bool inside = PixelX(v, area, -kFieldHalf) > -32000 && PixelY(v, area, kFieldHalf) > -32000 &&
                            PixelX(v, area, kFieldHalf) < 32000 && PixelY(v, area, -kFieldHalf) < 32000;
        if (inside) v.ViewZoom = 2 * v.ViewZoom;
    } else {
        v.ViewZoom = v.ViewZoom / 2;
        // Once halving falls within 1% of FitZoom, the view snaps to the fit: with FitZoom 0.006,
        // a zoom of 0.0118 halves to 0.0059, below 0.00606, and becomes 0.006 centred on the
        // origin.
        if (1.01f * v.FitZoom > v.ViewZoom) {
            v.ViewZoom = v.FitZoom;
            v.ViewCenterX = v.ViewCenterY = 0;
        }
    }
    return true;
}

std::optional<std::string> CoordinateText(const ConverterState& state, AreaSize area, int mx, int my) {
    const ViewState& v = state.view;
    if (state.VectorCount() <= 0 || !(v.ViewZoom > 0)) return std::nullopt;
    // The inverse of PixelX and PixelY: with width 401, zoom 0.5 and centre 0, mx = 300 gives (300
    // − 200.5) / 0.5 = 199.
    const float X = (static_cast<float>(mx) - HalfWidth(area)) / v.ViewZoom + v.ViewCenterX;
    const float Y = (HalfHeight(area) - static_cast<float>(my)) / v.ViewZoom + v.ViewCenterY;
    // The inner clamp keeps lrint within long, and the outer one caps the shown value at ±32765.
    const long x = std::clamp(std::lrint(std::clamp(X, -1.0e9f, 1.0e9f)), -32765L, 32765L);
    const long y = std::clamp(std::lrint(std::clamp(Y, -1.0e9f, 1.0e9f)), -32765L, 32765L);
    return std::to_string(x) + " , " + std::to_string(y);
}

bool ZoomField(ConverterState& state, AreaSize area) {
    if (state.VectorCount() <= 0) return false;
    state.view.ViewCenterX = state.view.ViewCenterY = 0;
    // Unlike FitZoomFor, this divides by 65540.
    state.view.ViewZoom = static_cast<float>(std::min(area.width, area.height) - 1) / 65540.0f;
    return true;
}

bool ZoomObject(ConverterState& state, AreaSize area) {
    if (state.VectorCount() < 1) return false;
    const DrawingBounds& b = state.drawing.Bounds;
    const float sg = state.drawing.DrawingScale * state.field.FieldGain;
    std::optional<float> zoom;
    // Each axis zoom is the area span over the drawing's span in Bit; with an X span of 1000, s·g
    // of 2 and width 401, that is 400 / 2000 = 0.2. An axis with zero span is skipped.
    if (b.MaxX != b.MinX) zoom = static_cast<float>(area.width - 1) / ((b.MaxX - b.MinX) * sg);
    if (b.MaxY != b.MinY) {
        const float zy = static_cast<float>(area.height - 1) / ((b.MaxY - b.MinY) * sg);
        // The smaller zoom wins, so both axes fit: a Y zoom of 0.3 beside 0.2 leaves 0.2.
        if (!zoom || zy <= *zoom) zoom = zy;
    }
    // A drawing without extent has no finite zoom: the zoom stays, the view centres on it.
    if (zoom && std::isfinite(*zoom) && *zoom > 0) state.view.ViewZoom = *zoom * kObjectInside;
    // The drawing centre maps onto the field offset, with or without inversion, so the view
    // centres there.
    state.view.ViewCenterX = state.field.FieldOffsetX;
    state.view.ViewCenterY = state.field.FieldOffsetY;
    return true;
}

} // namespace ondrel
