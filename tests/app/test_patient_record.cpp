// The patient's record in the assessment window, offscreen on real SQLite files: the birth date
// giving the age on the visit's date, bad birth dates refused like any invalid field, a birth date
// that disagrees with the typed age, and birth date and record number stored with the patient,
// back when a visit is opened and in the register's CSV.
#include "register_window_fixture.h"

#include "patient_panel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

class PatientRecord : public RegisterWindow {
protected:
    QLineEdit* BirthField() { return In("BirthDateEdit"); }
    QLineEdit* RecordField() { return In("RecordNumberEdit"); }
    QWidget* Marker() { return In<QWidget>("Shape1"); }

    // Typed as the user types: the field's text changes by the keyboard.
    static void TypeText(QLineEdit* edit, const QString& text)
    {
        edit->clear();
        for (const QChar c : text)
            Type(edit, c);
    }

    // The rows of a CSV export, as Python's csv module reads them, by heading.
    QList<QMap<QString, QString>> CsvRecords(const QString& file)
    {
        const char* separator = QLocale::system().decimalPoint() == u"," ? ";" : ",";
        const ToolResult read = RunTool("python3 '" ORVANTA_SOURCE_DIR "/tests/register/read_csv.py' '" +
                                        file.toStdString() + "' '" + separator + "'");
        EXPECT_EQ(read.ExitCode, 0) << read.Output;
        const QJsonArray rows =
            QJsonDocument::fromJson(QByteArray::fromStdString(read.Output)).object()[u"rows"_s].toArray();
        QList<QMap<QString, QString>> records;
        const QJsonArray header = rows.at(0).toArray();
        for (qsizetype r = 1; r < rows.size(); ++r) {
            QMap<QString, QString> record;
            for (qsizetype i = 0; i < header.size(); ++i)
                record[header[i].toString()] = rows[r].toArray()[i].toString();
            records << record;
        }
        return records;
    }
};

// The age on the visit's date: the birthday counts from its own day on.
TEST_F(PatientRecord, BirthDateGivesTheAgeOnTheVisitsDate)
{
    struct Case {
        QDate Today;
        const char* Birth;
        const char* Age;
    };
    const Case cases[] = {
        {{2026, 3, 10}, "10/03/1980", "46"},  // the birthday itself
        {{2026, 3, 10}, "11/03/1980", "45"},  // the day before it
        {{2026, 3, 10}, "9/3/1980", "46"},    // one-digit day and month
        {{2026, 3, 10}, "09-03-1980", "46"},
        {{2026, 2, 28}, "29/02/1980", "45"},  // no 29 February in 2026: the birthday is 1 March
        {{2026, 3, 1}, "29/02/1980", "46"},
        {{2026, 3, 10}, "10/03/2025", "1"},
        {{2026, 3, 10}, "31/12/1905", "120"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Birth << " on " << c.Today.toString(Qt::ISODate).toStdString());
        SetClock(QDateTime(c.Today, QTime(9, 30)));
        StartProgram();
        Enter(kWorkedExample);
        In("Edit3")->setText(u"0"_s);
        TypeText(BirthField(), QString::fromLatin1(c.Birth));
        EXPECT_EQ(In("Edit3")->text(), QLatin1String(c.Age));
        EXPECT_TRUE(In("Edit3")->isReadOnly());
        EXPECT_EQ(Form->BirthDate(), ParseBirthDate(QString::fromLatin1(c.Birth)));
        EXPECT_EQ(Form->VisitDate(), c.Today);
        Click("Button1");
        EXPECT_TRUE(Form->ResultsCurrent());
        // Without the birth date the age is typed again; the last one stays until then.
        BirthField()->clear();
        EXPECT_FALSE(In("Edit3")->isReadOnly());
        EXPECT_EQ(In("Edit3")->text(), QLatin1String(c.Age));
    }
    EXPECT_TRUE(Messages.empty());
    EXPECT_TRUE(Questions.empty());
}

