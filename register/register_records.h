// What the register stores: a patient, a visit with every input and result of the assessment, and
// one line of a patient's visit list. Plain values, shared by the register, its engines and the
// statements that read and write them.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

// How many times a stored record was saved, by which desk and when. An update is written only
// over the version it was read at, so one desk never silently undoes another's save.
struct TRecordVersion {
    qint64 Version = 0;     // 0 until stored, 1 once created
    QString ChangedBy;      // the desk that saved it last ("ana@consulta-2")
    QDateTime ChangedAt;    // when, by that desk's clock
};

struct TPatient {
    qint64 Id = 0;          // 0 until stored
    QString Name;
    bool Female = true;
    QDate BirthDate;        // null when not known
    QString RecordNumber;   // empty when none
    TRecordVersion Saved;   // as read from the register
    // Made by this desk for the save that creates the patient (a UUID, set by the first attempt
    // when empty): a retry after a lost acknowledgement finds the patient instead of adding it again.
    QString SaveKey;
};

// One visit: every input of the assessment window, every result as computed (unrounded) and the
// result texts as the window showed them.
struct TVisit {
    qint64 Id = 0;          // 0 until stored
    qint64 PatientId = 0;
    QDateTime Moment;       // local date and time of the visit
    TRecordVersion Saved;   // as read from the register
    // Made by this desk for the save that creates the visit (a UUID, set by the first attempt when
    // empty): a retry after a lost acknowledgement stores the visit once.
    QString SaveKey;

    int Height = 0;         // cm
    int Age = 0;            // years
    int SleepHours = 0;
    double Weight = 0;      // kg
    bool Female = true;
    int Build = 0;          // TBuild
    int Activity = 0;       // TActivityLevel
    int CarbPercent = 0;
    int ProteinPercent = 0;
    int FatPercent = 0;
    QString Notes;          // the memo's text, paragraphs separated by "\n"
    // The practitioner's own notes of the visit: kept and exported, never printed in a report.
    QString InternalNotes;

    double IdealWeight = 0;
    double CaloricRequirement = 0;
    double BasalValue = 0;
    double ActivityValue = 0;
    double Thermogenesis = 0;   // daily calories
    double CarbGrams = 0;
    double ProteinGrams = 0;
    double FatGrams = 0;
    double Bmi = 0;

    QString IdealWeightText, CaloricRequirementText, BasalValueText, ActivityValueText,
        ThermogenesisText, CarbGramsText, ProteinGramsText, FatGramsText, BmiText, BmiClassText;

    // The energy method and what goes with it. Visits saved before there was a choice read as the
    // program's own method, keeping the weight, with no measures.
    QString Method = QStringLiteral("programa");   // the method's stored code
    std::optional<double> Pal;          // set by the user; none: the activity's
    int Goal = 0;                       // TGoal
    std::optional<double> Adjustment;   // kcal/day
    std::optional<double> Waist;        // cm
    std::optional<double> Hip;          // cm
    std::optional<double> BodyFat;      // %
    double DailyEnergy = 0;             // kcal/day the grams follow
    // How a child's length was measured: 0 not said (adults, visits saved before), 1 lying,
    // 2 standing.
    int MeasuredPosition = 0;
};

// One line of a patient's visit list.
struct TVisitSummary {
    qint64 Id = 0;
    QDateTime Moment;
    double Weight = 0;
    double Bmi = 0;
    QString BmiClassText;
    double Thermogenesis = 0;           // the visit's daily energy
    std::optional<double> Waist;        // cm
    int Height = 0;                     // cm
    int MeasuredPosition = 0;           // as TVisit's: 0 not given, 1 lying, 2 standing
};
