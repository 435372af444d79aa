/*
 * Cuts each pen-down line into marks, dots and pen-up moves along the pattern row of the current
 * type and sends them to the emitter as vectors. Types 1..6 keep phase_, the fraction of a
 * repetition already drawn, from one line to the next. Negative types restart at phase 0 and
 * stretch whole repetitions to fit each line. DrawPatternSegment walks one row's fractions for
 * either kind.
 */
#include "line_types.h"

#include <cmath>

namespace ondrel {

namespace {

// No real fraction is negative, so -1 can mark where a row ends.
constexpr float End = -1;

// The fractions of each row add up to 1, so one repetition spans one pattern length; even
// positions are pen down, odd ones pen up.
constexpr std::array<PatternRow, 14> Patterns{{
    {0.25f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.25f, End}, // -6
    {0.35f, 0.1f, 0.1f, 0.1f, 0.35f, End, End, End},   // -5
    {0.4f, 0.1f, 0, 0.1f, 0.4f, End, End, End},        // -4
    {0.35f, 0.3f, 0.35f, End, End, End, End, End},     // -3
    {0.25f, 0.75f, End, End, End, End, End, End},      // -2
    {0, 1, End, End, End, End, End, End},              // -1
    {0, 1, End, End, End, End, End, End},              // 0
    {0.01f, 0.99f, End, End, End, End, End, End},      // 1
    {0.5f, 0.5f, End, End, End, End, End, End},        // 2
    {0.7f, 0.3f, End, End, End, End, End, End},        // 3
    {0.8f, 0.1f, 0, 0.1f, End, End, End, End},         // 4
    {0.7f, 0.1f, 0.1f, 0.1f, End, End, End, End},      // 5
    {0.5f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, End, End},    // 6
    {1, End, End, End, End, End, End, End},            // 7
}};

} // namespace

// Only types -6..7 index a row: type 7 reads row 13, type -6 row 0.
const PatternRow& PatternFractions(int type) { return Patterns[static_cast<std::size_t>(type + 6)]; }

void LineTypes::Reset(float diagonal)
{
    selectedType_ = currentType_ = SolidLineType;
    phase_ = 0;
    SetPatternLength(0.04f * diagonal);
}

void LineTypes::SelectLineType(const float* type, const float* lengthPercent, float diagonal)
{
    if (type == nullptr) {
        selectedType_ = SolidLineType;
    } else {
        // Rounds to the nearest type: 2.4 selects 2, while 6.6 rounds to 7 and leaves the
        // selection unchanged.
        const float n = std::nearbyint(*type);
        if (n >= -6 && n <= 6) selectedType_ = static_cast<int>(n);
    }
    if (lengthPercent != nullptr && *lengthPercent >= 0) {
        const float length = diagonal * *lengthPercent / 100;
        if (!std::isfinite(length)) throw PlotFailure{IllegalParameters};
        patternLength_ = length;
    }
    currentType_ = selectedType_;
    currentPatternLength_ = patternLength_;
}

void LineTypes::DrawPatternedLine(PlotPoint from, PlotPoint to, bool restart)
{
    const int t = currentType_;
    if (t == 0) {
        Dot(to);
        return;
    }
    PlotPoint d = to - from;
    const float len = Length(d);
    if (len == 0) return;
    // A pattern of no length would never advance along the line: the command drawing it
    // fails, not the LT that chose the length.
    if (!(currentPatternLength_ > 0)) throw PlotFailure{IllegalParameters};
    if (t < 0) {
        // Whole patterns stretched to fit the line. Inputs that would need absurdly many
        // repetitions end at the load's record limit.
        phase_ = 0;
        // For a length of 10 and a pattern length of 4, n is 2 and each repetition spans 5. A line
        // shorter than one pattern gives 0, and NaN fails the test; both become 1.
        double n = std::trunc(static_cast<double>(len) / currentPatternLength_);
        if (!(n >= 1)) n = 1;
        d = d / static_cast<float>(n);
        for (double i = 0; i < n; ++i) DrawPatternSegment(from, 1, 0, d);
        return;
    }
    if (restart) phase_ = 0;
    // u counts repetitions along the line, and d becomes the displacement of one repetition.
    float u = len / currentPatternLength_;
    d = d / u;
    while (u >= 1) {
        DrawPatternSegment(from, 1, phase_, d);
        u = u - (1 - phase_);
        phase_ = 0;
    }
    // From here u is a position within the repetition. With phase 0.5 and u 0.7, it draws 0.5..1,
    // then 0..0.2, and leaves phase 0.2.
    u = u + phase_;
    if (u >= 1) {
        DrawPatternSegment(from, 1, phase_, d);
        u = u - 1;
        phase_ = 0;
    }
    DrawPatternSegment(from, u, phase_, d);
    phase_ = u;
}

void LineTypes::DrawPatternSegment(PlotPoint& p, float end, float start, PlotPoint d)
{
    const PatternRow& row = PatternFractions(currentType_);
    if (currentType_ < 0) {
        bool down = true;
        for (float f : row) {
            if (f == End) return;
            p += f * d;
            Piece(down, f == 0, p);
            down = !down;
        }
        return;
    }
    float c = 0;
    bool down = true;
    for (float f : row) {
        if (f == End) return;
        const float prev = c;
        c = c + f;
        // Pieces that end at or before start were drawn by an earlier line.
        if (c > start) {
            const bool startInside = start > prev;
            if (c > end) {
                // The segment ends inside this piece.
                p += (end - (startInside ? start : prev)) * d;
                // An empty pen-up piece emits nothing, while an empty pen-down piece becomes a
                // dot.
                const bool empty = startInside && end == start;
                if (down || !empty) Piece(down, empty, p);
                return;
            }
            p += (startInside ? c - start : f) * d;
            Piece(down, f == 0, p);
        }
        down = !down;
    }
}

} // namespace ondrel
