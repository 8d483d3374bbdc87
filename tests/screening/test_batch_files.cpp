// Batch screening: what the input file itself may do wrong. Line ends of any kind read alike; a
// file that is not a regular file, a record over 1 MB and a quote that never closes are refused
// with exit status 1 and the line's number, leaving no output; a partial output of a run that
// died is removed by the next run.
#include "batch_screening.h"

#include <gtest/gtest.h>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string Screen(const std::string& input, TBatchSummary& summary)
{
    std::istringstream in(input);
    std::ostringstream out;
    summary = ScreenCsv(in, out);
    return out.str();
}

TEST(BatchInputTest, CrLfAndCrlfLineEndsReadAlike)
{
    // The same three rows; the quoted school holds a line break of the file's own kind.
    const std::string rows[] = {"sexo;peso;talla;escuela", "F;30;128;\"Sol\nNorte\"", "M;31;129;Luna", "", "F;32;130;Mar"};
    const std::string expected = "\xEF\xBB\xBF" "sexo;peso;talla;escuela;edad_meses;imc;z_imc_edad;percentil;clasificacion;aviso;sexo_usado;z_peso_edad;z_talla_edad;z_peso_talla;z_pc_edad;z_pb_edad\r\n"
                                 "F;30;128;\"Sol\nNorte\";;;;;;\"falta la columna fecha_nacimiento; falta la columna fecha_medicion\";mujer;;;;;\r\n"
                                 "M;31;129;Luna;;;;;;\"falta la columna fecha_nacimiento; falta la columna fecha_medicion\";hombre;;;;;\r\n"
                                 "F;32;130;Mar;;;;;;\"falta la columna fecha_nacimiento; falta la columna fecha_medicion\";mujer;;;;;\r\n";
    for (const std::string end : {"\n", "\r", "\r\n"}) {
        std::string input;
        for (std::string row : rows) {
            if (const auto at = row.find('\n'); at != std::string::npos)
                row.replace(at, 1, end);
            input += row + end;
        }
        TBatchSummary summary;
        std::string output = Screen(input, summary);
        // The line break inside the quotes is carried as it was typed.
        if (const auto at = output.find("Sol" + end); at != std::string::npos)
            output.replace(at + 3, end.size(), "\n");
        EXPECT_EQ(output, expected) << "line end " << (end == "\n" ? "LF" : end == "\r" ? "CR" : "CRLF");
        EXPECT_EQ(summary.Read, 3);
        EXPECT_EQ(summary.Fault, "");
    }
}

class BatchInputFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FDir = fs::path(ORVANTA_TEST_TMP) /
               ("batch_input_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(FDir);
        fs::create_directories(FDir);
    }

    static void Write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(FDir))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path FDir;
};

TEST_F(BatchInputFileTest, AFaultOfTheFileIsRefusedWithItsLineAndLeavesNoOutput)
{
    const std::string header = "sexo;fecha_nacimiento;fecha_medicion;peso;talla\n";
    const std::string row = "F;2018-03-15;2026-12-15;30,5;128\n";
    const std::string megabyte(1 << 20, 'x');
    std::string shortLines;
    for (int i = 0; i < 120'000; ++i)
        shortLines += row;  // 33 bytes each: 3.96 MB after an open quote
    struct Case {
        const char* name;
        std::string input;
        const char* expected;
    };
    const Case cases[] = {
        {"quote in the header", "sexo;\"fecha_nacimiento;fecha_medicion;peso;talla\n" + row + row,
         "la comilla abierta en la línea 1 no se cierra"},
        {"quote in the third row", header + row + row + "F;\"2018-03-15;2026-12-15;30,5;128\n" + row,
         "la comilla abierta en la línea 4 no se cierra"},
        {"quote over a quoted line break", header + "F;2018-03-15;2026-12-15;30,5;128;\"a\r\nb\"\r" + "\"" + row,
         "la comilla abierta en la línea 4 no se cierra"},
        {"quote before megabytes of rows", header + "\"" + shortLines, "la comilla abierta en la línea 2 no se cierra"},
        {"line over 1 MB", header + row + "F;" + megabyte + "\n" + row, "la línea 3 pasa de 1 MB"},
        {"no line end at all", megabyte + megabyte, "la línea 1 pasa de 1 MB"},
        {"only CRs and a long line", header + "\r\r" + megabyte + "\r", "la línea 4 pasa de 1 MB"},
    };
    for (const Case& c : cases) {
        const fs::path input = FDir / "entrada.csv";
        Write(input, c.input);
        std::ostringstream report, errors;
        EXPECT_EQ(RunBatchScreening(input.string(), (FDir / "salida.csv").string(), report, errors), 1) << c.name;
        EXPECT_EQ(errors.str(), "No se pudo leer el archivo de entrada «" + input.string() + "»: " + c.expected +
                                    "; no se ha escrito la salida.\n")
            << c.name;
        EXPECT_EQ(report.str(), "") << c.name;
        EXPECT_EQ(Names(), std::vector<std::string>{"entrada.csv"}) << c.name;
    }
}

TEST_F(BatchInputFileTest, OnlyARegularFileIsRead)
{
    fs::create_directory(FDir / "carpeta");
    fs::create_symlink("/dev/zero", FDir / "enlace.csv");
    for (const fs::path& input : {fs::path("/dev/zero"), FDir / "carpeta", FDir / "enlace.csv"}) {
        std::ostringstream report, errors;
        EXPECT_EQ(RunBatchScreening(input.string(), (FDir / "salida.csv").string(), report, errors), 1) << input;
        EXPECT_EQ(errors.str(), "No se pudo leer el archivo de entrada «" + input.string() + "»: no es un archivo normal.\n");
        EXPECT_EQ(Names(), (std::vector<std::string>{"carpeta", "enlace.csv"}));
    }
    // A link to a regular file is read.
    Write(FDir / "entrada.csv", "sexo\nM\n");
    fs::create_symlink(FDir / "entrada.csv", FDir / "otro.csv");
    std::ostringstream report, errors;
    EXPECT_EQ(RunBatchScreening((FDir / "otro.csv").string(), (FDir / "salida.csv").string(), report, errors), 0);
}

// A process id that no process has any more: a child that has ended and been waited for.
pid_t GonePid()
{
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

TEST_F(BatchInputFileTest, APartialOutputOfARunThatDiedIsRemovedByTheNext)
{
    const std::string gone = std::to_string(GonePid());
    const std::string living = std::to_string(getppid());
    Write(FDir / "entrada.csv", "sexo\nM\n");
    for (const std::string& name : {"salida.csv.parcial-" + gone, "salida.csv.parcial-" + living, "salida.csv.parcial-x" + gone,
                                   "otra.csv.parcial-" + gone})
        Write(FDir / name, "\xEF\xBB\xBF" "sexo;edad_meses\r\n");
    std::ostringstream report, errors;
    EXPECT_EQ(RunBatchScreening((FDir / "entrada.csv").string(), (FDir / "salida.csv").string(), report, errors), 0);
    EXPECT_EQ(errors.str(), "Borrada una salida a medias de una ejecución anterior: «" +
                                (FDir / ("salida.csv.parcial-" + gone)).string() + "».\n");
    // A running program's partial output, another output's and a name not of this form stay.
    std::vector<std::string> expected = {"entrada.csv", "otra.csv.parcial-" + gone, "salida.csv",
                                         "salida.csv.parcial-" + living, "salida.csv.parcial-x" + gone};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(), expected);
}

}  // namespace
