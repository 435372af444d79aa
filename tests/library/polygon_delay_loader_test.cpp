/*
 * Tests the variable-polygon delay path: reading angle and scale points from INI text under a
 * process-wide decimal separator, building a correction table from them by linear interpolation
 * over arc-cosine-spaced angles, packing Z-table coefficients into four words, and loading both
 * onto a simulated board. points_of wraps IniReader and read_varpoly_points. DecimalSeparator sets
 * the separator for one test and restores it afterwards. The loader tests check that result codes
 * follow the order of the loader's checks, that a refused load makes no bus transfers, and where
 * the written words land.
 */
#include "polygon_delay_loader.h"

#include "ini_reader.h"
#include "locale_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace quarnel {
namespace {

using Table = std::array<std::uint16_t, kVarPolyTableWords>;

// Reads the points of section VarPolyTable<number>; checked is handed to IniReader, and with true
// it accepts "Angle1 = 45" on CRLF lines, which false rejects.
std::vector<VarPolyPoint> points_of(const std::string& text, std::uint16_t number = 0, bool checked = false) {
    return read_varpoly_points(IniReader(text, checked), number);
}

// Keeps the locale separator of a test from reaching the next.
class DecimalSeparator {
public:
    // saved_ is initialised from the current separator before the constructor body replaces it, so
    // the destructor can put the old one back when a test's local goes out of scope.
    explicit DecimalSeparator(std::string separator) : saved_(decimal_separator()) {
        set_decimal_separator(std::move(separator));
    }
    ~DecimalSeparator() { set_decimal_separator(saved_); }

private:
    std::string saved_;
};

// varpoly_angle(i) is acos(1 - i/512) in degrees; for i = 256 that is acos(0.5) = 60, and the loop
// checks every index is strictly above the one before.
TEST(VarPolyAngle, FollowsTheArcCosineOfTheIndex) {
    EXPECT_EQ(varpoly_angle(0), 0.0f);
    EXPECT_EQ(varpoly_angle(256), 60.0f);
    EXPECT_EQ(varpoly_angle(512), 90.0f);
    EXPECT_EQ(varpoly_angle(768), 120.0f);
    EXPECT_EQ(varpoly_angle(1024), 180.0f);
    for (int i = 1; i <= 1024; ++i) {
        ASSERT_GT(varpoly_angle(i), varpoly_angle(i - 1)) << i;
        ASSERT_NEAR(varpoly_angle(i), std::acos(1.0 - i / 512.0) * 180.0 / std::numbers::pi, 1e-4) << i;
    }
}

TEST(VarPolyPoints, AcceptsPointsWithinTheBounds) {
    const DecimalSeparator dot(".");
    struct Case {
        const char* lines;
        bool accepted;
    };
    // Each case is one point in section VarPolyTable0; accepted means exactly that point is
    // returned.
    const Case cases[] = {
        {"Angle1=90\nScale1=1.5", true},
        {"Angle1=-0.01\nScale1=1", true},   // the written bounds themselves pass
        {"Angle1=180.01\nScale1=1", true},
        {"Angle1=0\nScale1=-2", true},      // the sign of a scale is ignored
        {"Angle1=0\nScale1=2.0", true},
        {"Angle1=181\nScale1=1", false},
        {"Angle1=-0.5\nScale1=1", false},
        {"Angle1=90\nScale1=2.5", false},
        {"Angle1=90\nScale1=2.0001", false},
        {"Angle1=90", false},               // a missing scale reads as -10
        {"Scale1=1", false},
        {"Angle1=ninety\nScale1=1", false},
        {"Angle1=1e300\nScale1=1", false},  // beyond a float
        {"Angle1 = 45\nScale1=1", false},   // a blank before '=' is part of the key
        {"ANGLE1=45\nscale1=1", true},
        {"Angle1= 45 \nScale1=1", true},    // spaces around the number only
        {"Angle01=45\nScale01=1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        EXPECT_EQ(points_of(std::string("[VarPolyTable0]\n") + c.lines).size(), c.accepted ? 1u : 0u);
    }
}

TEST(VarPolyPoints, ReadsIndexesOneToFiftyInOrderWithGaps) {
    const DecimalSeparator dot(".");
    std::string text = "[VarPolyTable7]\n";
    // Keys are written from 51 down to 1, so file order is reversed; the points still come back in
    // index order.
    for (int k = 51; k >= 1; --k) {
        if (k % 10 == 3) continue; // gaps
        text += "Angle" + std::to_string(k) + "=" + std::to_string(k) + "\nScale" + std::to_string(k) + "=0.5\n";
    }
    const auto points = points_of(text, 7);
    ASSERT_EQ(points.size(), 45u); // 1..50 without 3, 13, 23, 33, 43; 51 is never read
    EXPECT_EQ(points.front().angle, 1.0f);
    // Index 3 is a gap, so the third point read is index 4.
    EXPECT_EQ(points[2].angle, 4.0f);
    EXPECT_EQ(points.back().angle, 50.0f);
    // Table 0 names another section, so nothing is read from the VarPolyTable7 text.
    EXPECT_TRUE(points_of(text, 0).empty());
    // Section number 65536 does not match table 0.
    EXPECT_TRUE(points_of("[VarPolyTable65536]\nAngle1=1\nScale1=1", 0).empty());
}

TEST(VarPolyPoints, ReadTheLocaleSeparatorAndTheBuildsBlanks) {
    {
        const DecimalSeparator comma(",");
        // Under a comma separator a dotted number fails to parse and the point is dropped.
        EXPECT_TRUE(points_of("[VarPolyTable0]\nAngle1=45.5\nScale1=1").empty());
        const auto points = points_of("[VarPolyTable0]\nAngle1=45,5\nScale1=1");
        ASSERT_EQ(points.size(), 1u);
        EXPECT_EQ(points[0].angle, 45.5f);
    }
    const DecimalSeparator dot(".");
    EXPECT_TRUE(points_of("[VarPolyTable0]\r\nAngle1 = 45\r\nScale1 = 1\r\n", 0, false).empty());
    EXPECT_EQ(points_of("[VarPolyTable0]\r\nAngle1 = 45\r\nScale1 = 1\r\n", 0, true).size(), 1u);
}

TEST(VarPolyTable, InterpolatesBetweenTheSortedPoints) {
    // One point: (-0.1, 0), (90, 1.5), (180.1, 1.5).
    const Table one = build_varpoly_table({{90.0f, 1.5f}});
    // Word 0 is angle 0, just above the -0.1 end on the segment rising from scale 0 to 1.5; with
    // 1.0 written as 16384, 0.1/90.1 * 1.5 * 16384 = 27.28, stored as 27.
    EXPECT_EQ(one[0], 27);
    // Word 256 is 60 degrees: 60.1/90.1 * 1.5 = 1.00055, times 16384 gives 16393.
    EXPECT_EQ(one[256], 16393);
    // Word 512 is 90 degrees, the point itself; from there to 180.1 the scale stays 1.5, i.e.
    // 24576.
    for (int i = 512; i <= 1024; ++i) ASSERT_EQ(one[i], 24576) << i;

    // The order of the points in the file does not matter.
    EXPECT_EQ(build_varpoly_table({{120.0f, 0.5f}, {30.0f, 1.0f}}),
              build_varpoly_table({{30.0f, 1.0f}, {120.0f, 0.5f}}));

    // The sign of a scale is dropped; 2.0 is written as 0x7FFF.
    const Table flat = build_varpoly_table({{0.0f, -1.0f}, {180.0f, -1.0f}});
    EXPECT_EQ(flat[1], 16384);
    EXPECT_EQ(flat[1024], 16384);
    const Table two = build_varpoly_table({{0.0f, 2.0f}, {180.0f, 2.0f}});
    // Scale 2.0 would be 32768 and is capped at 0x7FFF, so every word from 0 to 180 degrees holds
    // the cap.
    EXPECT_EQ(two[600], 0x7FFF);
    EXPECT_EQ(two[1024], 0x7FFF);

    // 180.1 takes the scale of the largest angle, the first of equal ones.
    const Table end = build_varpoly_table({{60.0f, 1.0f}, {60.0f, 0.25f}});
    EXPECT_EQ(end[1024], 16384);
}

// Tables whose angles and scales, computed in floats and doubles as stated, round to these
// words; wider intermediates write one more or one less.
TEST(VarPolyTable, RoundsInFloatsAndDoubles) {
    const DecimalSeparator dot(".");
    struct Case {
        const char* lines;
        int word;
        std::uint16_t expected;
    };
    const Case cases[] = {
        {"Angle1=151.8\nScale1=1.97", 930, 30774},
        {"Angle1=173.6\nScale1=0.70", 978, 10275},
        {"Angle1=159.1\nScale1=0.50", 825, 6575},
        {"Angle1=176.6\nScale1=1.38", 742, 14945},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        EXPECT_EQ(build_varpoly_table(points_of(std::string("[VarPolyTable0]\n") + c.lines))[c.word],
                  c.expected);
    }
}

TEST(VarPolyTable, PointsOfEqualAngleMakeAStepWithoutAGap) {
    // Sorted: (-0.1, 0), (90, 2), (90, 1), (180.1, 1): the exchange sort puts the later
    // point first, which ends the segment below 90; the other begins the one above.
    const Table step = build_varpoly_table({{90.0f, 1.0f}, {90.0f, 2.0f}});
    // Word 512 is exactly 90 degrees and closes the lower segment at scale 2 (capped); word 513
    // already lies on the upper segment at 1.0.
    EXPECT_EQ(step[512], 0x7FFF);
    EXPECT_EQ(step[513], 16384);
    EXPECT_EQ(step[1024], 16384);
    EXPECT_LT(step[511], step[512]);
}

TEST(ZTable, PacksTheCoefficients) {
    using Words = std::array<std::uint16_t, 4>;
    // A is a signed 16-bit word, B is times 1024 (31 gives 31744, -1 gives 0xFC00) and C is times
    // 2^31 split into high and low words; 0.8999 * 2^31 rounds to 0x732FEC57.
    EXPECT_EQ(z_table_words(0, 0, -0.5), (Words{0, 0, 0xC000, 0x0000}));
    EXPECT_EQ(z_table_words(32766, 31, 0.8999), (Words{32766, 31744, 0x732F, 0xEC57}));
    EXPECT_EQ(z_table_words(-1, -1, 0.25), (Words{0xFFFF, 0xFC00, 0x2000, 0x0000}));
    EXPECT_EQ(z_table_words(2.5, 0.5 / 1024, 0), (Words{2, 0, 0, 0})); // halves to even
    EXPECT_EQ(z_table_words(3.5, 1.5 / 1024, 0), (Words{4, 2, 0, 0}));
}

} // namespace
} // namespace quarnel

