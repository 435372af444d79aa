/*
 * Loads a correction file into the board library, reads one calibration word from it when the Z
 * plane is enabled, loads the polygon-delay table named by the current settings file, and turns
 * the library's error codes into message text. ChooseCorrectionFile runs LoadCorrectionFile and
 * then LoadPolygonTable, and keeps the path in the settings only when the load left
 * CorrectionLoaded at 1. LoadCorrectionFile clears the Z values and the loaded flag before it
 * tries anything, so a refused or failed load leaves no earlier calibration behind.
 */
#include "correction_download.h"


#include "limits_frame.h"
#include "whole_file.h"

namespace ondrel {
namespace {

constexpr std::size_t kZCalibrationIndex = 16967;
// The file must hold at least this many 16-bit words, which covers the word at kZCalibrationIndex.
constexpr std::size_t kZCalibrationMinWords = 16970;

// Any code not listed here, including 0, gives "Unknown Error!".
const char* CorrectionErrorReason(std::int16_t result) {
    switch (result) {
    case 3: return "Correction-File Error!";
    case 8: return "Driver Error or DLL used by another application!";
    case 11: return "No Quarnel found!";
    case 12: return "No 3D Option!";
    case 14: return "Old Correction File!";
    case 15: return "Wrong Correction File!";
    default: return "Unknown Error!";
    }
}

} // namespace

std::string CorrectionErrorText(std::int16_t result) {
    // A title line, a CR, then the reason; for example, result 14 gives the title, CR, "Old
    // Correction File!".
    return std::string("Quarnel4-Correction-File Download Error!") + '\r' + CorrectionErrorReason(result);
}

std::optional<std::uint16_t> ReadZCalibrationWord(const std::string& path) {
    std::string ignored; // a file that cannot be read has no word to give
    const std::optional<FileText> file = ReadRegularFile(path, ignored);
    // Halving counts whole 16-bit words, so an odd last byte is ignored; an absent file comes back
    // with no bytes and so also gives no word.
    if (!file || file->bytes.size() / 2 < kZCalibrationMinWords) return std::nullopt;
    const auto low = static_cast<unsigned char>(file->bytes[kZCalibrationIndex * 2]);
    const auto high = static_cast<unsigned char>(file->bytes[kZCalibrationIndex * 2 + 1]);
    // The low byte comes first in the file: the bytes 0x34 then 0x12 give 0x1234.
    return static_cast<std::uint16_t>(low | (high << 8));
}

void LoadCorrectionFile(const std::string& path, ConverterState& state, QuarnelLibrary& library,
                        Notifier& notifier) {
    // Once CorrectionLoaded is cleared a running frame could no longer be stopped.
    EndLimitsFrame(state, library);
    Parameters& p = state.parameters;
    p.ZPosition = 0;
    p.ZCalibration = 0;
    state.CorrectionLoaded = 0;
    // A name of four characters or fewer loads nothing, such as the " " that FileName holds when
    // no file is set; the state is already cleared.
    if (path.size() <= 4) return;
    const std::int16_t result = library.load_cor(path.c_str());
    if (result != 0) {
        notifier.Show(MessageKind::Error, CorrectionErrorText(result));
        return;
    }
    // A file too short to hold the word leaves ZCalibration at 0, as it does when the Z plane is
    // off.
    if (p.ZPlaneEnabled) p.ZCalibration = ReadZCalibrationWord(path).value_or(0);
    state.CorrectionLoaded = 1;
}

void LoadPolygonTable(ConverterState& state, QuarnelLibrary& library) {
    // The flag is set only when the library returns a negative value and is never cleared here.
    if (library.load_varpolydelay(state.CurrentIniPath.c_str(), 0) < 0) state.PolygonTableLoaded = 1;
}

void ChooseCorrectionFile(const std::string& path, ConverterState& state, QuarnelLibrary& library,
                          Notifier& notifier) {
    LoadCorrectionFile(path, state, library, notifier);
    LoadPolygonTable(state, library);
    // " " stands for no file, and a later load skips it by the length test.
    state.parameters.FileName = state.CorrectionLoaded == 1 ? path : " ";
}

} // namespace ondrel