// A birth date that is no date, before 1900 or after the visit is framed like any invalid field
// and explained; nothing typed is cleared and nothing is calculated.
TEST_F(PatientRecord, BadBirthDatesAreFramedWithAMessage)
{
    const QString notADate =
        u"Fecha de nacimiento: escriba la fecha como dd/mm/aaaa, por ejemplo 25/03/1980, o deje el campo vacío."_s;
    const QString outOfRange = u"Fecha de nacimiento: escriba una fecha dd/mm/aaaa desde el 01/01/1900 hasta el "
                               u"10/03/2026, la fecha de la valoración."_s;
    const std::pair<const char*, QString> cases[] = {
        {"31/02/1980", notADate}, {"5 de marzo", notADate},    {"05/03/80", notADate},
        {"1980-03-05", notADate}, {"31/12/1899", outOfRange}, {"11/03/2026", outOfRange},
    };
    for (const auto& [birth, message] : cases) {
        SCOPED_TRACE(birth);
        StartProgram();
        Enter(kWorkedExample);
        In("Edit3")->setText(u"30"_s);
        TypeText(BirthField(), QString::fromUtf8(birth));
        Messages.clear();
        Click("Button1");
        EXPECT_EQ(Messages, std::vector<QString>{message});
        EXPECT_FALSE(Marker()->isHidden());
        // The marker frames the field a few pixels out, as it frames the percentages.
        EXPECT_EQ(Marker()->parentWidget(), BirthField()->parentWidget());
        EXPECT_EQ(Marker()->geometry(), BirthField()->geometry().adjusted(-2, -3, 3, 6));
        EXPECT_EQ(BirthField()->text(), QString::fromUtf8(birth));
        EXPECT_EQ(In("Edit3")->text(), u"30"_s);
        EXPECT_FALSE(Form->ResultsCurrent());
        EXPECT_EQ(In<QLabel>("Label13")->text(), QString());
        // "Guardar visita" stops at the same place and stores nothing.
        Click("SaveVisitButton");
        EXPECT_TRUE(Questions.empty());
    }
    // The earliest date is taken; its age is then too high for the age field, which says so.
    StartProgram();
    Enter(kWorkedExample);
    In("Edit3")->setText(u"0"_s);
    TypeText(BirthField(), u"01/01/1900"_s);
    Messages.clear();
    Click("Button1");
    EXPECT_EQ(Messages, std::vector<QString>{u"Edad: escriba un número entero de 1 a 120 años."_s});
    EXPECT_EQ(In("Edit3")->text(), u"126"_s);
    EXPECT_TRUE(Errors.empty());
}

// A birth date that disagrees with the age typed before it by more than a year: the user says
// which is right. Within a year the birth date simply gives the age.
TEST_F(PatientRecord, ABirthDateThatDisagreesWithTheTypedAgeAsks)
{
    struct Case {
        const char* TypedAge;
        int Answer;  // 0 the birth date, 1 the age, 2 cancel
        bool Asked;
        const char* AgeAfter;
        bool Calculated;
        bool Framed;
    };
    const Case cases[] = {
        {"45", 2, false, "46", true, false},  // within a year: no question
        {"47", 2, false, "46", true, false},
        {"30", 0, true, "46", true, false},
        {"30", 1, true, "30", false, true},
        {"30", 2, true, "30", false, false},
        {"48", 0, true, "46", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.TypedAge << " answered " << c.Answer);
        StartProgram();
        Questions.clear();
        Messages.clear();
        Enter(kWorkedExample);
        TypeText(In("Edit3"), QString::fromLatin1(c.TypedAge));
        TypeText(BirthField(), u"10/03/1980"_s);
        ChoiceAnswer = c.Answer;
        Click("Button1");
        ASSERT_EQ(Questions.size(), c.Asked ? 1u : 0u);
        if (c.Asked) {
            EXPECT_EQ(Questions[0], u"La fecha de nacimiento 10/03/1980 da 46 años el 10/03/2026, pero la edad "
                                    u"escrita es %1 años.\n¿Cuál es la correcta?"_s.arg(c.TypedAge));
            EXPECT_EQ(Answers, QStringList({u"La &fecha de nacimiento"_s, u"La &edad"_s, u"Cancelar"_s}));
            EXPECT_EQ(DefaultAnswer, 2);
        }
        EXPECT_EQ(In("Edit3")->text(), QLatin1String(c.AgeAfter));
        EXPECT_EQ(Form->ResultsCurrent(), c.Calculated);
        EXPECT_EQ(!Marker()->isHidden(), c.Framed);
        EXPECT_EQ(BirthField()->text(), u"10/03/1980"_s);
        EXPECT_EQ(Messages.size(), c.Framed ? 1u : 0u);
    }
    ChoiceAnswer = -1;
}

