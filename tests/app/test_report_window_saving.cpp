// "&Crear PDF" of the report window: the save dialog answered through the seam, the name it
// proposes, replacing a file, a register's path refused, and saves that fail or are cancelled.
#include "report_window_fixture.h"

#include "register_session.h"

#include <sys/stat.h>

namespace {

TEST_F(ReportWindow, CancelledDialogWritesNothing)
{
    TForm2* report = OpenReport();
    ASSERT_NE(report, nullptr);
    SaveAnswer.reset();
    Click(PartsOf(report).Button1);
    EXPECT_TRUE(Errors.empty());
    EXPECT_TRUE(report->isVisible());
    EXPECT_TRUE(FolderEntries().empty());
    EXPECT_EQ(PartsOf(report).PReport1->Doc(), nullptr) << "no job was started";
}

TEST_F(ReportWindow, ReplacingAFileAsksFirst)
{
    const fs::path target = Folder / "Ana.pdf";
    std::ofstream(target, std::ios::binary) << "earlier report";
    In("Edit1")->setText(u"Ana"_s);
    TForm2* report = OpenReport();
    ASSERT_NE(report, nullptr);

    // "No": the dialog comes again with the same name; cancelling it leaves the old file whole.
    SaveAnswers = {PathIn("Ana.pdf")};
    ReplaceAnswer = false;
    Click(PartsOf(report).Button1);
    ASSERT_EQ(Questions.size(), 1u);
    EXPECT_TRUE(Questions[0].contains(u"«Ana.pdf»"_s)) << Questions[0].toStdString();
    EXPECT_TRUE(Questions[0].contains(u"¿Desea reemplazarlo?"_s)) << Questions[0].toStdString();
    EXPECT_EQ(ProposedNames, (std::vector<QString>{u"Ana 2015-10-07.pdf"_s, PathIn("Ana.pdf")}));
    EXPECT_EQ(ReadBytes(target), "earlier report");
    EXPECT_TRUE(report->SavedPath().isEmpty());
    EXPECT_TRUE(Errors.empty());

    // "Sí": replaced.
    ReplaceAnswer = true;
    Save(report, "Ana.pdf");
    EXPECT_EQ(Questions.size(), 2u);
    EXPECT_TRUE(Errors.empty());
    EXPECT_EQ(InfoField(ReadBack(target).Info, "Pages"), "1");
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"Ana.pdf"});
}

// A file the user may write is saved in a folder that takes no new files; one the user may not
// write is refused in Spanish and stays as it was.
TEST_F(ReportWindow, ReadOnlyFolderStillTakesAWritableFile)
{
    const fs::path target = Folder / "kept.pdf";
    TForm2* report = OpenReportOverAnEarlierFile(target);
    ASSERT_NE(report, nullptr);
    {
        ReadOnlyPath readOnly(Folder);
        if (!readOnly.Usable())
            GTEST_SKIP() << "cannot make a folder read-only for this user";
        Save(report, "kept.pdf");
        EXPECT_TRUE(Errors.empty()) << Errors.front().toStdString();
        EXPECT_EQ(report->SavedPath(), PathIn("kept.pdf"));

        const std::string earlier = ReadBytes(target);
        ReadOnlyPath readOnlyFile(target);
        Save(report, "kept.pdf");
        ASSERT_EQ(Errors.size(), 1u);
        ExpectSaveFailure(Errors[0], "kept.pdf", u"no tiene permiso"_s);
        EXPECT_EQ(ReadBytes(target), earlier);
    }
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"kept.pdf"});
    EXPECT_TRUE(report->isVisible());
    ReadBack(target);
}

// A write that fails half-way, the way a full disk fails (here a limit on the size of files), is
// told with its reason rather than "Unknown error", and an earlier file stays whole, also when it
// is written in place.
TEST_F(ReportWindow, AFailedWriteIsToldAndKeepsTheEarlierFile)
{
    const fs::path target = Folder / "kept.pdf";
    TForm2* report = OpenReportOverAnEarlierFile(target);
    ASSERT_NE(report, nullptr);
    {
        FileSizeLimit limit(1000);
        Save(report, "kept.pdf");
        ReadOnlyPath readOnly(Folder);
        if (readOnly.Usable())
            Save(report, "kept.pdf");
    }
    ASSERT_FALSE(Errors.empty());
    for (const QString& error : Errors)
        ExpectSaveFailure(error, "kept.pdf", u"File too large"_s);
    EXPECT_EQ(ReadBytes(target), "earlier report");
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"kept.pdf"});
    EXPECT_TRUE(report->SavedPath().isEmpty());
}

