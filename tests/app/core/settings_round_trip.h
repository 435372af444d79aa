// Settings files read back in the tests.
#pragma once

#include <gtest/gtest.h>

#include "settings_file.h"
#include "temp_dir.h"

namespace ondrel::fakes {

// The settings read from a file that must be readable, over the record's start values.
inline Parameters LoadedSettings(const std::string& path) {
    Parameters loaded;
    std::string error;
    EXPECT_TRUE(LoadSettings(path, loaded, error)) << error;
    return loaded;
}

// Whether a settings record survives a save and a load unchanged: the file written from the
// loaded record must be the file written from the record itself.
inline void ExpectReadsBackUnchanged(const Parameters& stored) {
    TempDir dir;
    std::string error;
    ASSERT_TRUE(SaveSettings(dir.File("first.ini"), stored, error)) << error;
    const Parameters back = LoadedSettings(dir.File("first.ini"));
    ASSERT_TRUE(SaveSettings(dir.File("second.ini"), back, error)) << error;
    EXPECT_EQ(dir.Read("second.ini"), dir.Read("first.ini"));
}

} // namespace ondrel::fakes
