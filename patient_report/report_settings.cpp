/*
 * Keeps the clinic's choices for the report between runs and turns its logo file into a picture
 * fit for the PDF. Loading and saving share one settings group and the same key words, so a word
 * changed on one side must change on the other. A logo passes through LoadLogo both when it is
 * chosen, where KeepLogoCopy checks it before copying it, and when a report is made. Failures with
 * the logo leave as EError with a message in Spanish ready to show.
 */
#include "report_settings.h"

#include "settings_text.h"

#include "PdfErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString kGroup = u"informe"_s;

// It does not return, so the checks that call it need no else: the code after them runs only when
// they passed.
[[noreturn]] void RefuseLogo(const QString& path, const QString& why)
{
    throw EError(u"No se pudo leer el logotipo «%1»: %2."_s.arg(QDir::toNativeSeparators(path), why).toStdString());
}

// Unsupported leaves the switch for the last line, which also answers for a fault not listed.
QString FaultText(const EPictureError& error)
{
    switch (error.Fault()) {
    case TPictureFault::Unsupported:
        break;
    case TPictureFault::Damaged:
        return u"la imagen está dañada o incompleta"_s;
    case TPictureFault::UnsupportedColour:
        return u"es una imagen JPEG en CMYK; guárdela en RGB"_s;
    case TPictureFault::TooLarge:
        return u"la imagen es demasiado grande; elija una más pequeña"_s;
    }
    return u"no es una imagen PNG ni JPEG"_s;
}

// A PDF 1.2 file has no soft masks: what is transparent takes the paper's white.
QImage FlattenOntoWhite(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB888);
    // ARGB32 holds colours not yet multiplied by alpha, as the blend below expects; premultiplied
    // ones would be darkened twice.
    const QImage source = image.convertToFormat(QImage::Format_ARGB32);
    QImage flat(source.size(), QImage::Format_RGB888);
    // Weighs the channel against white (255), and the 127 rounds to the nearest. Alpha 0 gives
    // 255, alpha 255 the channel itself, and black at alpha 128 gives (0 + 32385 + 127) / 255 =
    // 127.
    const auto over = [](int channel, int alpha) { return uchar((channel * alpha + 255 * (255 - alpha) + 127) / 255); };
    for (int y = 0; y < source.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        // The output pointer is taken afresh for each row, since QImage pads rows to a multiple of
        // four bytes.
        uchar* out = flat.scanLine(y);
        for (int x = 0; x < source.width(); ++x) {
            const int alpha = qAlpha(in[x]);
            *out++ = over(qRed(in[x]), alpha);
            *out++ = over(qGreen(in[x]), alpha);
            *out++ = over(qBlue(in[x]), alpha);
        }
    }
    return flat;
}

} // namespace

TReportSettings LoadReportSettings(QSettings& settings)
{
    TReportSettings chosen;
    settings.beginGroup(kGroup);
    chosen.Clinic = SettingText(settings, u"clinica"_s);
    chosen.Practitioner = SettingText(settings, u"profesional"_s);
    chosen.Profession = SettingText(settings, u"profesion"_s);
    chosen.Registration = SettingText(settings, u"colegiado"_s);
    chosen.Address = SettingText(settings, u"direccion"_s);
    chosen.Telephone = SettingText(settings, u"telefono"_s);
    chosen.Email = SettingText(settings, u"correo"_s);
    chosen.Logo = SettingText(settings, u"logo"_s);
    // Unknown values (a typing slip in a file rolled out by hand) read as the defaults.
    const QString paper = SettingText(settings, u"papel"_s).trimmed();
    // "A4" needs no test of its own: like an unknown word, it leaves the paper TReportSettings
    // starts with. The same goes for "corregidos" in the texts below.
    if (paper.compare(u"Carta"_s, Qt::CaseInsensitive) == 0)
        chosen.Paper = TReportPaper::Letter;
    else if (paper.compare(u"Diseño"_s, Qt::CaseInsensitive) == 0)
        chosen.Paper = TReportPaper::Design;
    const QString texts = SettingText(settings, u"textos"_s).trimmed();
    if (texts.compare(u"diseño"_s, Qt::CaseInsensitive) == 0)
        chosen.Texts = TReportTexts::Design;
    settings.endGroup();
    return chosen;
}

void SaveReportSettings(QSettings& settings, const TReportSettings& chosen)
{
    settings.beginGroup(kGroup);
    settings.setValue(u"clinica"_s, chosen.Clinic);
    settings.setValue(u"profesional"_s, chosen.Practitioner);
    settings.setValue(u"profesion"_s, chosen.Profession);
    settings.setValue(u"colegiado"_s, chosen.Registration);
    settings.setValue(u"direccion"_s, chosen.Address);
    settings.setValue(u"telefono"_s, chosen.Telephone);
    settings.setValue(u"correo"_s, chosen.Email);
    settings.setValue(u"logo"_s, chosen.Logo);
    settings.setValue(u"papel"_s, PaperKey(chosen.Paper));
    settings.setValue(u"textos"_s, chosen.Corrected() ? u"corregidos"_s : u"diseño"_s);
    settings.endGroup();
    // Writes the values out now instead of waiting for QSettings to do it later.
    settings.sync();
}