TEST(ReportFileName, ProposedFromThePatientsName)
{
    const QString longName = QString(10000, u'a');
    const QString eñes = QString(200, u'ñ'); // two bytes each
    struct Case {
        QString Name;
        QString Proposed;
    };
    const Case cases[] = {
        {u"Ana"_s, u"Ana.pdf"_s},
        {u""_s, u"Reporte.pdf"_s},
        {u"   "_s, u"Reporte.pdf"_s},
        {u"  Ana López "_s, u"Ana López.pdf"_s},
        {u"a/b\\c:d*e?f\"g<h>i|j"_s, u"a_b_c_d_e_f_g_h_i_j.pdf"_s},
        {u"Ana\tLópez\n"_s, u"Ana_López.pdf"_s},
        {u".oculto"_s, u"oculto.pdf"_s},
        {u"..."_s, u"Reporte.pdf"_s},
        {longName, QString(251, u'a') + u".pdf"_s},
        {eñes, QString(125, u'ñ') + u".pdf"_s},
        {QString(250, u'a') + u"😀"_s, QString(250, u'a') + u".pdf"_s}, // never half a character
    };
    for (const Case& c : cases) {
        const QString proposed = ProposedReportFileName(c.Name);
        EXPECT_EQ(proposed, c.Proposed) << c.Name.left(40).toStdString();
        EXPECT_LE(proposed.toUtf8().size(), 255);
    }
    // With the visit's day, which a long name leaves room for.
    const TDateTime visit = 46371.3988425926; // 15 December 2026, 9:34
    EXPECT_EQ(ProposedReportFileName(u"Ana"_s, visit), u"Ana 2026-12-15.pdf"_s);
    EXPECT_EQ(ProposedReportFileName(u""_s, visit), u"Reporte 2026-12-15.pdf"_s);
    EXPECT_EQ(ProposedReportFileName(longName, visit), QString(240, u'a') + u" 2026-12-15.pdf"_s);
}

TEST(SaveDialog, OffersPdfFilesAndStartsInTheFolderUsedLast)
{
    QStandardPaths::setTestModeEnabled(true);
    QSettings(u"Orvanta"_s, u"Orvanta"_s).clear();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString first = QFileInfo(documents).isDir() ? documents : QDir::homePath();
    const auto startsIn = [](const QString& folder) {
        const std::unique_ptr<QFileDialog> dialog = MakeSaveFileDialog(nullptr, u"Ana.pdf"_s, u"pdf"_s);
        EXPECT_EQ(dialog->nameFilters(), QStringList{u"Documentos PDF (*.pdf)"_s});
        EXPECT_EQ(dialog->defaultSuffix(), u"pdf"_s);
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(dialog->directory().absolutePath(), QDir(folder).absolutePath());
        EXPECT_EQ(QFileInfo(dialog->selectedFiles().value(0)).fileName(), u"Ana.pdf"_s);
    };
    startsIn(first);
    const fs::path folder = fs::path(ORVANTA_TEST_TMP) / "save_dialog_folder";
    fs::create_directories(folder);
    RememberSaveFolder(QString::fromStdString((folder / "Ana.pdf").string()));
    startsIn(QString::fromStdString(folder.string()));
    fs::remove_all(folder); // a folder that is gone: the first one again
    startsIn(first);
    QSettings(u"Orvanta"_s, u"Orvanta"_s).clear();
    QStandardPaths::setTestModeEnabled(false);
}

TEST(SaveFailure, ToldInTheUsersTerms)
{
    const fs::path folder = fs::path(ORVANTA_TEST_TMP) / "save_failure";
    fs::create_directories(folder / "carpeta.pdf");
    const QString inFolder = QString::fromStdString((folder / "x.pdf").string());
    struct Case {
        QString Path;
        int Error;
        QString Says;
    };
    const Case cases[] = {
        {inFolder, QFileDevice::ResourceError, u"el disco está lleno"_s},
        {u"/nonexistent-dir/x.pdf"_s, QFileDevice::OpenError, u"la carpeta «/nonexistent-dir» no existe"_s},
        {QString::fromStdString((folder / "carpeta.pdf").string()), QFileDevice::OpenError,
         u"ya hay una carpeta con ese nombre"_s},
        {inFolder, QFileDevice::WriteError, u"El sistema respondió: Unable to write"_s},
    };
    for (const Case& c : cases) {
        const QString text = SaveFailureText(c.Path, c.Error, u"Unable to write"_s);
        EXPECT_TRUE(text.startsWith(u"No se pudo guardar «"_s + c.Path + u"»"_s)) << text.toStdString();
        EXPECT_TRUE(text.contains(c.Says)) << text.toStdString();
    }
}