// Birth date and record number go into the register with the patient, come back with any of the
// patient's visits (the age on that visit's date) and fill the CSV's columns. A known record
// number or birth date that differs is another patient; a missing one is filled in.
TEST_F(PatientRecord, StoredWithThePatientAndBackWithItsVisits)
{
    Assessment ana = kWorkedExample;
    ana.Fat = u"30"_s;
    ana.Age = u"0"_s;
    Enter(ana);
    TypeText(BirthField(), u"05/03/1980"_s);
    TypeText(RecordField(), u" 123 "_s);
    EXPECT_EQ(In("Edit3")->text(), u"46"_s);
    Click("SaveVisitButton");
    ASSERT_TRUE(Errors.empty()) << Errors.front().toStdString();
    const QList<TPatient> stored = Register().PatientsNamed(ana.Name);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].BirthDate, QDate(1980, 3, 5));
    EXPECT_EQ(stored[0].RecordNumber, u"123"_s);

    // A visit of a year before, typed then with its age of then.
    TVisit earlier = SampleVisit(QDateTime(QDate(2025, 3, 4), QTime(11, 0)), 62);
    earlier.Age = 44;
    earlier.PatientId = stored[0].Id;
    Register().AddVisit(earlier);

    StartProgram();
    OpenVisit(OpenRegister(), u"123"_s, 0, 1);
    EXPECT_EQ(BirthField()->text(), u"05/03/1980"_s);
    EXPECT_EQ(RecordField()->text(), u"123"_s);
    EXPECT_EQ(In("Edit3")->text(), u"46"_s);
    EXPECT_TRUE(In("Edit3")->isReadOnly());
    OpenVisit(Form->RegisterWindow(), u"123"_s, 0, 0);
    EXPECT_EQ(Form->VisitDate(), QDate(2025, 3, 4));
    EXPECT_EQ(In("Edit3")->text(), u"44"_s);
    EXPECT_TRUE(In("Edit3")->isReadOnly());
    EXPECT_TRUE(Form->ResultsCurrent()) << "the visit's results stay on screen";

    SaveAnswer = Path("registro.csv");
    Click(Find<QPushButton>(Form->RegisterWindow(), "ExportAllButton"));
    const QList<QMap<QString, QString>> rows = CsvRecords(*SaveAnswer);
    ASSERT_EQ(rows.size(), 2);
    for (const auto& row : rows) {
        EXPECT_EQ(row[u"Expediente"_s], u"123"_s);
        EXPECT_EQ(row[u"Fecha de nacimiento"_s], u"1980-03-05"_s);
    }

    // Patients of the same name: one whose record number differs is someone else; one without is
    // given the typed one.
    const qint64 other = AddPatient(u"José Pérez"_s, u"A-17"_s, {80});
    const qint64 withoutRecord = AddPatient(u"José Pérez"_s, {}, {79});
    StartProgram();
    Assessment jose = ana;
    jose.Name = u"José Pérez"_s;
    jose.Age = u"30"_s;
    Enter(jose);
    TypeText(RecordField(), u"B-2"_s);
    Questions.clear();
    Click("SaveVisitButton");
    EXPECT_TRUE(Questions.empty());
    EXPECT_EQ(Register().Visits(withoutRecord).size(), 2);
    EXPECT_EQ(Register().Patient(withoutRecord)->RecordNumber, u"B-2"_s);
    EXPECT_EQ(Register().Visits(other).size(), 1);
    // Now both have record numbers and neither is C-3: a new patient, after the question.
    StartProgram();
    Enter(jose);
    TypeText(RecordField(), u"C-3"_s);
    Click("SaveVisitButton");
    ASSERT_EQ(Questions.size(), 1u);
    EXPECT_TRUE(Questions[0].contains(u"«José Pérez» no está en el registro"_s)) << Questions[0].toStdString();
    EXPECT_EQ(Register().PatientsNamed(u"José Pérez"_s).size(), 3);
    EXPECT_TRUE(Errors.empty()) << Errors.front().toStdString();
}

} // namespace