// ---- Loading into a simulated board ----

#include "loader_bus.h"

namespace quarnel {
namespace {

// One point at 90 degrees, CRLF lines, and a Correction section before the table section.
const char kOnePoint[] = "[Correction]\r\nFile=x.ctb\r\n[VarPolyTable0]\r\nAngle1=90\r\nScale1=1.5\r\n";

TEST(VarPolyLoader, ResultCodesComeInTheOrderOfTheChecks) {
    const DecimalSeparator dot(".");
    struct Case {
        const char* name;
        std::uint32_t board;
        bool owner;
        const char* text;      // the file's text; nullptr: no file
        const char* given;     // the name given; nullptr: the file's
        std::uint16_t number;
        std::int16_t expected;
    };
    // Codes: 8 without ownership, 11 for a board number out of range, 10 for a bad name, 13 when
    // no point is loaded for any reason; success is minus the number of points loaded.
    const Case cases[] = {
        {"not owner", 0, false, kOnePoint, "", 0, 8},
        {"board 0", 0, true, kOnePoint, nullptr, 0, 11},
        {"board 2 of 1", 2, true, kOnePoint, nullptr, 0, 11},
        {"empty name", 1, true, kOnePoint, "", 0, 10},
        {"name ends in a backslash", 1, true, kOnePoint, "settings\\", 0, 10},
        {"missing file", 1, true, nullptr, nullptr, 0, 13},
        {"other table number", 1, true, kOnePoint, nullptr, 1, 13},
        {"no accepted point", 1, true, "[VarPolyTable0]\nAngle1=190\nScale1=1\n", nullptr, 0, 13},
        {"one point", 1, true, kOnePoint, nullptr, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::LoaderBus sim("2d");
        if (!c.owner) sim.ctx.owns_boards = 0;
        std::string file = sim.path("Quarnel4.ini");
        if (c.text) sim.write_text("Quarnel4.ini", c.text);
        const std::uint64_t before = sim.transfers();

        EXPECT_EQ(load_varpolydelay(sim.ctx, c.board, c.given ? c.given : file.c_str(), c.number), c.expected);
        // The -1 success is negative and skips this check; every refused code is positive.
        if (c.expected >= 0) {
            EXPECT_EQ(sim.transfers(), before) << "a refused load touched the board";
        }
    }
}

TEST(VarPolyLoader, WritesTheWholeTableInPackets) {
    const DecimalSeparator dot(".");
    testing::LoaderBus sim("3d");
    std::string text = "[VarPolyTable3]\n";
    for (int k = 1; k <= 50; ++k)
        text += "Angle" + std::to_string(k) + "=" + std::to_string(k * 3.5) + "\nScale" + std::to_string(k) +
                "=" + std::to_string(0.5 + k / 50.0) + "\n";
    const std::string name = sim.write_text("table.ini", text);
    sim.mark();

    // All 50 points are accepted, so the result is -50.
    EXPECT_EQ(load_varpolydelay(sim.ctx, 1, name.c_str(), 3), -50);

    // The expected words are built from the same text, so this compares the transferred memory
    // with build_varpoly_table's own result.
    const auto table = build_varpoly_table(read_varpoly_points(IniReader(text, false), 3));
    EXPECT_EQ(sim.memory(1, kVarPolyTableAddress, kVarPolyTableWords),
              std::vector<std::uint16_t>(table.begin(), table.end()));
    // The word just past the table must stay 0, so no packet writes beyond it.
    EXPECT_EQ(sim.board(1).peek(kVarPolyTableAddress + kVarPolyTableWords), 0);
    const auto writes = sim.memory_writes();
    // Word 0 is at 0x2000 and the last packet ends at 0x23F7 + 10 = 0x2401, 1025 words in all;
    // 1015 words in the first 35 packets makes 29 words each.
    ASSERT_EQ(writes.size(), 36u);
    EXPECT_EQ(writes[35].word_address(), 0x23F7u);
    EXPECT_EQ(writes[35].word_count(), 10u);
}

TEST(VarPolyLoader, KnownWordsOfOnePoint) {
    const DecimalSeparator dot(".");
    testing::LoaderBus sim("2d");
    const std::string name = sim.write_text("Quarnel4.ini", kOnePoint);
    EXPECT_EQ(load_varpolydelay(sim.ctx, 1, name.c_str(), 0), -1);
    EXPECT_EQ(sim.board(1).peek(0x2000), 27);
    EXPECT_EQ(sim.board(1).peek(0x2000 + 256), 16393);
    EXPECT_EQ(sim.memory(1, 0x2000 + 512, 513), std::vector<std::uint16_t>(513, 24576));
}

TEST(VarPolyLoader, FailedPacketEndsTheLoad) {
    const DecimalSeparator dot(".");
    testing::LoaderBus sim("2d");
    const std::string name = sim.write_text("Quarnel4.ini", kOnePoint);
    const std::uint64_t before = sim.board(1).transfers();
    // The transfer numbered before + 2 fails; the load returns 8 and makes no transfer after it.
    sim.board(1).fail_transfer(before + 2);
    EXPECT_EQ(load_varpolydelay(sim.ctx, 1, name.c_str(), 0), 8);
    EXPECT_EQ(sim.board(1).transfers(), before + 2);
}

TEST(ZTableLoader, ResultCodesComeInTheOrderOfTheChecks) {
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    struct Case {
        const char* name;
        const char* boards;
        std::uint32_t board;
        bool owner;
        double a, b, c;
        std::int16_t expected;
    };
    // Order seen here: board number, then ownership, then the ranges of A, B and C, then whether
    // the board is 3-D. |A| up to 32766, |B| up to 31 (31.5 refused), C below 0.9 in magnitude,
    // and NaN or infinity refused.
    const Case cases[] = {
        {"board first", "3d", 2, false, 1e9, 0, 0, 11},
        {"then ownership", "3d", 1, false, 1e9, 0, 0, 8},
        {"A too large", "2d", 1, true, 32767, 0, 0, 10},
        {"A too small", "3d", 1, true, -32767, 0, 0, 10},
        {"B too large", "3d", 1, true, 0, 31.5, 0, 10},
        {"C is the double nearest 0.9", "3d", 1, true, 0, 0, 0.9, 10},
        {"C negative", "3d", 1, true, 0, 0, -0.9, 10},
        {"NaN A", "3d", 1, true, nan, 0, 0, 10},
        {"NaN B", "3d", 1, true, 0, nan, 0, 10},
        {"NaN C", "3d", 1, true, 0, 0, nan, 10},
        {"infinite C", "3d", 1, true, 0, 0, -inf, 10},
        {"2-D board after the ranges", "2d", 1, true, 0, 0, 0, 12},
        {"limits", "3d", 1, true, -32766, -31, 0.8999, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::LoaderBus sim(c.boards);
        if (!c.owner) sim.ctx.owns_boards = 0;
        const std::uint64_t before = sim.transfers();
        EXPECT_EQ(load_z_table(sim.ctx, c.board, c.a, c.b, c.c), c.expected);
        // Only the successful code 0 may transfer.
        if (c.expected != 0) {
            EXPECT_EQ(sim.transfers(), before);
        }
    }
}

TEST(ZTableLoader, WritesFourWordsAfterTheCorrectionTables) {
    testing::LoaderBus sim("3d");
    sim.mark();
    EXPECT_EQ(load_z_table(sim.ctx, 1, 100.4, -0.5, -0.5), 0);
    // 100.4 truncates or rounds to 100, B = -0.5 * 1024 = -512 = 0xFE00, C = -0.5 gives 0xC000
    // then 0; the fifth word stays 0, written in one packet.
    EXPECT_EQ(sim.memory(1, kZTableAddress, 5), (std::vector<std::uint16_t>{100, 0xFE00, 0xC000, 0, 0}));
    EXPECT_EQ(sim.memory_writes().size(), 1u);

    // The next transfer is made to fail, so a load that would otherwise succeed returns 8.
    sim.board(1).fail_transfer(sim.board(1).transfers() + 1);
    EXPECT_EQ(load_z_table(sim.ctx, 1, 1, 1, 0), 8);
}

} // namespace
} // namespace quarnel
