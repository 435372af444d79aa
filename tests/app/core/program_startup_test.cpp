#include "program_startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "failing_calls.h"
#include "fakes.h"
#include "read_only_folder.h"
#include "settings_round_trip.h"
#include "temp_dir.h"

namespace ondrel {
namespace {

using fakes::FakeLibrary;
using fakes::LoadedSettings;
using fakes::RecordingNotifier;
using fakes::TempDir;
using quarnel::testing::Call;
using quarnel::testing::FailingCalls;
using quarnel::testing::Failure;

TEST(StartConverter, CallsTheBoardInOrder) {
    TempDir dir;
    dir.Write("Quarnel4.ini", "[Correction]\r\nFileName=/cor/table.ctb\r\n[Laser]\r\nLampDelay=9\r\n");
    ConverterState state;
    FakeLibrary library;
    library.polydelay_result = -3;
    RecordingNotifier notifier;
    StartConverter(state, library, notifier, dir.Dir());
    const std::string ini = dir.File("Quarnel4.ini");
    EXPECT_EQ(library.calls, (std::vector<std::string>{"load_program_file()", "get_hex_version()",
                                                       "load_cor(/cor/table.ctb)",
                                                       "load_varpolydelay(" + ini + ",0)"}));
    EXPECT_EQ(state.DefaultIniPath, ini);
    EXPECT_EQ(state.CurrentIniPath, ini);
    EXPECT_EQ(state.parameters.LampDelay, 9);
    EXPECT_EQ(state.CorrectionLoaded, 1);
    EXPECT_EQ(state.PolygonTableLoaded, 1);
    EXPECT_EQ(state.StopRequested, 1);
    EXPECT_FLOAT_EQ(state.field.FieldGain, 0.5f);
    EXPECT_EQ(state.parameters.GridPoints, 30);
    EXPECT_TRUE(notifier.boxes.empty());
}

TEST(StartConverter, ZPlaneAboveFirmware3000Only) {
    const struct {
        std::int16_t ready;
        std::uint16_t version;
        bool zPlane;
    } cases[] = {{0, 2999, false}, {0, 3000, false}, {0, 3001, true}, {0, 3599, true}, {11, 3500, false}, {8, 3500, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ready << " " << c.version);
        TempDir dir;
        ConverterState state;
        FakeLibrary library;
        library.program_result = c.ready;
        library.hex_version = c.version;
        RecordingNotifier notifier;
        StartConverter(state, library, notifier, dir.Dir());
        EXPECT_EQ(state.parameters.ZPlaneEnabled, c.zPlane);
        const bool asked = library.calls[1] == "get_hex_version()";
        EXPECT_EQ(asked, c.ready == 0);
    }
}

TEST(StartConverter, WithoutABoardTheCorrectionBoxShowsOnce) {
    TempDir dir;
    dir.Write("Quarnel4.ini", "[Correction]\nFileName=/cor/table.ctb\n");
    ConverterState state;
    FakeLibrary library;
    library.program_result = 11;
    library.cor_result = 11;
    RecordingNotifier notifier;
    StartConverter(state, library, notifier, dir.Dir());
    ASSERT_EQ(notifier.boxes.size(), 1u);
    EXPECT_EQ(notifier.boxes[0].text, "Quarnel4-Correction-File Download Error!\rNo Quarnel found!");
    EXPECT_EQ(state.CorrectionLoaded, 0);

    // Without a correction file named, no box at all.
    TempDir empty;
    RecordingNotifier quiet;
    StartConverter(state, library, quiet, empty.Dir());
    EXPECT_TRUE(quiet.boxes.empty());
}

TEST(StopConverter, ReleasesTheListLimitAndWritesBesideTheProgram) {
    TempDir dir;
    ConverterState state;
    FakeLibrary library;
    RecordingNotifier notifier;
    StartConverter(state, library, notifier, dir.Dir());
    dir.Write("other.ini", "");
    LoadIniFile(dir.File("other.ini"), state, library, notifier);
    state.parameters.LampDelay = 1234;
    state.CorrectionLoaded = 1;
    library.calls.clear();
    StopConverter(state, library, notifier);
    EXPECT_EQ(library.calls, std::vector<std::string>{"set_max_counts(0)"});
    EXPECT_EQ(LoadedSettings(dir.File("Quarnel4.ini")).LampDelay, 1234);
    EXPECT_EQ(dir.Read("other.ini"), "");

    state.CorrectionLoaded = 0;
    library.calls.clear();
    StopConverter(state, library, notifier);
    EXPECT_TRUE(library.calls.empty());
    EXPECT_TRUE(notifier.boxes.empty());
}

// A settings file that cannot be written stays as it was, at exit and by "Save Ini-File", and
// a box naming it says so: a directory in its place, and a file the operator made read-only
// in a folder the operator may write.
TEST(StopConverter, UnwritableSettingsFileStaysAndTheBoxNamesIt) {
    TempDir dir;
    ConverterState state;
    FakeLibrary library;
    RecordingNotifier notifier;
    StartConverter(state, library, notifier, dir.Dir());
    // A directory in the file's place cannot be written, not even by root.
    std::filesystem::create_directory(dir.File("Quarnel4.ini"));
    StopConverter(state, library, notifier);
    ASSERT_EQ(notifier.boxes.size(), 1u);
    EXPECT_EQ(notifier.boxes[0].kind, MessageKind::Failure);
    EXPECT_NE(notifier.boxes[0].text.find(dir.File("Quarnel4.ini")), std::string::npos) << notifier.boxes[0].text;
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("Quarnel4.ini")));
    std::filesystem::remove(dir.File("Quarnel4.ini"));

