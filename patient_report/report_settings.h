// The clinic's report settings: who hands the report over (clinic, practitioner, contact lines,
// logo), the paper it is laid out for and whether its texts are the corrected Spanish ones or the
// original layout's. Kept with QSettings in the group "informe".
#pragma once

#include "PictureLoader.h"

#include <QSettings>
#include <QSize>
#include <QString>

enum class TReportPaper { A4, Letter, Design };
enum class TReportTexts { Corrected, Design };

struct TReportSettings {
    QString Clinic;         // clinica
    QString Practitioner;   // profesional
    QString Profession;     // profesion
    QString Registration;   // colegiado ("Nº de colegiado")
    QString Address;        // direccion
    QString Telephone;      // telefono
    QString Email;          // correo
    QString Logo;           // logo: a PNG or JPEG file
    TReportPaper Paper = TReportPaper::A4;            // papel: "A4", "Carta" or "Diseño"
    TReportTexts Texts = TReportTexts::Corrected;     // textos: "corregidos" or "diseño"

    // Whether the report's heading, footers and information name the clinic instead of the
    // original layout's credit lines.
    bool HasHeading() const { return !Clinic.trimmed().isEmpty() || !Practitioner.trimmed().isEmpty(); }
    bool HasContact() const
    {
        return !Address.trimmed().isEmpty() || !Telephone.trimmed().isEmpty() || !Email.trimmed().isEmpty();
    }
    bool Corrected() const { return Texts == TReportTexts::Corrected; }

    bool operator==(const TReportSettings&) const = default;
};

TReportSettings LoadReportSettings(QSettings& settings);
void SaveReportSettings(QSettings& settings, const TReportSettings& chosen);

// The page size of a paper, in points.
QSize PaperSize(TReportPaper paper);
// The paper's name in the settings file and its caption in the settings dialog.
QString PaperKey(TReportPaper paper);
QString PaperCaption(TReportPaper paper);

// The largest logo file accepted, in bytes.
constexpr qint64 kMaxLogoBytes = 20 * 1024 * 1024;
// The longest side a logo keeps once read: far more pixels than its box of a few centimetres
// can show, and a PDF of a sensible size.
constexpr int kMaxLogoSide = 1024;

// Reads a logo file (PNG or JPEG) through the picture loader into an opaque RGB bitmap whose
// longest side is at most kMaxLogoSide, keeping its proportions; transparent parts are laid on
// white, so the report stays a PDF 1.2 file without soft masks. Raises EError with the Spanish
// message "No se pudo leer el logotipo «<file>»: <why>." when the file is missing, larger than
// kMaxLogoBytes, no PNG or JPEG, damaged or cut short, or its header announces kMaxPicturePixels
// or more (refused from the header alone, nothing decoded).
TLoadedPicture LoadLogo(const QString& path);

// Copies the logo file at `path`, once LoadLogo has read it, into `folder` (the settings file's
// own folder) as "logotipo.png" or "logotipo.jpg" after its format: readable and writable by its
// owner only (0600), written whole or not at all, the copy of an earlier logo in the other format
// removed. Returns the copy's path. Raises EError with LoadLogo's message, or "No se pudo guardar
// la copia del logotipo en …" when the copy cannot be written.
QString KeepLogoCopy(const QString& path, const QString& folder);
