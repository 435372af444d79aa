/*
 * Checks how a drawing held in the converter state becomes canvas calls and how the mouse and zoom
 * commands move the view. DrawView is traced through RecordingCanvas, which logs each call as
 * text, and through DrawingExtent, which keeps only the box of pixels that lines, pixels and limit
 * rectangles reach. BitsDrawing builds states whose records map one bit to one bit, so the
 * expected pixels follow from centre, zoom and rounding alone. The view functions work on
 * state.view and state.field and must be called after FitView has set a fit.
 */
#include "drawing_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "fakes.h"

namespace ondrel {
namespace {

using fakes::RecordingCanvas;

// Odd sizes put the centre on half pixels, 200.5 by 150.5, so rounding shows in every expected
// coordinate.
constexpr AreaSize kArea{401, 301};

// A drawing already in bits (scale 1, centre 0) at gain 1: records map one to one.
ConverterState BitsDrawing(std::vector<VectorRecord> records) {
    ConverterState state;
    state.drawing.VectorStream = std::move(records);
    state.drawing.Bounds = {-1000, 1000, -500, 500};
    state.drawing.DrawingScale = 1;
    state.field.FieldGain = 1;
    FitView(state.view, kArea);
    // Kept apart from ViewZoom so that zooming out can snap back to this value.
    state.view.FitZoom = FitZoomFor(kArea);
    return state;
}

// A default state holds no records, and StopRequested = 0 means a run is in progress; either alone
// leaves only the clear.
TEST(DrawView, EmptyWithoutDrawingOrDuringARun) {
    ConverterState none;
    RecordingCanvas canvas;
    DrawView(none, kArea, canvas);
    EXPECT_EQ(canvas.ops, std::vector<std::string>{"clear"});

    ConverterState running = BitsDrawing({{Single, 0, 0}});
    running.StopRequested = 0;
    RecordingCanvas canvas2;
    DrawView(running, kArea, canvas2);
    EXPECT_EQ(canvas2.ops, std::vector<std::string>{"clear"});
}

TEST(DrawView, BorderDrawingAndSinglePixel) {
    // Drawing starts at the centre; the Jump to x = -1000 lands at 200.5 - 100 = 100.5, drawn at
    // 100, and y = +500 goes up the screen to 150.5 - 50 = 100.5, drawn at 100. A Single draws a
    // line and a pixel, and a chain start draws a line from the last point.
    ConverterState state = BitsDrawing({{Jump, -1000, 0}, {Single, 1000, 0}, {ChainStart, 0, 500}});
    state.view.ViewZoom = 0.1f; // 32765 Bit = 3276.5 px
    RecordingCanvas canvas;
    DrawView(state, kArea, canvas);
    EXPECT_EQ(canvas.ops, (std::vector<std::string>{
                              "clear",
                              "rect dashdot -3076,-3126 3477,3427", // 200.5 ∓ 3276.5, 150.5 ∓ 3276.5
                              "move 200,150",                       // 200.5 and 150.5 round to even
                              "move 100,150",
                              "line solid 0/0/0 300,150",
                              "pixel 0/0/0 300,150",
                              "line solid 0/0/0 200,100",
                          }));
}

TEST(DrawView, PolygonColoursAndLimits) {
    ConverterState state = BitsDrawing({{Jump, 0, 0}, {Single, 100, 0}, {ChainStart, 0, 100},
                                        {ChainMiddle, 100, 100}, {7, 200, 100}, {ChainEnd, 200, 200}});
    state.view.ViewZoom = 1;
    state.view.ShowPolygons = true;
    state.view.ShowLimits = true;
    state.drawing.Bounds = {0, 200, 0, 200};
    RecordingCanvas canvas;
    DrawView(state, AreaSize{400, 400}, canvas);
    // Skips the clear, the field border and the first move to the centre.
    const std::vector<std::string> tail(canvas.ops.begin() + 3, canvas.ops.end());
    EXPECT_EQ(canvas.ops[2], "move 200,200");
    // The limits rectangle spans bounds 0 to 200 at zoom 1 from centre 200: x 200 to 400 and y 200
    // up to 0. The Jump draws dotted, a Single yellow with a red pixel, a chain start red, a
    // middle green and an end blue.
    EXPECT_EQ(tail, (std::vector<std::string>{
                        "rect dot 200,200 400,0",
                        "line dot 0/0/0 200,200",
                        "line solid 255/255/0 300,200",
                        "pixel 255/0/0 300,200",
                        "line solid 255/0/0 200,100",
                        "line solid 0/128/0 300,100",
                        "line solid 0/128/0 400,100", // an unknown kind keeps the colour before
                        "line solid 0/0/255 400,0",
                    }));
}

// ChainEnd at (100, -50) at zoom 1 from centre 200 lands at 300,250. XInvert mirrors x to 100,
// YInvert mirrors y to 150, and XYFlip swaps the axes: -50 gives x 150 and 100 gives y 100.
TEST(DrawView, FlipAndInvertMoveThePixels) {
    const struct {
        bool xi, yi, flip;
        const char* line;
    } cases[] = {
        {false, false, false, "line solid 0/0/0 300,250"},
        {true, false, false, "line solid 0/0/0 100,250"},
        {false, true, false, "line solid 0/0/0 300,150"},
        {false, false, true, "line solid 0/0/0 150,100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ConverterState state = BitsDrawing({{ChainEnd, 100, -50}});
        state.view.ViewZoom = 1;
        state.field.XInvert = c.xi;
        state.field.YInvert = c.yi;
        state.field.XYFlip = c.flip;
        RecordingCanvas canvas;
        DrawView(state, AreaSize{400, 400}, canvas);
        EXPECT_EQ(canvas.ops.back(), c.line);
    }
}

TEST(ViewMouse, LeftZoomsInUntilTheBorderWouldLeave32000Pixels) {
    ConverterState state = BitsDrawing({{Single, 0, 0}});
    const float fit = state.view.ViewZoom;
    // True means the click was taken; a click at the top right moves the centre that way as well
    // as doubling the zoom.
    ASSERT_TRUE(ViewMouseDown(state, kArea, MouseButton::Left, 400, 0)); // towards the top right
    EXPECT_FLOAT_EQ(state.view.ViewZoom, 2 * fit);
    for (int i = 0; i < 40; ++i) ViewMouseDown(state, kArea, MouseButton::Left, 400, 0);
    EXPECT_EQ(state.view.ViewCenterX, 32765); // clamped to the corner
    EXPECT_EQ(state.view.ViewCenterY, 32765);
    // Doubling stopped while the border still fitted the pixel range.
    EXPECT_LT(state.view.ViewZoom * 2 * 32765, 2 * 32000 + 1000);
    EXPECT_GT(state.view.ViewZoom * 4 * 32765, 32000);
}

TEST(ViewMouse, RightZoomsOutAndSnapsToTheFit) {
    ConverterState state = BitsDrawing({{Single, 0, 0}});
    const float fit = state.view.FitZoom;
    state.view.ViewZoom = 4 * fit;
    state.view.ViewCenterX = 1000;
    // A right click halves the zoom; reaching FitZoom resets the centre to 0, and the middle
    // button or a state without a drawing is not taken.
    ASSERT_TRUE(ViewMouseDown(state, kArea, MouseButton::Right, 200, 150));
    EXPECT_FLOAT_EQ(state.view.ViewZoom, 2 * fit);
    ViewMouseDown(state, kArea, MouseButton::Right, 200, 150);
    EXPECT_FLOAT_EQ(state.view.ViewZoom, fit);
    EXPECT_EQ(state.view.ViewCenterX, 0);
    EXPECT_FALSE(ViewMouseDown(state, kArea, MouseButton::Middle, 0, 0));

    ConverterState none;
    EXPECT_FALSE(ViewMouseDown(none, kArea, MouseButton::Left, 10, 10));
}

TEST(ViewMouse, CoordinateText) {
    ConverterState state = BitsDrawing({{Single, 0, 0}});
    state.view.ViewZoom = 0.5f;
    // Zoom 0.5 from centre 200: x (260 - 200) / 0.5 = 120 and y (200 - 2450) / 0.5 = -4500, since
    // y grows downwards on the screen; points far outside clamp to 32765.
    EXPECT_EQ(CoordinateText(state, AreaSize{400, 400}, 260, 2450), "120 , -4500");
    EXPECT_EQ(CoordinateText(state, AreaSize{400, 400}, 200000, -200000), "32765 , 32765");
    ConverterState none;
    EXPECT_FALSE(CoordinateText(none, kArea, 1, 1).has_value());
}

TEST(ViewZoom, FieldAndObject) {
    ConverterState state = BitsDrawing({{Single, 0, 0}});
    state.view.ViewCenterX = 500;
    ASSERT_TRUE(ZoomField(state, kArea));
    // The smaller side less one, 300 pixels, over 65540 bits, with the centre back at 0;
    // DrawFieldDots then makes 81 canvas calls.
    EXPECT_FLOAT_EQ(state.view.ViewZoom, 300.0f / 65540);
    EXPECT_EQ(state.view.ViewCenterX, 0);
    RecordingCanvas dots;
    DrawFieldDots(state, kArea, dots);
    EXPECT_EQ(dots.ops.size(), 81u);

    state.field.FieldOffsetX = 700;
    ASSERT_TRUE(ZoomObject(state, kArea)); // 2000 × 1000 Bit in 401 × 301 pixels, a hair less
    // Width 400 / 2000 = 0.2 is below height 300 / 1000 = 0.3 and wins; the centre moves to the
    // field offset, 700.
    EXPECT_FLOAT_EQ(state.view.ViewZoom, 400.0f / 2000 * 65530 / 65540);
    EXPECT_EQ(state.view.ViewCenterX, 700);

    state.drawing.Bounds = {0, 1000, 5, 5}; // a horizontal line fits its length to the width
    ZoomObject(state, kArea);
    EXPECT_FLOAT_EQ(state.view.ViewZoom, 400.0f / 1000 * 65530 / 65540);

    state.drawing.Bounds = {5, 5, 5, 5}; // no extent: the zoom stays finite
    ZoomObject(state, kArea);
    // The expected zoom equals the one before, so a point without extent keeps the previous zoom.
    EXPECT_FLOAT_EQ(state.view.ViewZoom, 400.0f / 1000 * 65530 / 65540);

    ConverterState none;
    EXPECT_FALSE(ZoomField(none, kArea));
    EXPECT_FALSE(ZoomObject(none, kArea));
}

// The box of the pixels the drawing's lines and limits reach, the field border left out.
class DrawingExtent : public Canvas {
public:
    // Start inverted, so the first point reached sets all four edges.
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;

    void Clear() override {}
    // Kept for the next Rectangle: a DashDot one is the field border and is not counted.
    void SetPen(Rgb, PenStyle style) override { style_ = style; }
    void Rectangle(int x1, int y1, int x2, int y2) override {
        if (style_ == PenStyle::DashDot) return;
        Reach(x1, y1);
        Reach(x2, y2);
    }
    void MoveTo(int, int) override {}
    void LineTo(int x, int y) override { Reach(x, y); }
    void SetPixel(int x, int y, Rgb) override { Reach(x, y); }

private:
    void Reach(int x, int y) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    PenStyle style_ = PenStyle::Solid;
};

// "Zoom Object" of a wide and of a tall rectangle, framed as a plot file frames them, at widths
// and heights of both parities: all four edges on pixels of the area, and the drawing across it
// but for a pixel.
TEST(ViewZoom, ObjectShowsEveryEdgeOfTheDrawing) {
    for (const DrawingBounds b : {DrawingBounds{0, 4000, 0, 1000}, DrawingBounds{0, 1000, 0, 4000}}) {
        for (const AreaSize area : {AreaSize{400, 300}, AreaSize{401, 301}, AreaSize{1000, 901}, AreaSize{1001, 900},
                                    AreaSize{1000, 250}, AreaSize{251, 1001}}) {
            for (const float gain : {1.0f, 0.37f}) {
                SCOPED_TRACE(std::to_string(static_cast<int>(b.MaxX)) + " x " + std::to_string(static_cast<int>(b.MaxY)) +
                             " in " + std::to_string(area.width) + " x " + std::to_string(area.height) +
                             (gain < 1 ? ", gain and offset" : ""));
                ConverterState state;
                state.drawing.VectorStream = {{Jump, b.MinX, b.MinY}, {ChainStart, b.MaxX, b.MinY},
                                              {ChainMiddle, b.MaxX, b.MaxY}, {ChainMiddle, b.MinX, b.MaxY},
                                              {ChainEnd, b.MinX, b.MinY}};
                state.drawing.Bounds = b;
                state.drawing.DrawingCenter = {(b.MinX + b.MaxX) / 2, (b.MinY + b.MaxY) / 2};
                // The longer side, 4000, fills 65530 bits.
                state.drawing.DrawingScale = 65530.0f / 4000;
                state.field.FieldGain = gain;
                // With gain 0.37 an offset is added too, so ZoomObject has to follow both gain and
                // offset when it centres.
                state.field.FieldOffsetX = gain < 1 ? 5000.0f : 0.0f;
                state.field.FieldOffsetY = gain < 1 ? -3000.0f : 0.0f;
                // So the limit rectangle counts towards the extent as well as the lines.
                state.view.ShowLimits = true;
                ASSERT_TRUE(ZoomObject(state, area));
                DrawingExtent drawn;
                DrawView(state, area, drawn);
                EXPECT_GE(drawn.left, 0);
                EXPECT_GE(drawn.top, 0);
                EXPECT_LE(drawn.right, area.width - 1);
                EXPECT_LE(drawn.bottom, area.height - 1);
                // A full span is width - 1 pixels, a difference of -1, so -2 allows one spare
                // pixel on the tighter axis; for a width of 400, right - left must be at least
                // 398.
                EXPECT_GE(std::max(drawn.right - drawn.left - area.width, drawn.bottom - drawn.top - area.height), -2);
            }
        }
    }
}

} // namespace
} // namespace ondrel