    const std::string old = "[Laser]\r\nLampDelay=5\r\n";
    const std::string ini = dir.Write("Quarnel4.ini", old);
    struct stat before {};
    ASSERT_EQ(::stat(ini.c_str(), &before), 0);
    state.parameters.LampDelay = 1234;
    EXPECT_TRUE(fakes::SavedBesideAReadOnlyFile(dir, ini, [&] {
        RecordingNotifier shown;
        StopConverter(state, library, shown);
        SaveIniFile(ini, state, shown);
        return shown.boxes.size() == 2 && shown.boxes[0].kind == MessageKind::Failure &&
               shown.boxes[0].text.find(ini) != std::string::npos && shown.boxes[1].text.find(ini) != std::string::npos;
    }));
    struct stat after {};
    ASSERT_EQ(::stat(ini.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_mode & 0777, 0444u);
    EXPECT_EQ(dir.Read("Quarnel4.ini"), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Dir()), {}), 1);
}

// The settings at exit and by "Save Ini-File" on a full disk: the old file, with a foreign
// section larger than a page, stays whole, and each shows its box; so it does when it is
// rewritten in place, in a folder that takes no new file or with a second name. The folder is
// a small file system filled up, mounted in a child process's own mount namespace; where the
// child may not mount, a file size limit below the file's size stands in for the full disk.
TEST(SettingsFile, FullDiskLeavesTheOldFileWhole) {
    std::string old = "[VarPolyTable0]\r\n";
    for (int i = 1; i <= 500; ++i) old += "Angle" + std::to_string(i) + "=" + std::to_string(i % 90) + ".125\r\n";
    // Just short of a page boundary, so that the longer new text needs a page more.
    old += "Pad=" + std::string(3 * 4096 - 64 - old.size(), '0') + "\r\n";
    ASSERT_EQ(old.size(), 3 * 4096u - 58);
    enum class Layout { Replaced, ReadOnlyFolder, SecondName };
    for (const Layout layout : {Layout::Replaced, Layout::ReadOnlyFolder, Layout::SecondName}) {
        SCOPED_TRACE(static_cast<int>(layout));
        TempDir dir;
        const std::string ini = dir.File("Quarnel4.ini");
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const bool mounted = ::unshare(CLONE_NEWNS) == 0 &&
                                 ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                                 ::mount("tmpfs", dir.Dir().c_str(), "tmpfs", 0, "size=64k") == 0;
            dir.Write("Quarnel4.ini", old);
            if (layout == Layout::SecondName) std::filesystem::create_hard_link(ini, dir.File("second.ini"));
            if (mounted) {
                std::ofstream filler(dir.File("filler"), std::ios::binary);
                const std::string page(4096, 'x');
                while (filler.write(page.data(), static_cast<std::streamsize>(page.size())) && filler.flush()) {
                }
            } else {
                ::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{4096, 4096};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
            if (layout == Layout::ReadOnlyFolder) {
                // As root the folder stays root's and the file becomes nobody's, who then saves.
                const bool dropped = ::geteuid() != 0
                                         ? ::chmod(dir.Dir().c_str(), 0555) == 0
                                         : ::chown(ini.c_str(), fakes::kNobody, fakes::kNobody) == 0 &&
                                               ::chmod(dir.Dir().c_str(), 0755) == 0 && ::setgroups(0, nullptr) == 0 &&
                                               ::setgid(fakes::kNobody) == 0 && ::setuid(fakes::kNobody) == 0;
                if (!dropped || ::access(dir.Dir().c_str(), W_OK) == 0) ::_exit(32);
            }
            ConverterState state;
            FakeLibrary library;
            RecordingNotifier notifier;
            StartConverter(state, library, notifier, dir.Dir());
            state.parameters.LampDelay = 1234;
            StopConverter(state, library, notifier);
            int failures = 0;
            if (dir.Read("Quarnel4.ini") != old) failures |= 1;
            if (notifier.boxes.size() != 1 || notifier.boxes[0].text.find(ini) == std::string::npos) failures |= 2;
            SaveIniFile(ini, state, notifier);
            if (dir.Read("Quarnel4.ini") != old) failures |= 4;
            if (notifier.boxes.size() != 2 || notifier.boxes[1].kind != MessageKind::Failure) failures |= 8;
            const long files = (mounted ? 2 : 1) + (layout == Layout::SecondName ? 1 : 0);
            if (std::distance(std::filesystem::directory_iterator(dir.Dir()), {}) != files)
                failures |= 16; // a temporary file left behind
            ::_exit(failures);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1: cut at exit, 2: no box naming the file, 4: cut by Save, "
                                             "8: no box, 16: temporary file left, 32: folder still writable";
    }
}

// In a folder that takes no new file, "Save Ini-File" rewrites a writable settings file in
// place; one it may not write stays as it was, and a box says so.
TEST(SaveIniFile, ReadOnlyFolderRewritesAWritableFileInPlace) {
    TempDir dir;
    const std::string path = dir.Write("job.ini", "[VarPolyTable0]\r\nAngle1=5\r\n");
    ConverterState state;
    RecordingNotifier notifier;
    const auto saveWithoutBox = [&] {
        SaveIniFile(path, state, notifier);
        return notifier.boxes.empty();
    };
    state.parameters.LampDelay = 1234;
    EXPECT_TRUE(fakes::SavedInReadOnlyFolder(dir, path, saveWithoutBox));
    EXPECT_EQ(LoadedSettings(path).LampDelay, 1234);
    EXPECT_NE(dir.Read("job.ini").find("[VarPolyTable0]\r\nAngle1=5\r\n"), std::string::npos);

    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    state.parameters.LampDelay = 99;
    EXPECT_FALSE(fakes::SavedInReadOnlyFolder(dir, path, saveWithoutBox));
    EXPECT_EQ(LoadedSettings(path).LampDelay, 1234);
}

TEST(LoadIniFile, ReadsSettingsCorrectionAndPolygonTable) {
    TempDir dir;
    const std::string path = dir.Write("job.ini", "[Correction]\nFileName=/cor/job.ctb\n[VarPolyTable0]\nAngle1=5\n");
    ConverterState state;
    FakeLibrary library;
    library.polydelay_result = -1;
    RecordingNotifier notifier;
    LoadIniFile(path, state, library, notifier);
    EXPECT_EQ(state.CurrentIniPath, path);
    EXPECT_EQ(library.calls, (std::vector<std::string>{"load_cor(/cor/job.ctb)", "load_varpolydelay(" + path + ",0)"}));
    EXPECT_EQ(state.PolygonTableLoaded, 1);
    EXPECT_TRUE(notifier.boxes.empty());

    // A file that cannot be read changes nothing, not even in part, and its box names it.
    const std::string other = dir.Write("other.ini", "[Correction]\nFileName= \n[Laser]\nLampDelay=5\n");
    state.parameters.LampDelay = 33;
    library.calls.clear();
    {
        FailingCalls failing({{Call::Pread, 1, EIO}});
        LoadIniFile(other, state, library, notifier);
    }
    EXPECT_EQ(state.parameters.LampDelay, 33);
    EXPECT_EQ(state.parameters.FileName, "/cor/job.ctb");
    EXPECT_EQ(state.CurrentIniPath, path);
    EXPECT_TRUE(library.calls.empty());
    ASSERT_EQ(notifier.boxes.size(), 1u);
    EXPECT_EQ(notifier.boxes[0].kind, MessageKind::Failure);
    EXPECT_NE(notifier.boxes[0].text.find(other), std::string::npos) << notifier.boxes[0].text;
}

// A settings file beside the program that is there but cannot be read at start-up is named in
// a box, and the defaults apply. The values it holds were never read: they are not written over
// at exit, also not after another file was loaded, until the operator loads that file or saves
// to it from the File menu. Saving to another file goes on working.
TEST(StartConverter, UnreadableSettingsAreNotWrittenOverAtExit) {
    const std::string old = "[Laser]\r\nDigitalAnalogConverter1=50\r\n\r\n[VarPolyTable0]\r\nAngle1=5\r\n";
    const struct {
        Failure failure;
        bool loadedAgain; // from the menu; else saved to from the menu
    } cases[] = {{{Call::Open, 1, ENFILE}, false}, {{Call::Pread, 1, EIO}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.loadedAgain ? "loaded again" : "saved to");
        TempDir dir;
        const std::string ini = dir.Write("Quarnel4.ini", old);
        ConverterState state;
        FakeLibrary library;
        RecordingNotifier notifier;
        {
            FailingCalls failing({c.failure});
            StartConverter(state, library, notifier, dir.Dir());
        }
        ASSERT_EQ(notifier.boxes.size(), 1u);
        EXPECT_EQ(notifier.boxes[0].kind, MessageKind::Failure);
        EXPECT_NE(notifier.boxes[0].text.find(ini), std::string::npos) << notifier.boxes[0].text;
        EXPECT_EQ(state.parameters.DigitalAnalogConverter1, 0);
        EXPECT_EQ(library.calls.back(), "load_varpolydelay(" + ini + ",0)"); // the library reads it itself

        state.parameters.LampDelay = 1234;
        StopConverter(state, library, notifier);
        LoadIniFile(dir.Write("other.ini", "[Laser]\r\nLampDelay=7\r\n"), state, library, notifier);
        SaveIniFile(dir.File("copy.ini"), state, notifier);
        StopConverter(state, library, notifier);
        EXPECT_EQ(dir.Read("Quarnel4.ini"), old);
        EXPECT_EQ(LoadedSettings(dir.File("copy.ini")).LampDelay, 7);
        ASSERT_EQ(notifier.boxes.size(), 3u);
        for (const std::size_t box : {1, 2}) {
            EXPECT_EQ(notifier.boxes[box].kind, MessageKind::Failure);
            EXPECT_NE(notifier.boxes[box].text.find("Settings not saved: \"" + ini + "\""), std::string::npos)
                << notifier.boxes[box].text;
        }

        if (c.loadedAgain) {
            LoadIniFile(ini, state, library, notifier);
        } else {
            SaveIniFile(ini, state, notifier);
        }
        state.parameters.LampDelay = 99;
        StopConverter(state, library, notifier);
        EXPECT_EQ(notifier.boxes.size(), 3u);
        const Parameters back = LoadedSettings(ini);
        EXPECT_EQ(back.LampDelay, 99);
        EXPECT_EQ(back.DigitalAnalogConverter1, c.loadedAgain ? 50 : 0);
        EXPECT_NE(dir.Read("Quarnel4.ini").find("[VarPolyTable0]\r\nAngle1=5\r\n"), std::string::npos);
    }
}

} // namespace
} // namespace ondrel
