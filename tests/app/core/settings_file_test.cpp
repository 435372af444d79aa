/*
 * Tests how LoadSettings and SaveSettings move laser-marking parameters between a Parameters
 * object and an INI-style text file. Load tests write a small file into a TempDir and read it back
 * through LoadedSettings. They check how each stored key is matched, rounded, range-checked or
 * replaced by its default. Save tests check the exact text written (CRLF line ends, section order,
 * point decimals under any locale) and that foreign sections survive. They also check that the
 * file keeps its inode, names, owner, mode and attributes. FailingCalls makes chosen system calls
 * fail, singly and in pairs, to show a failed save leaves either the old text or the new one.
 */
#include "settings_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <locale>
#include <vector>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "failing_calls.h"
#include "ini_store.h"
#include "read_only_folder.h"
#include "settings_round_trip.h"
#include "temp_dir.h"

namespace ondrel {
namespace {

using fakes::LoadedSettings;
using fakes::TempDir;
using quarnel::testing::Call;
using quarnel::testing::FailingCalls;
using quarnel::testing::Failure;

// Writes `text` to s.ini in a fresh TempDir and returns what LoadedSettings reads from it; `dir`
// ends with this call, so only the returned Parameters is kept.
Parameters LoadText(const std::string& text) {
    TempDir dir;
    return LoadedSettings(dir.Write("s.ini", text));
}

// One key of one section, read from a file that holds only it.
Parameters LoadKey(const std::string& section, const std::string& key, const std::string& value) {
    // Uses CRLF line ends, the same ones SaveSettings writes, so each key is read from the layout
    // the program itself produces.
    return LoadText("[" + section + "]\r\n" + key + "=" + value + "\r\n");
}

// No file where a folder on the way is a file either: nothing there could be lost.
TEST(LoadSettings, AbsentOrEmptyFileGivesTheDefaults) {
    TempDir dir;
    // The third path uses the empty file as if it were a folder, so the lookup fails on a path
    // component rather than on the last name.
    for (const std::string& path : {dir.File("missing.ini"), dir.Write("empty.ini", ""), dir.File("empty.ini/s.ini")}) {
        SCOPED_TRACE(path);
        Parameters p;
        // These fields start away from their defaults so the checks below prove LoadSettings
        // resets them instead of leaving them untouched.
        p.LaserMode = 3;
        p.Kx = 7;
        p.FileName = "x";
        std::string error;
        // A missing or empty file is a success, not an error; `error` is printed only when the
        // assertion fails.
        ASSERT_TRUE(LoadSettings(path, p, error)) << error;
        // The default name is a single space, which SaveSettings also writes back as "FileName= ".
        EXPECT_EQ(p.FileName, " ");
        EXPECT_EQ(p.LaserMode, 0);
        EXPECT_EQ(p.LaserOutputPeriod, 100);
        EXPECT_EQ(p.Laser1PulseWidth, 5);
        EXPECT_EQ(p.Laser2PulseWidth, 5);
        EXPECT_EQ(p.FirstPulseKillerLength, 5);
        EXPECT_EQ(p.StandByPeriod, 0);
        EXPECT_EQ(p.StandByPulseWidth, 0);
        EXPECT_EQ(p.DigitalAnalogConverter1, 0);
        EXPECT_EQ(p.LampDelay, 0);
        EXPECT_EQ(p.EightBitPort, 0);
        EXPECT_EQ(p.LaserOnDelay, 100);
        EXPECT_EQ(p.LaserOffDelay, 100);
        EXPECT_EQ(p.MarkSpeed, 100);
        EXPECT_EQ(p.JumpSpeed, 1000);
        EXPECT_EQ(p.MarkDelay, 200);
        EXPECT_EQ(p.JumpDelay, 500);
        EXPECT_EQ(p.PolyDelay, 100);
        EXPECT_EQ(p.EdgeLevel, 65500);
        EXPECT_EQ(p.Scans, 1);
        EXPECT_EQ(p.Kx, 0);
        EXPECT_EQ(p.Ky, 0);
        EXPECT_EQ(p.StartDelay, 0);
        EXPECT_FALSE(p.EnableMOF || p.SimulateEncoderX || p.SimulateEncoderY || p.ExtStart ||
                     p.UseVarPolyDelay || p.UseDirectZMove);
    }
}

TEST(LoadSettings, ValuesLandOnTheirStepOrFallBack) {
    // Each row gives the section, key and stored text, the value expected after loading, and an
    // accessor returning the field as double, so one comparison serves integer, fractional and
    // boolean-free fields alike.
    const struct {
        const char* section;
        const char* key;
        const char* value;
        double expected;
        double (*field)(const Parameters&);
    } cases[] = {
        {"Laser", "LaserOutputPeriod", "12.3", 12.25, [](const Parameters& p) { return p.LaserOutputPeriod; }},
        {"Laser", "Laser1PulseWidth", "0.3", 0.25, [](const Parameters& p) { return p.Laser1PulseWidth; }},
        {"Laser", "DigitalAnalogConverter1", "33.36", 33.4, [](const Parameters& p) { return p.DigitalAnalogConverter1; }},
        {"Laser", "LaserMode", "4.1", 4, [](const Parameters& p) { return double(p.LaserMode); }},
        {"Laser", "LaserMode", "4.2", 0, [](const Parameters& p) { return double(p.LaserMode); }},
        {"Laser", "LaserMode", "2.5", 2, [](const Parameters& p) { return double(p.LaserMode); }}, // half to even
        {"Laser", "8BitPort", "256", 0, [](const Parameters& p) { return double(p.EightBitPort); }},
        {"Laser", "8BitPort", "255", 255, [](const Parameters& p) { return double(p.EightBitPort); }},
        {"Marking", "Scans", "0", 1, [](const Parameters& p) { return double(p.Scans); }},
        {"Marking", "Scans", "101", 101, [](const Parameters& p) { return double(p.Scans); }},
        {"Marking", "LaserOffDelay", "0", 100, [](const Parameters& p) { return double(p.LaserOffDelay); }},
        {"Marking", "LaserOnDelay", "-50", -50, [](const Parameters& p) { return double(p.LaserOnDelay); }},
        {"Marking", "EdgeLevel", "70000", 65500, [](const Parameters& p) { return double(p.EdgeLevel); }},
        {"Marking", "JumpSpeed", "100.0", 100, [](const Parameters& p) { return double(p.JumpSpeed); }},
        {"Marking", "JumpSpeed", "50001", 50001, [](const Parameters& p) { return double(p.JumpSpeed); }},
        {"Marking", "MarkDelay", "-0.1", 0, [](const Parameters& p) { return double(p.MarkDelay); }},
        {"Marking", "MarkDelay", "abc", 200, [](const Parameters& p) { return double(p.MarkDelay); }},
        {"Marking", "MarkDelay", "", 200, [](const Parameters& p) { return double(p.MarkDelay); }},
        {"Marking", "MarkDelay", "300 ", 200, [](const Parameters& p) { return double(p.MarkDelay); }},
        {"Marking", "MarkDelay", "1e999", 200, [](const Parameters& p) { return double(p.MarkDelay); }},
        {"Fly", "Kx", "-1000.5", -1000.5, [](const Parameters& p) { return p.Kx; }},
        {"Fly", "StartDelay", "-500000.5", -500000, [](const Parameters& p) { return double(p.StartDelay); }},
        // Top ends the dialogs can store read back unchanged.
        {"Laser", "Laser1PulseWidth", "0.25", 0.25, [](const Parameters& p) { return p.Laser1PulseWidth; }},
        {"Laser", "Laser2PulseWidth", "8191", 8191, [](const Parameters& p) { return p.Laser2PulseWidth; }},
        {"Laser", "LaserOutputPeriod", "16370", 16370, [](const Parameters& p) { return p.LaserOutputPeriod; }},
        {"Laser", "FirstPulseKillerLength", "8191", 8191, [](const Parameters& p) { return p.FirstPulseKillerLength; }},
        {"Laser", "StandByPulseWidth", "8191", 8191, [](const Parameters& p) { return p.StandByPulseWidth; }},
        {"Laser", "LampDelay", "65000", 65000, [](const Parameters& p) { return double(p.LampDelay); }},
        {"Laser", "LampDelay", "65001", 0, [](const Parameters& p) { return double(p.LampDelay); }},
        {"Marking", "LaserOnDelay", "-8101", -8101, [](const Parameters& p) { return double(p.LaserOnDelay); }},
        {"Marking", "LaserOffDelay", "8101", 8101, [](const Parameters& p) { return double(p.LaserOffDelay); }},
        {"Marking", "LaserOnShift", "101", 101, [](const Parameters& p) { return p.LaserOnShift; }},
        {"Marking", "MinJumpDelay", "32501", 32501, [](const Parameters& p) { return double(p.MinJumpDelay); }},
        {"Marking", "JumpLengthLimit", "32501", 32501, [](const Parameters& p) { return double(p.JumpLengthLimit); }},
        {"Fly", "Ky", "1000.9", 1000.9, [](const Parameters& p) { return p.Ky; }},
        {"Fly", "StartDelay", "500001", 500001, [](const Parameters& p) { return double(p.StartDelay); }},
    };
    // Each row loads a file holding only its key, so any other field's value cannot affect the
    // result; as the rows show, "12.3" lands on 12.25, "256" for 8BitPort falls back to 0, and
    // "abc", "", "300 " and "1e999" all give MarkDelay its default 200.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        // LoadKey builds a new TempDir per row, so one row's file never leaks into the next.
        EXPECT_EQ(c.field(LoadKey(c.section, c.key, c.value)), c.expected);
    }
}

// Any nonzero integer, hexadecimal included, is true; text that is not an integer gives false,
// which is also the default, so these rows cannot tell a rejected value from a stored zero.
TEST(LoadSettings, BooleansAreIntegers) {
    EXPECT_TRUE(LoadKey("Fly", "EnableMOF", "0x1").EnableMOF);
    EXPECT_TRUE(LoadKey("Fly", "EnableMOF", "-3").EnableMOF);
    EXPECT_FALSE(LoadKey("Fly", "EnableMOF", "yes").EnableMOF);
    EXPECT_FALSE(LoadKey("Fly", "EnableMOF", "0").EnableMOF);
    EXPECT_FALSE(LoadKey("Fly", "EnableMOF", "1.0").EnableMOF);
}

TEST(LoadSettings, NamesWithoutCaseButLinesUntrimmed) {
    // Section and key names match without regard to case.
    EXPECT_EQ(LoadText("[laser]\nlampdelay=25\n").LampDelay, 25);
    // The space before "=" becomes part of the key, so "LampDelay " matches nothing and the
    // default 0 remains.
    EXPECT_EQ(LoadText("[Laser]\nLampDelay = 25\n").LampDelay, 0);
    EXPECT_EQ(LoadText("LampDelay=25\n[Laser]\n").LampDelay, 0); // before the first section
    // The value keeps its inner space and ends at the CRLF, so no trailing CR ends up in the name.
    EXPECT_EQ(LoadText("[Correction]\r\nFileName=/opt/cor/a b.ctb\r\n").FileName, "/opt/cor/a b.ctb");
}

// Fields the file format does not hold must keep the caller's values, unlike stored fields, which
// a load resets even when the file is absent.
TEST(LoadSettings, LeavesTheFieldsThatAreNotStored) {
    TempDir dir;
    Parameters p;
    p.ZCalibration = 77;
    p.ZPosition = 1.5;
    p.ZPlaneEnabled = true;
    p.GridPoints = 9;
    std::string error;
    ASSERT_TRUE(LoadSettings(dir.Write("s.ini", "[Laser]\nLampDelay=3\n"), p, error)) << error;
    EXPECT_EQ(p.ZCalibration, 77);
    EXPECT_EQ(p.ZPosition, 1.5);
    EXPECT_TRUE(p.ZPlaneEnabled);
    EXPECT_EQ(p.GridPoints, 9);
}

// Fractions such as 16369.75, 8190.875 and 0.125 are exact in binary, and Kx carries twelve
// decimals, so the exact EXPECT_EQ of the round trip fails unless the saved text keeps every digit
// needed to read the same double back.
Parameters UnusualParameters() {
    Parameters p;
    p.FileName = "/home/op/cor/board one.ctb";
    p.LaserMode = 4;
    p.LaserOutputPeriod = 16369.75;
    p.Laser1PulseWidth = 0.25;
    p.Laser2PulseWidth = 8190.875;
    p.FirstPulseKillerLength = 0.125;
    p.StandByPeriod = 12.25;
    p.StandByPulseWidth = 8191;
    p.DigitalAnalogConverter1 = 33.4;
    p.LampDelay = 65000;
    p.EightBitPort = 255;
    p.EnableMOF = true;
    p.SimulateEncoderY = true;
    p.Kx = -1000.123456789012;
    p.Ky = 0.1;
    p.StartDelay = -500001;
    p.UseVarPolyDelay = true;
    p.LaserOnDelay = -8101;
    p.LaserOffDelay = 8101;
    p.MarkSpeed = 50001;
    p.JumpSpeed = 1;
    p.MarkDelay = 32500;
    p.JumpDelay = 0;
    p.PolyDelay = 10;
    p.EdgeLevel = 0;
    p.WobbelAmpl = 5001;
    p.WobbelFreq = 1001;
    p.Scans = 100;
    p.LaserOnShift = 100.875;
    p.JumpLengthLimit = 32501;
    p.MinJumpDelay = 32501;
    return p;
}

// Saves to a name that does not exist yet, then loads it and compares every stored field exactly,
// fractional ones included.
TEST(SaveSettings, RoundTripKeepsEveryStoredField) {
    TempDir dir;
    const Parameters saved = UnusualParameters();
    std::string error;
    // dir.File only forms the path, so SaveSettings must create the file itself.
    ASSERT_TRUE(SaveSettings(dir.File("s.ini"), saved, error)) << error;
    const Parameters back = LoadedSettings(dir.File("s.ini"));
    EXPECT_EQ(back.FileName, saved.FileName);
    EXPECT_EQ(back.LaserMode, saved.LaserMode);
    EXPECT_EQ(back.LaserOutputPeriod, saved.LaserOutputPeriod);
    EXPECT_EQ(back.Laser1PulseWidth, saved.Laser1PulseWidth);
    EXPECT_EQ(back.Laser2PulseWidth, saved.Laser2PulseWidth);
    EXPECT_EQ(back.FirstPulseKillerLength, saved.FirstPulseKillerLength);
    EXPECT_EQ(back.StandByPeriod, saved.StandByPeriod);
    EXPECT_EQ(back.StandByPulseWidth, saved.StandByPulseWidth);
    EXPECT_EQ(back.DigitalAnalogConverter1, saved.DigitalAnalogConverter1);
    EXPECT_EQ(back.LampDelay, saved.LampDelay);
    EXPECT_EQ(back.EightBitPort, saved.EightBitPort);
    EXPECT_EQ(back.EnableMOF, saved.EnableMOF);
    EXPECT_EQ(back.SimulateEncoderX, saved.SimulateEncoderX);
    EXPECT_EQ(back.SimulateEncoderY, saved.SimulateEncoderY);
    EXPECT_EQ(back.ExtStart, saved.ExtStart);
    EXPECT_EQ(back.Kx, saved.Kx);
    EXPECT_EQ(back.Ky, saved.Ky);
    EXPECT_EQ(back.StartDelay, saved.StartDelay);
    EXPECT_EQ(back.UseVarPolyDelay, saved.UseVarPolyDelay);
    EXPECT_EQ(back.UseDirectZMove, saved.UseDirectZMove);
    EXPECT_EQ(back.LaserOnDelay, saved.LaserOnDelay);
    EXPECT_EQ(back.LaserOffDelay, saved.LaserOffDelay);
    EXPECT_EQ(back.MarkSpeed, saved.MarkSpeed);
    EXPECT_EQ(back.JumpSpeed, saved.JumpSpeed);
    EXPECT_EQ(back.MarkDelay, saved.MarkDelay);
    EXPECT_EQ(back.JumpDelay, saved.JumpDelay);
    EXPECT_EQ(back.PolyDelay, saved.PolyDelay);
    EXPECT_EQ(back.EdgeLevel, saved.EdgeLevel);
    EXPECT_EQ(back.WobbelAmpl, saved.WobbelAmpl);
    EXPECT_EQ(back.WobbelFreq, saved.WobbelFreq);
    EXPECT_EQ(back.Scans, saved.Scans);
    EXPECT_EQ(back.LaserOnShift, saved.LaserOnShift);
    EXPECT_EQ(back.JumpLengthLimit, saved.JumpLengthLimit);
    EXPECT_EQ(back.MinJumpDelay, saved.MinJumpDelay);
}

TEST(SaveSettings, WritesTheFileFormat) {
    TempDir dir;
    std::string error;
    // Parameters{} holds the defaults, so the expected text below is the default file.
    ASSERT_TRUE(SaveSettings(dir.File("s.ini"), Parameters{}, error));
    const std::string text = dir.Read("s.ini");
    // rfind with position 0 is a starts-with test: [Correction] comes first, a blank line follows,
    // then [Laser] begins with LaserMode and LaserOutputPeriod.
    EXPECT_EQ(text.rfind("[Correction]\r\nFileName= \r\n\r\n[Laser]\r\nLaserMode=0\r\nLaserOutputPeriod=100\r\n", 0), 0u)
        << text;
    EXPECT_NE(text.find("\r\nLaserOnDelay=100\r\n"), std::string::npos);
    EXPECT_NE(text.find("[Fly]\r\nEnableMOF=0\r\n"), std::string::npos);
    // The blank line after StartDelay shows each section, the last included, ends with an empty
    // CRLF line.
    EXPECT_NE(text.find("\r\nStartDelay=0\r\n\r\n"), std::string::npos);
    // Z and grid fields are not part of the format, so their names must not appear.
    EXPECT_EQ(text.find("ZPosition"), std::string::npos);
    EXPECT_EQ(text.find("Grid"), std::string::npos);
    // No bare LF anywhere.
    std::size_t bareLineFeeds = 0;
    // Counts each '\n' not preceded by '\r'; a '\n' at index 0 counts as bare.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) ++bareLineFeeds;
    EXPECT_EQ(bareLineFeeds, 0u);
}

TEST(SaveSettings, KeepsForeignSectionsAndReplacesKeysInPlace) {
    TempDir dir;
    // The starting file has a comment, a foreign section, a [laser] section spelled in lower case
    // with a lower-case key and an unknown key, and a trailing foreign section, all with bare LF
    // line ends.
    const std::string path = dir.Write("s.ini",
                                       "; comment\n[VarPolyTable0]\nAngle1=10\nScale1=0.5\n\n"
                                       "[laser]\nlampdelay=7\nExtra=x\n[Other]\nA=1\n");
    Parameters p;
    p.LampDelay = 42;
    std::string error;
    ASSERT_TRUE(SaveSettings(path, p, error));
    const std::string text = dir.Read("s.ini");
    // The comment line is dropped by the save.
    EXPECT_EQ(text.find("; comment"), std::string::npos);
    // The foreign section stays first, [laser] and lampdelay keep their spelling and get the new
    // value 42 in place, Extra stays after it, and every line now ends in CRLF.
    EXPECT_EQ(text.rfind("[VarPolyTable0]\r\nAngle1=10\r\nScale1=0.5\r\n\r\n[laser]\r\nlampdelay=42\r\nExtra=x\r\n", 0), 0u)
        << text;
    // Sections the file lacked, such as [Correction], are added after the last section already
    // there, [Other].
    EXPECT_NE(text.find("[Other]\r\nA=1\r\n\r\n[Correction]"), std::string::npos) << text;
    const IniStore store = IniStore::FromText(text);
    EXPECT_EQ(store.Read("VarPolyTable0", "Scale1"), "0.5");
    // LaserMode was missing from [laser] yet is written; the lookup under "LASER" reads it back
    // through case-blind section names.
    EXPECT_EQ(store.Read("LASER", "LaserMode"), "0");
}

// A facet that reports ',' as the decimal point; installed as the global locale, it would change
// any number formatting that follows the global locale.
struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

TEST(SaveSettings, PointWhateverTheLocale) {
    // The new locale takes over the facet created with new; `previous` keeps the old global locale
    // so it can be put back at the end.
    std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    TempDir dir;
    Parameters p;
    p.LaserOutputPeriod = 12.25;
    p.Kx = -0.5;
    std::string error;
    ASSERT_TRUE(SaveSettings(dir.File("s.ini"), p, error));
    const std::string text = dir.Read("s.ini");
    // The saved text must use '.' even though the global locale says ','.
    EXPECT_NE(text.find("LaserOutputPeriod=12.25\r\n"), std::string::npos);
    EXPECT_NE(text.find("Kx=-0.5\r\n"), std::string::npos);
    EXPECT_EQ(LoadedSettings(dir.File("s.ini")).LaserOutputPeriod, 12.25);
    // Loading does not follow the locale either: "12,25" is not a valid number and gives the
    // default 100.
    EXPECT_EQ(LoadKey("Laser", "LaserOutputPeriod", "12,25").LaserOutputPeriod, 100);
    std::locale::global(previous);
}

// A settings file stays the same file when it is saved: through a second name (each name then
// shows every save), through a symbolic link (which stays a link, also one whose file is not
// made yet), and when another user owns it (who still does).
TEST(SaveSettings, LinksAndOwnerStay) {
    TempDir dir;
    const std::string file = dir.Write("s.ini", "[VarPolyTable0]\r\nAngle1=5\r\n");
    // A hard link makes second.ini another name for the same inode.
    std::filesystem::create_hard_link(file, dir.File("second.ini"));
    // A relative symlink, resolved inside the same folder.
    std::filesystem::create_symlink("s.ini", dir.File("link.ini"));
    // A symlink whose target does not exist yet; the save through it must create made.ini and
    // leave ahead.ini a link.
    std::filesystem::create_symlink("made.ini", dir.File("ahead.ini"));
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    const struct {
        const char* saved;
        std::vector<std::string> names; // every name that must show the save
    } cases[] = {{"s.ini", {"s.ini", "second.ini", "link.ini"}},
                 {"second.ini", {"s.ini", "second.ini", "link.ini"}},
                 {"link.ini", {"s.ini", "second.ini", "link.ini"}},
                 {"ahead.ini", {"ahead.ini", "made.ini"}}};
    // Each case saves the next LampDelay (101, 102, 103, 104), so a name still showing an earlier
    // save is caught.
    std::uint16_t lampDelay = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        Parameters saved;
        saved.LampDelay = ++lampDelay;
        std::string error;
        ASSERT_TRUE(SaveSettings(dir.File(c.saved), saved, error)) << error;
        // Every listed name must show this case's value, proving all of them still reach the saved
        // file.
        for (const std::string& name : c.names) EXPECT_EQ(LoadedSettings(dir.File(name)).LampDelay, lampDelay) << name;
    }
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.ini")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("ahead.ini")));
    // The foreign section from the first text survives all the saves done through the other names.
    EXPECT_NE(dir.Read("second.ini").find("[VarPolyTable0]\r\nAngle1=5\r\n"), std::string::npos);
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    // Same inode and still two links: no save replaced the file with a new one, or second.ini
    // would have split off.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);

