#include "report_settings.h"

#include "settings_text.h"

#include "PdfErrors.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

using namespace Qt::StringLiterals;

namespace {

const QString kGroup = u"informe"_s;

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
    settings.sync();
}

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

TLoadedPicture LoadLogo(const QString& path)
{
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo file(path);
    if (!file.isFile())
        throw EError(u"No se encontró el logotipo «%1»."_s.arg(shown).toStdString());
    if (file.size() > kMaxLogoBytes)
        throw EError(u"El logotipo «%1» ocupa más de 20 MB. Elija una imagen más pequeña."_s.arg(shown).toStdString());
    QImageReader reader(path);
    const QByteArray format = reader.format();
    if (format != "png" && format != "jpeg")
        throw EError(u"«%1» no es una imagen PNG ni JPEG que se pueda leer."_s.arg(shown).toStdString());
    // Large pictures are read already reduced where the format allows it (JPEG), so a photograph
    // of many megapixels never needs its full size in memory.
    const QSize full = reader.size();
    if (full.isValid() && std::max(full.width(), full.height()) > kMaxLogoSide)
        reader.setScaledSize(full.scaled(kMaxLogoSide, kMaxLogoSide, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull())
        throw EError(u"No se pudo leer el logotipo «%1»: %2"_s.arg(shown, reader.errorString()).toStdString());
    if (std::max(image.width(), image.height()) > kMaxLogoSide)
        image = image.scaled(kMaxLogoSide, kMaxLogoSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB888);
    return {image, pkBitmap};
}
