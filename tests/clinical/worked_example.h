// The worked example's patient: a woman of 30, 160 cm, 60 kg, 8 hours of sleep, slim build, light
// activity.
#pragma once

#include "assessment.h"

inline TAssessmentInput WorkedExampleWoman()
{
    TAssessmentInput input;
    input.Height = 160;
    input.Age = 30;
    input.SleepHours = 8;
    input.Weight = 60;
    input.Female = true;
    input.Build = bdDelgada;
    input.Activity = alLigera;
    return input;
}
