// The assessment window's side of the patient register: the assessment on screen as a visit, a
// stored visit back on screen, and finding the patient a new visit belongs to.
#pragma once

#include "PatientRegister.h"
#include "PdfClock.h"

#include <QDateTime>
#include <QString>

#include <optional>

class QWidget;
class TForm1;

// A local date and time in the clock's day-count form, and back.
TDateTime DateTimeValue(const QDateTime& moment);
QDateTime MomentOf(TDateTime value);

// The assessment on screen as a visit at `moment`. The inputs are read from the fields, the results
// computed again from them at full precision, and their texts taken as shown, so call it right
// after a successful calculation.
TVisit VisitFromWindow(const TForm1& form, const QDateTime& moment);

// Shows `visit` of the patient named `patientName`: every field, choice, percentage, the notes and
// the result texts; Termo becomes the visit's daily calories and the invalid-field marker is hidden.
void ShowVisitInWindow(TForm1& form, const QString& patientName, const TVisit& visit);

// The patient of the register that a visit of `name` goes to: the one so named, one of several
// chosen by the user, or a new patient (not yet stored; Id 0) once the user agrees to create it.
// Empty when the user declines or cancels. `female` is the new patient's sex.
std::optional<TPatient> PatientForVisit(QWidget* parent, const TPatientRegister& reg, const QString& name,
                                        bool female);
