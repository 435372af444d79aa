// Whole files the converter reads and writes on its own by a name from its settings (the
// settings file, the correction file): only regular files count, and nothing ever waits on a
// FIFO or a device.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace ondrel {

// What a file held when it was read, and which file it was: a save writes that file and
// nothing that took its place since, and puts back that text when its rewrite in place fails.
struct FileText {
    bool exists = false; // false: there was no file at the path, and `bytes` is empty
    std::string bytes;
    dev_t device = 0;
    ino_t inode = 0;
};

// Reads the file at path whole. A path at which there is no file (no such file, or a file
// where a folder on the way should be) reads as a file that does not exist. Nothing, with the
// reason naming the path in `error`, when the file is there but cannot be read: a call that
// fails, a read that ends before the file's length, a file that changed between the look and
// the open, anything but a regular file (which is not opened at all).
std::optional<FileText> ReadRegularFile(const std::string& path, std::string& error);

// Replaces the file `old` was read from whole, or fails and leaves it as it was. A new file of
// the process's own takes the old one's place only once everything was written and flushed, so
// a full disk leaves the old file as it was. A file that must stay the same file (more than one
// name, another owner or group than a new file would get, extended attributes such as access
// lists, or none where a new file would get some), and a file in a folder that takes no new
// file, is rewritten in place: the new text is written and flushed first, then the file is cut
// to its length, and a failure puts back the old text as `old` holds it. A symbolic link is
// followed and stays. A file the process may not write is not written, a path that names
// anything but a regular file is refused without being opened, and so is a file that is no
// longer the one `old` was read from (or one where there was none). False, with the reason
// naming the path in `error`, when the file could not be written; the reason says the file may
// be damaged when even putting the old text back failed.
bool ReplaceRegularFile(const std::string& path, const FileText& old, std::string_view bytes, std::string& error);

} // namespace ondrel
