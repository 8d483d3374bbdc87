// A file-size limit (ulimit -f) ends a process that writes past it with SIGXFSZ, unless the
// signal is ignored: then the write fails with EFBIG and the program says, as for a full disk,
// that the file could not be written, and keeps the earlier file.
#pragma once

void IgnoreFileSizeSignal();
