// Which patient of the register a typed name means, decided without asking: the window asks the
// question the answer calls for.
#pragma once

#include "PatientRegister.h"

#include <QList>
#include <QString>

// Whether two names are the same letter for letter, apart from case and blanks ("Ana  Peña " and
// "ana peña"; not "Ana Pena").
bool SameName(const QString& a, const QString& b);

struct TPatientMatch {
    enum TKind {
        pmOne,      // one patient named so: the visit is theirs without a question
        pmSeveral,  // several named so: the user picks one (Candidates)
        pmAlike,    // none named so, some alike once accents and ñ/n are folded: "¿Es «…»?" (Candidates)
        pmNone,     // nobody: the user is asked before the patient is created
    };
    TKind Kind = pmNone;
    QList<TPatient> Candidates;
};

// The patients of `reg` that a visit of `typed` may belong to. A stored patient whose birth date
// or record number is known and differs from a typed one is someone else; only a name written the
// same, apart from case and blanks, is that patient without a word.
TPatientMatch MatchPatient(const TPatientRegister& reg, const TPatient& typed);