    // Root saving a file of nobody's: it stays nobody's (only root may give a file away).
    if (::geteuid() != 0) return;
    const std::string owned = dir.Write("owned.ini", "");
    // Only root gets this far, so the chown can succeed; the uid and gid checked below are the
    // same numbers.
    ASSERT_EQ(::chown(owned.c_str(), 65534, 65534), 0);
    std::string error;
    ASSERT_TRUE(SaveSettings(owned, Parameters{}, error)) << error;
    ASSERT_EQ(::stat(owned.c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, 65534u);
    EXPECT_EQ(after.st_gid, 65534u);
    // The new text was written even though the file's owner is another user.
    EXPECT_NE(dir.Read("owned.ini").find("[Laser]"), std::string::npos);
}

// Where a settings file lies: a plain file of one's own (replaced by a new one), and the
// files that are rewritten in place: one with a second name, another user's (root saving),
// one with an extended attribute, one in a folder that takes no new file (every file made in
// it is refused), and one of mode 0640 without an access list in a folder whose default access
// list lets another user read what is made in it.
enum class Layout { Replaced, SecondName, OtherOwner, Attribute, ReadOnlyFolder, DefaultAccessList };

// Lays out `dir`/s.ini holding `text`; false where this system cannot make the layout.
bool LayOut(Layout layout, const TempDir& dir, const std::string& text) {
    // Every layout starts from the same file holding `text`; the cases below only add to it.
    const std::string file = dir.Write("s.ini", text);
    switch (layout) {
    case Layout::Replaced:
    // Neither needs more setup; the read-only folder comes from the standing Create failure the
    // test adds for that layout.
    case Layout::ReadOnlyFolder: return true;
    case Layout::SecondName: return ::link(file.c_str(), dir.File("second.ini").c_str()) == 0;
    // Only root can give the file to another user, so other runs report the layout as impossible
    // and are skipped.
    case Layout::OtherOwner: return ::geteuid() == 0 && ::chown(file.c_str(), fakes::kNobody, fakes::kNobody) == 0;
    // Sets a user-namespace attribute; filesystems without extended attributes make this fail and
    // skip the layout.
    case Layout::Attribute: return ::setxattr(file.c_str(), "user.origin", "lab", 3, 0) == 0;
    case Layout::DefaultAccessList: {
        struct Entry {
            std::uint16_t tag, permissions;
            std::uint32_t id;
        };
        const struct {
            // The struct is passed as raw bytes for system.posix_acl_default: a version word
            // followed by fixed-size entries of tag, permissions and id, with ~0u where an entry
            // has no particular id.
            std::uint32_t version = 2;
            // Owner rw, nobody rw, group r, mask rw, others nothing.
            Entry entries[5] = {{0x01, 6, ~0u}, {0x02, 6, fakes::kNobody}, {0x04, 4, ~0u}, {0x10, 6, ~0u},
                                {0x20, 0, ~0u}};
        } list;
        // Mode 0640 comes first so the file itself grants others nothing; only the folder's
        // default list would let another user read a new file made there.
        return ::chmod(file.c_str(), 0640) == 0 &&
               ::setxattr(dir.Dir().c_str(), "system.posix_acl_default", &list, sizeof list, 0) == 0;
    }
    }
    // Reached only for a value outside the listed enumerators.
    return false;
}

// What makes the file the same file to the system and to its other users.
struct Identity {
    ino_t inode;
    nlink_t names;
    uid_t owner;
    gid_t group;
    mode_t mode;
    std::string attributes;
    // The defaulted operator compares every field, so a change of inode, link count, owner, group,
    // mode or attribute names all count as a different file.
    bool operator==(const Identity&) const = default;
};

Identity IdentityOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    char list[4096];
    // listxattr returns the NUL-separated attribute names, or -1 on failure, including a list
    // longer than the buffer.
    const ssize_t listed = ::listxattr(path.c_str(), list, sizeof list);
    return {info.st_ino, info.st_nlink, info.st_uid, info.st_gid, info.st_mode,
            std::string(list, static_cast<std::size_t>(std::max<ssize_t>(listed, 0)))};
}

