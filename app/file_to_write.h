// Every file the program writes at a path the user chose (a report, a CSV export, a backup) is
// chosen here, so none replaces a file without a question or lands where a register lives. The
// save dialog never asks itself (the native one would, the others not): the question is ours,
// asked once, in our words.
#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

// Whether writing a path would destroy a register of this program's (its file, or a file SQLite
// keeps beside it).
using TIsRegisterFile = std::function<bool(const QString& path)>;

// Why `path` must not be written, as the message that says so, or empty when it may be: a register
// of this program's (`isRegisterFile`), or one another program has open or left with its log.
QString RegisterPathRefusal(const QString& path, const TIsRegisterFile& isRegisterFile);

// The save dialog proposing `fileName` (with `defaultSuffix` added to a name typed without one),
// until a path that may be written is chosen. A register's path is refused with a message and
// nothing is chosen; an existing file is chosen only after "Sí" to replacing it, and "No" brings
// the dialog back with that name. Empty when cancelled or refused.
std::optional<QString> ChooseFileToWrite(QWidget* parent, const QString& fileName, const QString& defaultSuffix,
                                         const TIsRegisterFile& isRegisterFile);