// Neither the register in use, nor a file SQLite keeps beside it, nor a register open elsewhere
// takes a report: refused before any question, the dialog not shown again, every byte kept.
TEST_F(ReportWindow, ARegistersPathIsRefused)
{
    const QString own = PathIn("registro.sqlite");
    Form->RegisterSession().SetUsual(TRegisterSession::SqliteOpener(own), own);
    Form->RegisterSession().Register().FindPatients(QString());
    const std::unique_ptr<TPatientRegister> elsewhere = TPatientRegister::OpenSqlite(PathIn("otro.sqlite"));
    const QString ownRegister = u"Ese archivo es el propio registro de pacientes y se perdería. Elija otro nombre."_s;
    const QString inUse = u"Ese archivo es un registro en uso (otro programa lo tiene abierto, o no se cerró bien y "
                          u"conserva su diario) y se perdería. Elija otro nombre."_s;
    struct Case {
        const char* File;
        QString Says;
    };
    const Case cases[] = {
        {"registro.sqlite", ownRegister},
        {"registro.sqlite-wal", ownRegister},
        {"otro.sqlite", inUse},
    };
    TForm2* report = OpenReport();
    ASSERT_NE(report, nullptr);
    ReplaceAnswer = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.File);
        ASSERT_TRUE(fs::exists(Folder / c.File));
        const std::string before = ReadBytes(Folder / c.File);
        Messages.clear();
        ProposedNames.clear();
        Save(report, c.File);
        EXPECT_EQ(Messages, std::vector<QString>{c.Says});
        EXPECT_TRUE(Questions.empty());
        EXPECT_EQ(ProposedNames.size(), 1u) << "the dialog is not shown again";
        EXPECT_EQ(ReadBytes(Folder / c.File), before);
        EXPECT_TRUE(report->SavedPath().isEmpty());
        EXPECT_TRUE(Errors.empty()) << Errors.front().toStdString();
    }
}


// A saved report is its owner's alone (0600) whatever the umask, saved whole or written as it
// printed, new, over an earlier file that others could read, or written in place.
TEST_F(ReportWindow, SavedReportsAreTheOwnersAloneWhateverTheUmask)
{
    TForm2* report = OpenReport();
    ASSERT_NE(report, nullptr);
    ReplaceAnswer = true;
    for (const mode_t mask : {0000, 0022, 0077}) {
        for (const int streamAfter : {-1, 0}) {
            const std::string name = "umask" + std::to_string(mask) + (streamAfter == 0 ? "-streamed" : "-whole");
            SCOPED_TRACE(name);
            PartsOf(report).PReport1->SetStreamAfterPages(streamAfter);
            const fs::path earlier = Folder / (name + "-earlier.pdf");
            std::ofstream(earlier) << "earlier report";
            fs::permissions(earlier, fs::perms(0666));
            const mode_t was = ::umask(mask);
            Save(report, name + ".pdf");
            Save(report, earlier.filename().string());
            ::umask(was);
            ASSERT_TRUE(Errors.empty()) << Errors.front().toStdString();
            for (const fs::path& file : {Folder / (name + ".pdf"), earlier}) {
                EXPECT_EQ(ReadBytes(file).substr(0, 5), "%PDF-") << file;
                EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write) << file;
            }
        }
    }
    // In a folder that takes no new file, an earlier file is written in place, and made private too.
    const fs::path inPlace = Folder / "en-su-sitio.pdf";
    std::ofstream(inPlace) << "earlier report";
    fs::permissions(inPlace, fs::perms(0666));
    ReadOnlyPath readOnly(Folder);
    if (!readOnly.Usable())
        return;
    Save(report, "en-su-sitio.pdf");
    ASSERT_TRUE(Errors.empty()) << Errors.front().toStdString();
    EXPECT_EQ(ReadBytes(inPlace).substr(0, 5), "%PDF-");
    EXPECT_EQ(fs::status(inPlace).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

}  // namespace
