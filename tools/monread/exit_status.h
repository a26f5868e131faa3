// monread's exit statuses (the host's fatal exit ends the process with its own).
#pragma once

namespace monread {

enum ExitStatus { kDone = 0, kInputOutput = 1, kUsage = 2 };

}  // namespace monread