// Sizes in points, 72 to the inch: A4's 210 mm are 595 and Letter's 8.5 inches are 612. ApplyPaper
// divides these by the page's current size.
QSize PaperSize(TReportPaper paper)
{
    switch (paper) {
    case TReportPaper::A4:
        return {595, 842};
    case TReportPaper::Letter:
        return {612, 792};
    case TReportPaper::Design:
        break;
    }
    return {760, 842};
}

// The word stored in the settings, which LoadReportSettings compares without regard to case;
// PaperCaption gives the text to show instead.
QString PaperKey(TReportPaper paper)
{
    switch (paper) {
    case TReportPaper::A4:
        return u"A4"_s;
    case TReportPaper::Letter:
        return u"Carta"_s;
    case TReportPaper::Design:
        break;
    }
    return u"Diseño"_s;
}

QString PaperCaption(TReportPaper paper)
{
    switch (paper) {
    case TReportPaper::A4:
        return u"A4 (210 × 297 mm)"_s;
    case TReportPaper::Letter:
        return u"Carta (216 × 279 mm)"_s;
    case TReportPaper::Design:
        break;
    }
    return u"Diseño original (760 × 842)"_s;
}

// The checks go from cheap to costly: the file's kind and size, its bytes, the header's
// dimensions, and then the decoding. The result is opaque RGB, whatever the file held.
TLoadedPicture LoadLogo(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        RefuseLogo(path, u"el archivo no existe (puede que se haya movido o borrado)"_s);
    if (!info.isFile())
        RefuseLogo(path, u"no es un archivo"_s);
    if (info.size() > kMaxLogoBytes)
        RefuseLogo(path, u"ocupa más de 20 MB; elija una imagen más pequeña"_s);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        RefuseLogo(path, file.errorString());
    // One byte more than the limit is enough to tell that a file is too large, even if it grew
    // after the check above, without reading the rest.
    const QByteArray bytes = file.read(kMaxLogoBytes + 1);
    if (bytes.size() > kMaxLogoBytes)
        RefuseLogo(path, u"ocupa más de 20 MB; elija una imagen más pequeña"_s);
    QImage image;
    try {
        // The EError thrown inside this block passes the catch below, which takes EPictureError.
        if (DetectPictureKind(bytes) == pkBitmap)
            RefuseLogo(path, u"no es una imagen PNG ni JPEG"_s);
        // The size its header announces, before a pixel is decoded: a picture made to take
        // minutes and gigabytes is refused in a moment.
        const QSize size = PictureHeaderSize(bytes);
        // The product is made in 64 bits: 70000 × 70000 is 4.9 thousand million, beyond what an
        // int holds.
        if (qint64(size.width()) * size.height() >= kMaxPicturePixels)
            RefuseLogo(path, u"mide %1 × %2 píxeles, más de 100 megapíxeles; elija una imagen más pequeña"_s
                                 .arg(size.width())
                                 .arg(size.height()));
        image = LoadPicture(bytes, kMaxLogoSide).Image;
    } catch (const EPictureError& error) {
        RefuseLogo(path, FaultText(error));
    }
    // Checks the decoded image's real size. One twice the limit wide and half the limit high comes
    // out at the limit by a quarter of it.
    if (std::max(image.width(), image.height()) > kMaxLogoSide)
        image = image.scaled(kMaxLogoSide, kMaxLogoSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return {FlattenOntoWhite(image), pkBitmap};
}

// Returns the copy's path. The file's own bytes are copied, not the flattened picture, so LoadLogo
// is called here just for its checks, and throws before the folder is touched.
QString KeepLogoCopy(const QString& path, const QString& folder)
{
    LoadLogo(path);
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly))
        RefuseLogo(path, source.errorString());
    const QByteArray bytes = source.read(kMaxLogoBytes + 1);
    // The extension follows the content, not the chosen file's name: a JPEG named .png is kept as
    // logotipo.jpg.
    const bool jpeg = DetectPictureKind(bytes) == pkJpeg;
    const QDir into(folder);
    const QString copy = into.absoluteFilePath(jpeg ? u"logotipo.jpg"_s : u"logotipo.png"_s);
    // The file chosen is the kept copy itself, so there is nothing to write.
    if (QFileInfo(path).absoluteFilePath() == copy)
        return copy;
    const auto refuse = [&](const QString& why) {
        throw EError(u"No se pudo guardar la copia del logotipo en %1: %2. Se mantiene el logotipo anterior."_s
                         .arg(QDir::toNativeSeparators(copy), why)
                         .toStdString());
    };
    if (!into.exists() && !QDir().mkpath(folder))
        refuse(u"no se pudo crear la carpeta"_s);
    // QSaveFile writes to a temporary file and replaces the copy at commit(), so a failure before
    // that leaves the earlier logo whole, as the message says.
    QSaveFile file(copy);
    if (!file.open(QIODevice::WriteOnly))
        refuse(file.errorString());
    // The temporary file took the umask's mode, or the earlier copy's.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(bytes) != bytes.size()) {
        // The reason is read before cancelling, so that it is still the write's own error.
        const QString why = file.errorString();
        file.cancelWriting();
        refuse(why);
    }
    if (!file.commit())
        refuse(file.errorString());
    // A change of format would leave the earlier copy under the other extension. It is removed
    // after the commit, when the new one is in place.
    QFile::remove(into.absoluteFilePath(jpeg ? u"logotipo.png"_s : u"logotipo.jpg"_s));
    return copy;
}
