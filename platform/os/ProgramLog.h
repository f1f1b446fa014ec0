#pragma once

#include <QString>
#include <QStringList>
#include <cstdio>

namespace pelomir {

// The program's log. Warnings and errors of the pelomir.* categories go to a small rotating
// file (LogFile) in the state folder and to a memory of the last lines; with verbose, every
// message of those categories, debug included, is printed to stderr as well. Other messages
// (Qt's own) go on to the handler before. Addresses lose their user names and passwords and
// Authorization headers their values before a line goes anywhere. A log that cannot be
// written loses its lines, nothing more. Safe from any thread.
struct LogSetup {
    QString folder; // where pelomir.log is kept; empty: no file
    bool verbose = false;
    std::FILE* console = stderr; // where verbose lines go
};

// Takes "--verbose" out of the program's arguments and starts the log in the state folder.
void startProgramLog(int& argc, char** argv);

// Starts the log as set up (again: with the new setup), or stops it: messages go to the
// handler that was there before.
void installLog(const LogSetup& setup);
void removeLog();

// The log file's path; empty when there is none.
QString logFilePath();
// The last lines logged, oldest first; at most count.
QStringList recentLogLines(int count);

// line with "user:password@" cut out of addresses and the values of Authorization and
// Proxy-Authorization headers left out.
QString withoutSecrets(const QString& line);

} // namespace pelomir
