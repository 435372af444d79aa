// The converter's start-up through the bound library, on simulated boards chosen per test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

#include "../core/fakes.h"
#include "../core/temp_dir.h"
#include "library_binding.h"
#include "program_startup.h"
#include "quarnel4.h"

namespace ondrel {
namespace {

using fakes::RecordingNotifier;
using fakes::TempDir;

// Puts the given simulated boards on the bus and takes them.
void PlugBoards(const char* boards) {
    // The final 1 makes setenv replace a value an earlier test set, so each test sees only the
    // boards it names; an empty string, as in the no-board test, leaves the bus without a board.
    setenv("QUARNEL_SIM", boards, 1);
    // The board count that usb_reinitialize writes here is not checked; the tests judge the boards
    // by what start-up reports.
    std::uint32_t count = 0;
    usb_reinitialize(&count);
}

// A correction file of `words` zero words, with `z` at the Z calibration index.
std::string CorrectionFile(const TempDir& dir, std::size_t words, std::uint16_t z) {
    // Two zero bytes per word, so a file of 8450 words is 16900 bytes.
    std::string bytes(words * 2, '\0');
    // Files of 16967 words or fewer get no z at all: the 8450-word file stays all zeros.
    if (words > 16967) {
        // Low byte first: z = 250 gives 0xFA then 0x00, which the 3-D test reads back as
        // ZCalibration 250.
        bytes[16967 * 2] = static_cast<char>(z & 0xFF);
        bytes[16967 * 2 + 1] = static_cast<char>(z >> 8);
    }
    // Every call writes the same name, so the second file in the 2-D test replaces the first
    // before the second start-up reads it.
    return dir.Write("table.ctb", bytes);
}

// One start-up's state and the boxes it raised, kept together so that its StopConverter adds to
// the same record and separate starts never mix their boxes.
struct Started {
    ConverterState state;
    RecordingNotifier notifier;
};

// The settings are rewritten before each start with CRLF endings and only the correction file
// named, so everything else comes from the defaults; BoundLibrary() drives the simulated board set
// by PlugBoards.
void StartWith(const TempDir& dir, const std::string& correction, Started& started) {
    dir.Write("Quarnel4.ini", "[Correction]\r\nFileName=" + correction + "\r\n");
    StartConverter(started.state, BoundLibrary(), started.notifier, dir.Dir());
}

// A 16973-word file on a 3-D board loads without a box, turns the Z plane on and takes the word
// written by CorrectionFile as the calibration; stopping raises no box either.
TEST(StartupOnBoard, ThreeDBoardTakesTheZPlaneAndItsCalibration) {
    PlugBoards("3d");
    TempDir dir;
    Started started;
    StartWith(dir, CorrectionFile(dir, 16973, 250), started);
    EXPECT_TRUE(started.notifier.boxes.empty());
    EXPECT_TRUE(started.state.parameters.ZPlaneEnabled);
    EXPECT_EQ(started.state.CorrectionLoaded, 1);
    EXPECT_EQ(started.state.parameters.ZCalibration, 250);
    StopConverter(started.state, BoundLibrary(), started.notifier);
    EXPECT_TRUE(started.notifier.boxes.empty());
}

// Both starts share one folder: the 8450-word file loads on the 2-D board, then the 16973-word one
// is refused with a single box and CorrectionLoaded back at 0.
TEST(StartupOnBoard, TwoDBoardRefusesAThreeDFile) {
    PlugBoards("2d");
    TempDir dir;
    Started good;
    StartWith(dir, CorrectionFile(dir, 8450, 0), good);
    EXPECT_FALSE(good.state.parameters.ZPlaneEnabled);
    EXPECT_EQ(good.state.CorrectionLoaded, 1);
    EXPECT_TRUE(good.notifier.boxes.empty());

    Started wrong;
    StartWith(dir, CorrectionFile(dir, 16973, 250), wrong);
    EXPECT_EQ(wrong.state.CorrectionLoaded, 0);
    ASSERT_EQ(wrong.notifier.boxes.size(), 1u);
    EXPECT_EQ(wrong.notifier.boxes[0].text, "Quarnel4-Correction-File Download Error!\rWrong Correction File!");
}

// With no board, even a valid 2-D sized file fails to download, and the Z plane stays off.
TEST(StartupOnBoard, WithoutABoardTheCorrectionBoxSaysSo) {
    PlugBoards("");
    TempDir dir;
    Started started;
    StartWith(dir, CorrectionFile(dir, 8450, 0), started);
    EXPECT_FALSE(started.state.parameters.ZPlaneEnabled);
    EXPECT_EQ(started.state.CorrectionLoaded, 0);
    ASSERT_EQ(started.notifier.boxes.size(), 1u);
    EXPECT_EQ(started.notifier.boxes[0].text, "Quarnel4-Correction-File Download Error!\rNo Quarnel found!");
}

// Special files named in the settings count as missing files at once, and one in the
// settings' place as a file that cannot be read: nothing waits for a writer on a FIFO. An
// alarm ends the test if anything does.
TEST(StartupOnBoard, SpecialFilesAreRefusedWithoutWaiting) {
    PlugBoards("2d");
    TempDir dir;
    // A FIFO in the correction file's place; opening it for reading would block until a writer
    // came.
    ASSERT_EQ(::mkfifo(dir.File("table.ctb").c_str(), 0600), 0);
    ::alarm(30);
    // A FIFO, a character device and a directory, each named as the correction file, must each
    // give the same single error box.
    for (const std::string& correction : {dir.File("table.ctb"), std::string("/dev/zero"), dir.Dir()}) {
        SCOPED_TRACE(correction);
        Started started;
        StartWith(dir, correction, started);
        EXPECT_EQ(started.state.CorrectionLoaded, 0);
        ASSERT_EQ(started.notifier.boxes.size(), 1u);
        EXPECT_EQ(started.notifier.boxes[0].text, "Quarnel4-Correction-File Download Error!\rCorrection-File Error!");
    }

    // The settings file itself a FIFO: the defaults, a box at start and at exit, and the FIFO
    // is neither read nor replaced.
    TempDir fifoDir;
    ASSERT_EQ(::mkfifo(fifoDir.File("Quarnel4.ini").c_str(), 0600), 0);
    Started started;
    StartConverter(started.state, BoundLibrary(), started.notifier, fifoDir.Dir());
    ASSERT_EQ(started.notifier.boxes.size(), 1u);
    EXPECT_NE(started.notifier.boxes[0].text.find("Quarnel4.ini"), std::string::npos);
    EXPECT_EQ(started.state.parameters.FileName, " ");
    EXPECT_EQ(started.state.parameters.JumpSpeed, 1000);
    StopConverter(started.state, BoundLibrary(), started.notifier);
    ASSERT_EQ(started.notifier.boxes.size(), 2u);
    EXPECT_NE(started.notifier.boxes[1].text.find("Quarnel4.ini"), std::string::npos);
    // Zeroed so that a failing stat leaves no stale mode behind.
    struct stat info {};
    ASSERT_EQ(::stat(fifoDir.File("Quarnel4.ini").c_str(), &info), 0);
    // Still a FIFO after StopConverter, so the save at exit neither wrote into it nor put a
    // regular file in its place.
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    ::alarm(0);
}

// scripts/sim-settings, which scripts/run calls before it starts the converter.
void NameSimCorrection(const char* board, const TempDir& dir) {
    // ONDREL_SCRIPTS_DIR is pasted in as a string literal; the script's error output is discarded.
    const std::string command = std::string(ONDREL_SCRIPTS_DIR "/sim-settings ") + board + " " + dir.Dir() + " 2>/dev/null";
    // std::system returns 0 only when the shell ran the script and it exited with 0; on failure
    // the message shows the exact command.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

TEST(StartupOnBoard, TheGeneratedCorrectionFileMakesEitherBoardReady) {
    for (const char* board : {"2d", "3d"}) {
        SCOPED_TRACE(board);
        PlugBoards(board);
        TempDir dir;
        NameSimCorrection(board, dir);
        Started started;
        StartConverter(started.state, BoundLibrary(), started.notifier, dir.Dir());
        EXPECT_TRUE(started.notifier.boxes.empty());
        EXPECT_EQ(started.state.CorrectionLoaded, 1);
        // board is a const char*, so it is compared through std::string; a plain == would compare
        // pointers.
        EXPECT_EQ(started.state.parameters.ZCalibration, board == std::string("3d") ? 1000 : 0);
        StopConverter(started.state, BoundLibrary(), started.notifier);
        // Taken after StopConverter has written its settings on exit.
        const std::string saved = dir.Read("Quarnel4.ini");
        NameSimCorrection(board, dir); // names the file the converter saved: nothing to change
        EXPECT_EQ(dir.Read("Quarnel4.ini"), saved);
    }
}

TEST(StartupOnBoard, SimSettingsFillOnlyAFileNameThatLoadsNothing) {
    TempDir dir;
    const std::string own = dir.Write("own.ctb", "");
    const std::string sim2d = dir.File("sim-2d.ctb"), sim3d = dir.File("sim-3d.ctb");
    // In order: a blank FileName is filled and the other sections are kept; section and key match
    // regardless of case and LF endings stay LF; a missing file and the 2-D simulated file are
    // both switched to the 3-D one; an existing file of the operator's own is left alone even
    // though it is empty; a Correction section without FileName gets the key before its first
    // line, and a later duplicate section stays; a file without a trailing newline gets CRLF
    // before the new section.
    const struct {
        std::string before, after; // the settings for a 3-D board
    } cases[] = {
        {"[Marking]\r\nScans=3\r\n\r\n[Correction]\r\nFileName= \r\nFlag=1\r\n\r\n[Poly]\r\nA=1\r\n",
         "[Marking]\r\nScans=3\r\n\r\n[Correction]\r\nFileName=" + sim3d + "\r\nFlag=1\r\n\r\n[Poly]\r\nA=1\r\n"},
        {"[correction]\nfilename=\n", "[correction]\nfilename=" + sim3d + "\n"},
        {"[Correction]\r\nFileName=/no/such/table.ctb\r\n", "[Correction]\r\nFileName=" + sim3d + "\r\n"},
        {"[Correction]\r\nFileName=" + sim2d + "\r\n", "[Correction]\r\nFileName=" + sim3d + "\r\n"},
        {"[Correction]\r\nFileName=" + own + "\r\n", "[Correction]\r\nFileName=" + own + "\r\n"},
        {"[Correction]\r\nFlag=1\r\n[Correction]\r\nFileName=x\r\n",
         "[Correction]\r\nFileName=" + sim3d + "\r\nFlag=1\r\n[Correction]\r\nFileName=x\r\n"},
        {"[Marking]\r\nScans=3", "[Marking]\r\nScans=3\r\n[Correction]\r\nFileName=" + sim3d + "\r\n"},
    };
    // One folder for every case: each writes its own settings before the script runs.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        dir.Write("Quarnel4.ini", c.before);
        NameSimCorrection("3d", dir);
        EXPECT_EQ(dir.Read("Quarnel4.ini"), c.after);
    }
    // With no settings file at all, the script creates one holding only the Correction section.
    std::filesystem::remove(dir.File("Quarnel4.ini"));
    NameSimCorrection("2d", dir);
    EXPECT_EQ(dir.Read("Quarnel4.ini"), "[Correction]\r\nFileName=" + sim2d + "\r\n");
}

} // namespace
} // namespace ondrel
