#include "settings_text.h"

#include <QFile>
#include <QStringList>
#include <QVariant>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The value of `section`'s `name` as it stands in an INI file when it is typed plainly (no quote
// or backslash, which QSettings reads as a person means them); the last one written wins, as in
// QSettings.
std::optional<QString> TypedValue(const QString& fileName, const QString& section, const QString& name)
{
    QFile file(fileName);
    if (fileName.isEmpty() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    std::optional<QString> found;
    QString current = u"General"_s;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            current = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0 || current != section || line.left(equals).trimmed() != name)
            continue;
        const QString value = line.mid(equals + 1).trimmed();
        if (value.contains(u'"') || value.contains(u'\\'))
            found.reset();
        else
            found = value;
    }
    return found;
}

// What QSettings makes of a plainly typed value: cut at a semicolon, split at commas.
QVariant AsQSettingsReadsIt(const QString& typed)
{
    QStringList pieces = typed.section(u';', 0, 0).split(u',');
    for (QString& piece : pieces)
        piece = piece.trimmed();
    return pieces.size() > 1 ? QVariant(pieces) : QVariant(pieces.front());
}

} // namespace

QString SettingText(const QSettings& settings, const QString& key)
{
    const QVariant value = settings.value(key);
    if (!value.isValid())
        return {};
    const QString path = settings.group().isEmpty() ? key : settings.group() + u'/' + key;
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString section = slash < 0 ? u"General"_s : path.left(slash);
    // Only a value QSettings read from that very line (not one set since) is replaced by it.
    const std::optional<QString> typed = TypedValue(settings.fileName(), section, path.mid(slash + 1));
    if (typed && (typed->contains(u',') || typed->contains(u';')) && AsQSettingsReadsIt(*typed) == value)
        return *typed;
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(u", "_s);
    return value.toString();
}
