// The clinic's logo as the report reads it: through the project's own picture loader, a picture
// announcing too many pixels refused from its header, a damaged one refused in Spanish, and
// transparency laid on white so the report needs no soft mask.
#include "report_settings.h"

#include "PdfErrors.h"
#include "picture_bytes.h"
#include "test_folder.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace Qt::StringLiterals;

namespace {

class ClinicLogo : public ::testing::Test {
protected:
    void SetUp() override { Folder = FreshTestFolder("clinic_logo"); }

    QString Write(const std::string& name, const QByteArray& bytes) const
    {
        const QString path = QString::fromStdString((Folder / name).string());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    static std::string Refusal(const QString& path)
    {
        try {
            LoadLogo(path);
        } catch (const EError& error) {
            return error.Message();
        }
        return "(read)";
    }

    fs::path Folder;
};

TEST_F(ClinicLogo, PicturesThatCannotBeUsedAreRefusedInSpanish)
{
    QImage photo(64, 64, QImage::Format_RGB888);
    photo.fill(QColor(20, 120, 60));
    const QByteArray jpeg = EncodePicture(photo, "jpeg");
    const QByteArray bitmap = EncodePicture(photo, "bmp");
    const struct {
        const char* Name;
        QByteArray Bytes;
        const char* Why;
    } cases[] = {
        // The header alone says too much: a decoder would find no pixels and say "damaged".
        {"bomba.png", PngHeaderOnly(10000, 10000), "mide 10000 × 10000 píxeles, más de 100 megapíxeles; elija una imagen más pequeña"},
        {"bomba30.png", PngHeaderOnly(30000, 30000), "mide 30000 × 30000 píxeles, más de 100 megapíxeles; elija una imagen más pequeña"},
        {"bomba.jpg", JpegAnnouncing(12000, 9000), "mide 12000 × 9000 píxeles, más de 100 megapíxeles; elija una imagen más pequeña"},
        // Libjpeg would fill the missing half with grey and call it a warning.
        {"cortado.jpg", jpeg.left(jpeg.size() / 2), "la imagen está dañada o incompleta"},
        {"cabecera.png", PngHeaderOnly(9999, 10000), "la imagen está dañada o incompleta"},
        {"mapa.bmp", bitmap, "no es una imagen PNG ni JPEG"},
        {"texto.png", "no es una imagen", "no es una imagen PNG ni JPEG"},
        {"vacio.png", {}, "no es una imagen PNG ni JPEG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = Write(c.Name, c.Bytes);
        EXPECT_EQ(Refusal(path), "No se pudo leer el logotipo «" + path.toStdString() + "»: " + c.Why + ".");
    }
    const QString gone = QString::fromStdString((Folder / "movido.png").string());
    EXPECT_EQ(Refusal(gone), "No se pudo leer el logotipo «" + gone.toStdString() +
                                 "»: el archivo no existe (puede que se haya movido o borrado).");
}

// A palette PNG with a transparent entry and a half-transparent one, as Qt writes it (colour
// type 3 with a tRNS chunk): read as opaque RGB, each pixel its colour laid over white.
TEST_F(ClinicLogo, TransparencyIsLaidOnWhite)
{
    QImage palette(3, 1, QImage::Format_Indexed8);
    palette.setColorTable({qRgba(0, 0, 0, 0), qRgba(255, 0, 0, 128), qRgba(0, 0, 255, 255)});
    for (int x = 0; x < 3; ++x)
        palette.setPixel(x, 0, uint(x));
    const QByteArray bytes = EncodePicture(palette, "png");
    ASSERT_GT(bytes.size(), 25);
    ASSERT_EQ(bytes[25], 3) << "not a palette PNG";
    ASSERT_TRUE(bytes.contains("tRNS"));

    const TLoadedPicture logo = LoadLogo(Write("paleta.png", bytes));
    EXPECT_EQ(logo.Kind, pkBitmap);
    EXPECT_EQ(logo.Image.format(), QImage::Format_RGB888);
    EXPECT_FALSE(logo.Image.hasAlphaChannel());
    ASSERT_EQ(logo.Image.size(), QSize(3, 1));
    // 255 × 128/255 + 255 × 127/255 = 255 for red; 0 + 255 × 127/255 = 127 for green and blue.
    const QRgb expected[] = {qRgb(255, 255, 255), qRgb(255, 127, 127), qRgb(0, 0, 255)};
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(logo.Image.pixel(x, 0), expected[x]) << x;
}

} // namespace
