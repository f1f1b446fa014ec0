#pragma once

namespace pelomir {

struct CommandArgs;

// The command line's work, each returning the exit status.
int listStickers();
int runExport(const CommandArgs& args);
int runBatch(const CommandArgs& args);

} // namespace pelomir