// A save that fails at any one system call, also while it reads the old text or when that
// read ends before the file does, leaves the old text whole, and says so, or writes the new
// text whole; a rewrite in place flushes the new text before it cuts the file to it. With a
// second failure while the old text is put back, the file holds the old text or the error
// says it may be damaged. Every save reads the old text once and keeps the file what it was to
// its other users.
TEST(SettingsFile, AFailedSaveLeavesTheOldTextOrTheNew) {
    // A long comment section that the save drops, as from an older program.
    std::string old = "; Written by hand\r\n";
    while (old.size() < 10800) old += "; setting " + std::to_string(old.size()) + " as it was at the commissioning\r\n";
    // The long comment block is dropped by the save, so the new text is shorter than the old and
    // an in-place rewrite has to cut the file; a missed cut leaves old bytes at the end.
    old += "[VarPolyTable0]\r\nAngle1=5\r\n";
    const Parameters parameters = UnusualParameters();
    // The text a save without failures produces from `old`, used to recognise "the new text"
    // below.
    const std::string text = [&] {
        TempDir dir;
        std::string error;
        EXPECT_TRUE(SaveSettings(dir.Write("s.ini", old), parameters, error)) << error;
        return dir.Read("s.ini");
    }();
    // Names a file's content for failure messages: the old text, the new text, or its size and NUL
    // count, since NUL bytes point to a region that was extended but never written.
    const auto contents = [&](const std::string& bytes) -> std::string {
        if (bytes == old) return "the old text";
        if (bytes == text) return "the new text";
        const auto nuls = std::count(bytes.begin(), bytes.end(), '\0');
        return std::to_string(bytes.size()) + " bytes, " + std::to_string(nuls) + " of them NUL";
    };
    const struct {
        Layout layout;
        const char* name;
    } layouts[] = {{Layout::Replaced, "replaced"},
                   {Layout::SecondName, "second name"},
                   {Layout::OtherOwner, "another user's"},
                   {Layout::Attribute, "extended attribute"},
                   {Layout::ReadOnlyFolder, "read-only folder"},
                   {Layout::DefaultAccessList, "default access list"}};
    for (const auto& [layout, name] : layouts) {
        std::vector<Failure> standing;
        // For this layout, the first Create call fails with EACCES in every save, in addition to
        // the failures each run injects.
        if (layout == Layout::ReadOnlyFolder) standing.push_back({Call::Create, 1, EACCES});
        // One save with `failures` on top of the layout's own; gives the calls it made.
        const auto save = [&](const std::vector<Failure>& failures) -> std::vector<int> {
            TempDir dir;
            // An empty call list tells the caller this layout could not be built here.
            if (!LayOut(layout, dir, old)) return {};
            const std::string path = dir.File("s.ini");
            const Identity before = IdentityOf(path);
            // Entries in the folder before the save, to show no temporary file is left beside
            // s.ini.
            const auto files = std::distance(std::filesystem::directory_iterator(dir.Dir()), {});
            std::vector<Failure> all = standing;
            all.insert(all.end(), failures.begin(), failures.end());
            std::string error;
            bool saved = false;
            std::vector<int> calls;
            {
                // Failures are injected only while `failing` lives; the per-call counts are read
                // inside this scope, before it ends.
                FailingCalls failing(all);
                saved = SaveSettings(path, parameters, error);
                for (const Call call : quarnel::testing::kEveryCall) calls.push_back(failing.count(call));
            }
            const std::string now = dir.Read("s.ini");
            if (saved) {
                EXPECT_EQ(contents(now), "the new text");
            } else {
                // Every failure report must name the file's path.
                EXPECT_NE(error.find(path), std::string::npos) << error;
                const bool damaged = error.find("may be damaged") != std::string::npos;
                // "may be damaged" is allowed only when a second failure hit while the old text
                // was being put back.
                EXPECT_TRUE(failures.size() > 1 || !damaged) << error;
                if (!damaged) {
                    EXPECT_EQ(contents(now), "the old text") << error;
                }
            }
            Identity after = IdentityOf(path);
            // A replaced file gets a new inode by design; that is the only change allowed, and
            // only after a successful save.
            if (layout == Layout::Replaced && saved) after.inode = before.inode;
            EXPECT_TRUE(after == before) << "no longer the same file";
            // Leftover temporary files would raise the folder's entry count.
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Dir()), {}), files) << "a file left beside";
            return calls;
        };
        SCOPED_TRACE(name);
        // A run with no injected failures gives the count of each kind of call, which sets how
        // many single failures are tried.
        const std::vector<int> calls = save({});
        if (calls.empty()) continue; // not here
        // With no Fsync counted, the calls are not being intercepted and every check below would
        // prove nothing.
        ASSERT_GT(calls[static_cast<int>(Call::Fsync)], 0) << "the calls are not seen";
        // Two preads: one that reads the old text and one that finds its end.
        EXPECT_EQ(calls[static_cast<int>(Call::Pread)], 2) << "the old text not read once, to its end";
        for (std::size_t kind = 0; kind < calls.size(); ++kind) {
            const Call call = quarnel::testing::kEveryCall[kind];
            // Fails each occurrence of each call kind once, from the first to the last seen in the
            // clean run.
            for (int nth = 1; nth <= calls[kind]; ++nth) {
                for (const bool partly : {false, true}) {
                    // Only reads and writes can complete partly, returning fewer bytes than asked.
                    if (partly && call != Call::Pwrite && call != Call::Pread) continue;
                    SCOPED_TRACE(testing::Message() << quarnel::testing::kCallNames[kind] << " " << nth
                                                    << (partly ? " partly" : ""));
                    const Failure first{call, nth, EIO, partly};
                    save({first});
                    for (const Call then : {Call::Pwrite, Call::Ftruncate, Call::Fsync}) {
                        SCOPED_TRACE(testing::Message()
                                     << "then every " << quarnel::testing::kCallNames[static_cast<int>(then)]);
                        // The second failure, traced as "then every", makes calls of that kind
                        // fail while the save tries to recover from the first.
                        save({first, {then, 0, EIO, false, true}});
                    }
                }
            }
        }
    }
}

