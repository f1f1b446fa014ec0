#pragma once

#include "features/ExportPicture.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace pelomir {

// What was asked for on the command line.
struct CommandArgs {
    enum class Kind { Help, ListStickers, Export, Batch };

    Kind kind = Kind::Help;
    QString number;      // export --number
    QString avatarFile;  // export --avatar
    QString numbersFile; // batch --numbers, "-" for standard input
    QString designFile;  // --design: a .pelomir design the avatars go under
    QStringList stickers;
    QStringList texts;
    std::optional<int> side;
    bool round = false;
    std::optional<ExportFormat> format; // batch --format
    int jobs = 4;
    QString out;
    QString error; // bad usage: what is wrong

    // The words after the program's name.
    static CommandArgs parse(const QStringList& arguments);
};

// Exit statuses.
inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// Whether the arguments ask for the command line (a command, --help or --list-stickers)
// rather than the window.
bool isCommandLine(int argc, char** argv);
// Runs it headless and returns the exit status.
int runCommandLine(int argc, char** argv);

} // namespace pelomir
