/*
 * Runs the converter's start and stop and the File menu's settings load and save, through the
 * settings-file code and the correction-file loader. StartConverter resets the state, tests the
 * board, reads the settings beside the program, and then loads the correction file and polygon
 * table those settings name; LoadIniFile repeats the last two steps for another file.
 * DefaultIniUnread is set at start when that read fails and blocks the save in StopConverter until
 * a load from, or save to, that same file succeeds.
 */
#include "program_startup.h"

#include <filesystem>

#include "correction_download.h"
#include "limits_frame.h"
#include "settings_file.h"

namespace ondrel {
namespace {

constexpr std::uint16_t kFirst3DFirmware = 3001;

// Whether the two paths name the same file.
bool SameFile(const std::string& a, const std::string& b) {
    std::error_code unknown;
    // The error is ignored: paths that cannot be compared, for example because one does not exist,
    // count as different unless their text is equal.
    return a == b || std::filesystem::equivalent(a, b, unknown);
}

} // namespace

void StartConverter(ConverterState& state, QuarnelLibrary& library, Notifier& notifier,
                    const std::string& programDir) {
    state.drawing = Drawing{};
    state.field = FieldTransform{};
    state.view.ViewCenterX = state.view.ViewCenterY = 0;
    state.CorrectionLoaded = 0;
    state.StopRequested = 1;
    state.parameters = Parameters{};

    // An empty name loads nothing; 0 means this process owns the boards and one is selected.
    if (library.load_program_file("") == 0 && library.get_hex_version() >= kFirst3DFirmware)
        state.parameters.ZPlaneEnabled = true;

    state.PolygonTableLoaded = 0;
    state.DefaultIniPath = programDir + kSettingsFileName;
    state.CurrentIniPath = state.DefaultIniPath;
    std::string error;
    // An absent file is not a failed read: LoadSettings then gives every key its default, and the
    // file is created at exit.
    state.DefaultIniUnread = !LoadSettings(state.DefaultIniPath, state.parameters, error);
    if (state.DefaultIniUnread)
        notifier.Show(MessageKind::Failure, "Settings not loaded: " + error +
                                                "\rThe program starts with the default settings and does not save "
                                                "them over this file at exit.");
    // FileName is " " when the key is absent, which LoadCorrectionFile skips.
    LoadCorrectionFile(state.parameters.FileName, state, library, notifier);
    LoadPolygonTable(state, library);
}

void StopConverter(ConverterState& state, QuarnelLibrary& library, Notifier& notifier) {
    EndLimitsFrame(state, library);
    // The list limit is released only when a correction file is loaded.
    if (state.CorrectionLoaded == 1) library.set_max_counts(0);
    state.drawing.VectorStream.clear();
    // Returning here keeps the unread file exactly as it was.
    if (state.DefaultIniUnread) {
        notifier.Show(MessageKind::Failure, "Settings not saved: \"" + state.DefaultIniPath +
                                                "\" could not be read at start-up and was left as it was.");
        return;
    }
    std::string error;
    if (!SaveSettings(state.DefaultIniPath, state.parameters, error))
        notifier.Show(MessageKind::Failure, "Settings not saved: " + error);
}

void LoadIniFile(const std::string& path, ConverterState& state, QuarnelLibrary& library,
                 Notifier& notifier) {
    std::string error;
    // A failed read leaves the parameters and CurrentIniPath as they were.
    if (!LoadSettings(path, state.parameters, error)) {
        notifier.Show(MessageKind::Failure, "Settings not loaded: " + error);
        return;
    }
    state.CurrentIniPath = path;
    // The file beside the program has now been read, so its values are in hand and the save at
    // exit may write over it again.
    if (SameFile(path, state.DefaultIniPath)) state.DefaultIniUnread = false;
    // The correction file is loaded again from the new settings, even if its name did not change.
    LoadCorrectionFile(state.parameters.FileName, state, library, notifier);
    LoadPolygonTable(state, library);
}

// CurrentIniPath is not changed, so the polygon table is still taken from the file loaded last.
void SaveIniFile(const std::string& path, ConverterState& state, Notifier& notifier) {
    std::string error;
    if (!SaveSettings(path, state.parameters, error)) {
        notifier.Show(MessageKind::Failure, error);
        return;
    }
    if (SameFile(path, state.DefaultIniPath)) state.DefaultIniUnread = false;
}

} // namespace ondrel