// A device or FIFO named as the settings file is neither read nor written, nor even opened:
// opening a terminal or a tape has effects of its own. Devices are made where the tests may
// (as root); a FIFO stands in for them everywhere.
TEST(SettingsFile, SpecialFilesAreNotOpened) {
    TempDir dir;
    std::vector<std::string> nodes{dir.File("fifo.ini")};
    // A FIFO can be made without privileges, so this case runs everywhere.
    ASSERT_EQ(::mkfifo(nodes[0].c_str(), 0666), 0);
    // Making a character device needs privilege; where mknod fails, only the FIFO is tried.
    if (::mknod(dir.File("null.ini").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0) nodes.push_back(dir.File("null.ini"));
    // A non-blocking inotify queue on the folder: any open of a file in it queues an IN_OPEN
    // event.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, dir.Dir().c_str(), IN_OPEN), 0);
    for (const std::string& node : nodes) {
        SCOPED_TRACE(node);
        Parameters p;
        p.LampDelay = 7;
        std::string error;
        EXPECT_FALSE(LoadSettings(node, p, error));
        EXPECT_NE(error.find(node), std::string::npos) << error;
        // A refused load leaves the caller's Parameters as they were.
        EXPECT_EQ(p.LampDelay, 7);
        error.clear();
        EXPECT_FALSE(SaveSettings(node, p, error));
        EXPECT_NE(error.find(node), std::string::npos) << error;
    }
    char events[4096];
    // With no queued event, the non-blocking read fails, so a successful read means something in
    // the folder was opened.
    EXPECT_LT(::read(watch, events, sizeof events), 0) << "a special file was opened";
    ::close(watch);

    // A FIFO that took a regular file's place and inode number between the look and the open is
    // refused once opened, and stays.
    FailingCalls calls;
    // Makes the save's check see a regular file at the FIFO's path, so the refusal must come after
    // the open.
    calls.seeRegularFileAt(nodes[0]);
    std::string error;
    EXPECT_FALSE(SaveSettings(nodes[0], Parameters{}, error));
    // The FIFO is not replaced or removed by the refused save.
    EXPECT_TRUE(std::filesystem::is_fifo(nodes[0]));
}

TEST(SaveSettings, UnwritableFileIsReported) {
    TempDir dir;
    std::string error;
    // The missing parent folders are not created; the save fails and the report names the path.
    EXPECT_FALSE(SaveSettings(dir.File("no/such/dir/s.ini"), Parameters{}, error));
    EXPECT_NE(error.find("no/such/dir/s.ini"), std::string::npos);
}

} // namespace
} // namespace ondrel
