// Which patient of a real register a typed name means.
#include "patient_match.h"

#include "test_folder.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A birth date or record number left out stays a null date or an empty string, as for someone
// typed by name alone.
TPatient Typed(const QString& name, QDate birth = {}, const QString& record = {})
{
    TPatient patient;
    patient.Name = name;
    patient.BirthDate = birth;
    patient.RecordNumber = record;
    return patient;
}

} // namespace

TEST(PatientMatch, NamesAlikeOnlyWithAccentsFoldedAreAskedAbout)
{
    const std::filesystem::path folder = FreshTestFolder("session");
    auto reg = TPatientRegister::OpenSqlite(QString::fromStdString((folder / "registro.sqlite").string()));
    // The two entries named Luis Gómez carry no birth date or record number, so nothing typed can
    // tell them apart.
    for (TPatient patient : {Typed(u"Ana Peña"_s, QDate(1980, 3, 5), u"HC-1"_s), Typed(u"Luis Gómez"_s),
                             Typed(u"Luis Gómez"_s), Typed(u"Marta Ruiz"_s, QDate(1990, 1, 1))})
        reg->AddPatient(patient);

    struct Case {
        const char* Name;
        TPatient Typed;
        TPatientMatch::TKind Kind;
        int Candidates;
    };
    // A typed birth date or record number that differs rules out a patient whose name matches:
    // Marta Ruiz of 1991 is not the one of 1990, while hc-1 still meets HC-1. Folding ñ to n
    // yields pmAlike with its one candidate, not pmOne.
    const Case cases[] = {
        {"the same name, case and blanks apart", Typed(u"  ana   PEÑA "_s), TPatientMatch::pmOne, 1},
        {"alike only with the ñ folded", Typed(u"Ana Pena"_s), TPatientMatch::pmAlike, 1},
        {"two patients of one name", Typed(u"Luis Gómez"_s), TPatientMatch::pmSeveral, 2},
        {"another birth date is someone else", Typed(u"Marta Ruiz"_s, QDate(1991, 1, 1)), TPatientMatch::pmNone, 0},
        {"another record number is someone else", Typed(u"Ana Peña"_s, {}, u"HC-2"_s), TPatientMatch::pmNone, 0},
        {"the record number in another case is the same", Typed(u"Ana Peña"_s, {}, u"hc-1"_s), TPatientMatch::pmOne, 1},
        {"nobody", Typed(u"Rosa Vidal"_s), TPatientMatch::pmNone, 0},
    };
    // The trace puts the case's name in a failure message, since they share the same two checks.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TPatientMatch match = MatchPatient(*reg, c.Typed);
        EXPECT_EQ(match.Kind, c.Kind);
        EXPECT_EQ(match.Candidates.size(), c.Candidates);
    }
}

TEST(PatientMatch, SameNameIgnoresCaseAndBlanksButNotLetters)
{
    EXPECT_TRUE(SameName(u"Ana  Peña "_s, u"ana peña"_s));
    // "n" and a combining tilde are the letter ñ.
    EXPECT_TRUE(SameName(u"Ana Pen\u0303a"_s, u"Ana Peña"_s));
    EXPECT_FALSE(SameName(u"Ana Pena"_s, u"Ana Peña"_s));
}
